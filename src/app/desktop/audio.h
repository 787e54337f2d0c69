#pragma once
// Sound through SDL_mixer, played from the cues the page plays from too (sound_cues.h):
// what starts, stops and changes volume, the sound switch included, is decided there
// once for every front end. A tune (an Ogg file, a minute or more) is
// streamed as the mixer's one music: decoding it whole took 40 ms, a dropped frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/desktop/sound_cues.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {
class Assets;
class World;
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
  // What a cue's source plays on: a channel, or the streamed tune.
  struct Playing {
    int channel = -1;
    Mix_Chunk* chunk = nullptr;
    bool streamed = false;
  };
  void start(const SoundCue& cue);
  void setVolume(uint64_t source, int volume);
  Mix_Chunk* chunk(const std::string& clip);
  bool isTune(const std::string& clip) const;
  bool stream(uint64_t source, Playing& p, const std::string& clip, bool loop, int volume);
  bool ownsTune(uint64_t source, const Playing& p) const;
  bool ownsChannel(uint64_t source, const Playing& p) const;
  void halt(uint64_t source, Playing& p);
  void letGoIfBig(Mix_Chunk* c);

  const engine::Assets& assets_;
  bool open_ = false;
  bool silent_ = false;
  bool paused_ = false;
  std::string driver_;
  SoundCues cues_;
  std::vector<SoundCue> cued_;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: could not be loaded
  std::unordered_map<uint64_t, Playing> playing_;       // by the cues' source number
  std::vector<uint64_t> channelOwner_;                  // 0: nobody's
  _Mix_Music* tune_ = nullptr;  // the one streamed, with its clip and the source it plays for
  std::string tuneClip_;
  uint64_t tuneOwner_ = 0;
  uint64_t started_ = 0;
};

}  // namespace salon::desktop
