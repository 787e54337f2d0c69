#include "platform/services.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace engine {

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(gen_);
}

float Random::range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
  return d(gen_);
}

bool Links::isWebAddress(const std::string& url) {
  auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
  if (!(starts("http://") || starts("https://"))) return false;
  // Control characters and spaces never belong in an address we hand to the desktop.
  for (unsigned char c : url)
    if (c < 0x21 || c == 0x7f) return false;
  return url.size() > 8;
}

bool Links::open(const std::string& url) {
  if (!isWebAddress(url)) return false;
  opened_.push_back(url);
  if (opener_) opener_(url);
  return true;
}

void openWithDesktop(const std::string& url) {
  if (!Links::isWebAddress(url)) return;
  // No shell: the address is one argument of xdg-open, whatever it contains.
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return;
  // Waited for on a thread of its own, so that it leaves no zombie and no frame waits for
  // an opener that takes its time.
  try {
    std::thread([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the opener stays a zombie until the game ends, the link is open.
  }
}

const char* reachabilityName(Reachability r) {
  switch (r) {
    case Reachability::None: return "none";
    case Reachability::Carrier: return "carrier";
    case Reachability::Local: return "local";
  }
  return "none";
}

}  // namespace engine
