#pragma once
// What the game's sound does, for any front end (the desktop's mixer, the browser's
// WebAudio): the engine's audio sources followed frame by frame. A new play() (its play
// count moved) starts the clip afresh, stop() or the source going away ends it, and the
// volume follows the source (0 while the engine's sound is switched off). A source is one sound however many scenes it lives through
// (the music). No sound here, no SDL.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Assets;
class World;
struct Lifeline;
}  // namespace engine

namespace salon::desktop {

struct SoundCue {
  enum class Kind { start, stop, volume };
  Kind kind = Kind::stop;
  uint64_t source = 0;  // the same number for a source as long as it lives
  std::string clip;     // start: the clip's name (Assets::clipPath gives its file)
  bool loop = false;    // start
  float volume = 1;     // start and volume: 0 to 1
};

class SoundCues {
 public:
  // Once per engine frame: appends to `out` what changed since the last.
  void update(engine::World& world, const engine::Assets& assets, std::vector<SoundCue>& out);

 private:
  struct Source {
    std::shared_ptr<engine::Lifeline> life;
    uint64_t id = 0;
    uint64_t playCount = 0;
    bool sounding = false;  // started and not stopped since
    float volume = 1;
  };
  std::unordered_map<const engine::Lifeline*, Source> sources_;
  uint64_t nextId_ = 1;
};

}  // namespace salon::desktop
