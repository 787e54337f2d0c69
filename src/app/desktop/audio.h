#pragma once
// Sound through SDL_mixer, following the engine's audio sources: a new play() (its
// play count moved) starts the clip, stop() or the source going away ends it, and
// the volume follows the source every frame. A tune (an Ogg file, a minute or more) is
// streamed as the mixer's one music: decoding it whole took 40 ms, a dropped frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {
class Assets;
class World;
struct Lifeline;
}  // namespace engine

namespace salon::desktop {

class Audio {
 public:
  explicit Audio(const engine::Assets& assets) : assets_(assets) {}
  ~Audio();
  Audio(const Audio&) = delete;

  // Opens the sound device; with none, the dummy driver (silence), said in one line on
  // stderr. False only if even that fails: then every call is a no-op.
  bool open();
  bool silent() const { return silent_; }  // playing into the dummy driver
  const std::string& driver() const { return driver_; }

  // Once per engine frame.
  void update(engine::World& world);
  // Music and sounds off: they go on playing at volume 0, so that switching back finds
  // them where they would be. Applied by the next update.
  void setSoundOn(bool on) { soundOn_ = on; }
  bool soundOn() const { return soundOn_; }
  // Holds every sound where it is (the game is paused while its window is away), or
  // lets them go on.
  void pause(bool paused);
  bool paused() const { return paused_; }
  // Channels playing now, the streamed tune counting as one (tests and the bench look at it).
  int playingChannels() const;
  // The tune streaming now; empty: none.
  const std::string& streaming() const { return tuneClip_; }
  // Bytes of decoded sound kept for the next play. A sound bigger than kKeptBytes (a tune)
  // is let go when it stops, so that only the tune that plays is held.
  size_t keptBytes() const;
  static constexpr uint32_t kKeptBytes = 1u << 20;
  uint64_t started() const { return started_; }

 private:
  struct Source {
    std::shared_ptr<engine::Lifeline> life;
    uint64_t playCount = 0;
    int channel = -1;
    Mix_Chunk* chunk = nullptr;
    bool streamed = false;  // plays as the music
  };
  Mix_Chunk* chunk(const std::string& clip);
  bool isTune(const std::string& clip) const;
  bool stream(Source& s, const std::string& clip, bool loop, int volume);
  bool ownsTune(const Source& s) const;
  bool ownsChannel(const Source& s) const;
  void halt(Source& s);
  void letGoIfBig(Mix_Chunk* c);

  const engine::Assets& assets_;
  bool open_ = false;
  bool silent_ = false;
  bool paused_ = false;
  bool soundOn_ = true;
  std::string driver_;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: could not be loaded
  std::unordered_map<const engine::Lifeline*, Source> sources_;
  std::vector<const engine::Lifeline*> channelOwner_;
  _Mix_Music* tune_ = nullptr;  // the one streamed, with its clip and the source it plays for
  std::string tuneClip_;
  const engine::Lifeline* tuneOwner_ = nullptr;
  uint64_t started_ = 0;
};

}  // namespace salon::desktop
