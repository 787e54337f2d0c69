#include "app/desktop/audio.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include <SDL.h>
#include <SDL_mixer.h>

#include "app/desktop/geometry.h"
#include "platform/assets.h"

namespace salon::desktop {

namespace {
constexpr int kChannels = 32;
// The sounds' own format (tools/make_sounds.sh): loaded sounds are kept as they are. A
// mixer at 44.1 kHz stereo kept each converted, in SDL's conversion buffer, at eight to
// twelve times its size.
constexpr int kRate = 22050;
constexpr int kSpeakers = 1;
constexpr int kBufferFrames = 512;  // about 23 ms

// ALSA prints a paragraph of its own to stderr when it finds no card, before SDL gives
// up on it; our one line says the same. Quiet only while the device is being opened,
// so that trouble while playing is still reported.
class QuietAlsa {
 public:
  QuietAlsa() {
    lib_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (lib_) set_ = reinterpret_cast<SetHandler>(dlsym(lib_, "snd_lib_error_set_handler"));
    if (set_) set_(&ignore);
  }
  ~QuietAlsa() {
    if (set_) set_(nullptr);  // ALSA's own handler again
    if (lib_) dlclose(lib_);
  }
  QuietAlsa(const QuietAlsa&) = delete;

 private:
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  static void ignore(const char*, int, const char*, int, const char*, ...) {}
  void* lib_ = nullptr;
  SetHandler set_ = nullptr;
};

bool openMixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, kSpeakers, kBufferFrames) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}
}  // namespace

Audio::~Audio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  if (tune_) Mix_FreeMusic(tune_);
  for (auto& [name, c] : chunks_)
    if (c) Mix_FreeChunk(c);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Audio::open() {
  if (open_) return true;
  QuietAlsa quiet;
  bool ok = openMixer();
  if (!ok) {
    // No sound card (or no server): the dummy driver plays into nothing, so that
    // sounds still start, loop and stop on time.
    const std::string why = SDL_GetError();
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    ok = openMixer();
    if (ok) std::fprintf(stderr, "nail-salon: no sound device (%s); playing silently\n", why.c_str());
  }
  if (!ok) {
    std::fprintf(stderr, "nail-salon: cannot open audio (%s); no sound\n", SDL_GetError());
    return false;
  }
  const char* d = SDL_GetCurrentAudioDriver();
  driver_ = d ? d : "";
  silent_ = driver_ == "dummy" || driver_ == "disk";
  Mix_AllocateChannels(kChannels);
  channelOwner_.assign(kChannels, 0);
  open_ = true;
  return true;
}

Mix_Chunk* Audio::chunk(const std::string& clip) {
  auto it = chunks_.find(clip);
  if (it != chunks_.end()) return it->second;
  const std::string path = assets_.clipPath(clip);
  Mix_Chunk* c = Mix_LoadWAV(path.c_str());
  if (!c) std::fprintf(stderr, "nail-salon: sound \"%s\": %s\n", clip.c_str(), Mix_GetError());
  chunks_.emplace(clip, c);
  return c;
}

bool Audio::isTune(const std::string& clip) const {
  const std::string path = assets_.clipPath(clip);
  return path.size() > 4 && path.compare(path.size() - 4, 4, ".ogg") == 0;
}

// The tune's file is opened, not decoded: the mixer decodes it a buffer at a time.
bool Audio::stream(uint64_t source, Playing& p, const std::string& clip, bool loop, int volume) {
  if (clip != tuneClip_) {
    Mix_HaltMusic();
    if (tune_) Mix_FreeMusic(tune_);
    tune_ = Mix_LoadMUS(assets_.clipPath(clip).c_str());
    tuneClip_ = tune_ ? clip : "";
    if (!tune_) std::fprintf(stderr, "nail-salon: sound \"%s\": %s\n", clip.c_str(), Mix_GetError());
  }
  if (!tune_ || Mix_PlayMusic(tune_, loop ? -1 : 1) != 0) return false;
  if (paused_) Mix_PauseMusic();
  Mix_VolumeMusic(volume);
  tuneOwner_ = source;
  p.streamed = true;
  return true;
}

bool Audio::ownsTune(uint64_t source, const Playing& p) const {
  return p.streamed && tuneOwner_ == source && Mix_PlayingMusic();
}

// A channel whose sound ran out may already play another source's.
bool Audio::ownsChannel(uint64_t source, const Playing& p) const {
  return p.channel >= 0 && p.channel < static_cast<int>(channelOwner_.size()) && channelOwner_[p.channel] == source &&
         Mix_Playing(p.channel) && Mix_GetChunk(p.channel) == p.chunk;
}

void Audio::halt(uint64_t source, Playing& p) {
  if (p.streamed && tuneOwner_ == source) {
    Mix_HaltMusic();
    tuneOwner_ = 0;
  }
  p.streamed = false;
  if (ownsChannel(source, p)) Mix_HaltChannel(p.channel);
  if (p.channel >= 0 && p.channel < static_cast<int>(channelOwner_.size()) && channelOwner_[p.channel] == source)
    channelOwner_[p.channel] = 0;
  p.channel = -1;
  letGoIfBig(std::exchange(p.chunk, nullptr));
}

void Audio::letGoIfBig(Mix_Chunk* c) {
  if (!c || c->alen <= kKeptBytes) return;
  for (const auto& [source, other] : playing_)
    if (other.chunk == c && ownsChannel(source, other)) return;  // another source still plays it
  for (auto it = chunks_.begin(); it != chunks_.end(); ++it)
    if (it->second == c) {
      chunks_.erase(it);
      break;
    }
  for (auto& [source, other] : playing_)
    if (other.chunk == c) other.chunk = nullptr;
  Mix_FreeChunk(c);
}

size_t Audio::keptBytes() const {
  size_t bytes = 0;
  for (const auto& [name, c] : chunks_)
    if (c) bytes += c->alen;
  return bytes;
}

namespace {
int mixerVolume(float volume) { return clampedInt(std::round(volume * MIX_MAX_VOLUME), 0, MIX_MAX_VOLUME); }
}  // namespace

void Audio::start(const SoundCue& cue) {
  Playing& p = playing_[cue.source];
  halt(cue.source, p);
  const int volume = mixerVolume(cue.volume);
  if (isTune(cue.clip)) {
    if (stream(cue.source, p, cue.clip, cue.loop, volume)) ++started_;
    return;
  }
  Mix_Chunk* c = chunk(cue.clip);
  if (!c) return;
  const int ch = Mix_PlayChannel(-1, c, cue.loop ? -1 : 0);
  if (ch < 0 || ch >= static_cast<int>(channelOwner_.size())) return;
  channelOwner_[ch] = cue.source;
  p.channel = ch;
  p.chunk = c;
  Mix_Volume(ch, volume);
  ++started_;
}

void Audio::setVolume(uint64_t source, int volume) {
  const auto it = playing_.find(source);
  if (it == playing_.end()) return;
  if (ownsChannel(source, it->second)) Mix_Volume(it->second.channel, volume);
  else if (ownsTune(source, it->second)) Mix_VolumeMusic(volume);
}

void Audio::update(engine::World& world) {
  if (!open_) return;
  cued_.clear();
  cues_.update(world, assets_, cued_);
  for (const SoundCue& cue : cued_) {
    switch (cue.kind) {
      case SoundCue::Kind::start: start(cue); break;
      case SoundCue::Kind::stop:
        if (const auto it = playing_.find(cue.source); it != playing_.end()) {
          halt(cue.source, it->second);
          playing_.erase(it);
        }
        break;
      case SoundCue::Kind::volume: setVolume(cue.source, mixerVolume(cue.volume)); break;
    }
  }
}

void Audio::pause(bool paused) {
  if (!open_ || paused == paused_) return;
  paused_ = paused;
  if (paused) {
    Mix_Pause(-1);
    Mix_PauseMusic();
  } else {
    Mix_Resume(-1);
    Mix_ResumeMusic();
  }
}

int Audio::playingChannels() const { return open_ ? Mix_Playing(-1) + (Mix_PlayingMusic() ? 1 : 0) : 0; }

}  // namespace salon::desktop
