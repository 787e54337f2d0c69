#pragma once
// Small platform services: random integers, web links, photos kept, network reachability.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace engine {

// Random integers in a half-open range; seedable so that runs repeat.
class Random {
 public:
  explicit Random(uint64_t seed = 1) : gen_(seed) {}
  void seed(uint64_t seed) { gen_.seed(seed); }
  // In [minInclusive, maxExclusive); minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive);
  float range(float minInclusive, float maxInclusive);

 private:
  std::mt19937_64 gen_;
};

// Opens web links. Only http and https addresses are accepted.
class Links {
 public:
  using Opener = std::function<void(const std::string& url)>;
  static bool isWebAddress(const std::string& url);
  // Returns false (and opens nothing) for any address that is not http or https.
  bool open(const std::string& url);
  void setOpener(Opener opener) { opener_ = std::move(opener); }
  // Told of every address handed to the opener, whichever opener that is (the runner
  // prints them).
  void setWatcher(Opener watcher) { watcher_ = std::move(watcher); }
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  Opener opener_;
  Opener watcher_;
  std::vector<std::string> opened_;
};

// Opens a link with the desktop's opener (xdg-open), without a shell.
void openWithDesktop(const std::string& url);

// The photos the game asks to keep (the decoration's camera button): a request waits until
// the front end that draws the view answers it, with the file it kept or with nothing.
class Photos {
 public:
  void request() { waiting_ = true; }
  bool waiting() const { return waiting_; }
  void kept(const std::string& path) {
    waiting_ = false;
    ++keptCount_;
    lastKept_ = path;
  }
  void notKept() { waiting_ = false; }
  uint64_t keptCount() const { return keptCount_; }
  const std::string& lastKept() const { return lastKept_; }

 private:
  bool waiting_ = false;
  uint64_t keptCount_ = 0;
  std::string lastKept_;
};

enum class Reachability { None, Carrier, Local };
const char* reachabilityName(Reachability r);

}  // namespace engine
