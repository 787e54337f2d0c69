#include "platform/services.h"

#include <cmath>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace engine {

// The standard leaves the uniform distributions to each library, and the game must pick the
// same numbers on every one (the wasm builds have libc++): libstdc++'s draws, written out.
namespace {

// In [0, n), n > 0: the engine's 64 bits times n, the top half, with Lemire's rejection of
// the few products that would favour some values.
uint64_t below(std::mt19937_64& gen, uint64_t n) {
  using Wide = unsigned __int128;
  Wide product = Wide(gen()) * n;
  uint64_t low = static_cast<uint64_t>(product);
  if (low < n) {
    const uint64_t threshold = -n % n;
    while (low < threshold) {
      product = Wide(gen()) * n;
      low = static_cast<uint64_t>(product);
    }
  }
  return static_cast<uint64_t>(product >> 64);
}

}  // namespace

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const uint64_t span = static_cast<uint64_t>(int64_t(maxExclusive) - minInclusive);
  return static_cast<int>(minInclusive + static_cast<int64_t>(below(gen_, span)));
}

float Random::range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  float unit = static_cast<float>(gen_()) / 0x1p64f;  // [0, 1]: rounding can reach 1
  if (unit >= 1) unit = std::nextafter(1.0f, 0.0f);
  return unit * (maxInclusive - minInclusive) + minInclusive;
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
  if (watcher_) watcher_(url);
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
