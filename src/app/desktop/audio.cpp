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
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/world.h"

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
  channelOwner_.assign(kChannels, nullptr);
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
bool Audio::stream(Source& s, const std::string& clip, bool loop, int volume) {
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
  tuneOwner_ = s.life.get();
  s.streamed = true;
  return true;
}

bool Audio::ownsTune(const Source& s) const { return s.streamed && tuneOwner_ == s.life.get() && Mix_PlayingMusic(); }

bool Audio::ownsChannel(const Source& s) const {
  return s.channel >= 0 && s.channel < static_cast<int>(channelOwner_.size()) &&
         channelOwner_[s.channel] == s.life.get() && Mix_Playing(s.channel) && Mix_GetChunk(s.channel) == s.chunk;
}

void Audio::halt(Source& s) {
  if (s.streamed && tuneOwner_ == s.life.get()) {
    Mix_HaltMusic();
    tuneOwner_ = nullptr;
  }
  s.streamed = false;
  if (ownsChannel(s)) Mix_HaltChannel(s.channel);
  if (s.channel >= 0 && s.channel < static_cast<int>(channelOwner_.size()) && channelOwner_[s.channel] == s.life.get())
    channelOwner_[s.channel] = nullptr;
  s.channel = -1;
  letGoIfBig(std::exchange(s.chunk, nullptr));
}

void Audio::letGoIfBig(Mix_Chunk* c) {
  if (!c || c->alen <= kKeptBytes) return;
  for (const auto& [life, other] : sources_)
    if (other.chunk == c && ownsChannel(other)) return;  // another source still plays it
  for (auto it = chunks_.begin(); it != chunks_.end(); ++it)
    if (it->second == c) {
      chunks_.erase(it);
      break;
    }
  for (auto& [life, other] : sources_)
    if (other.chunk == c) other.chunk = nullptr;
  Mix_FreeChunk(c);
}

size_t Audio::keptBytes() const {
  size_t bytes = 0;
  for (const auto& [name, c] : chunks_)
    if (c) bytes += c->alen;
  return bytes;
}

void Audio::update(engine::World& world) {
  if (!open_) return;
  // Sources that are gone take their sound with them.
  for (auto it = sources_.begin(); it != sources_.end();) {
    if (!it->second.life->target) {
      halt(it->second);
      it = sources_.erase(it);
    } else {
      ++it;
    }
  }
  for (engine::AudioSource* a : world.componentsOf<engine::AudioSource>()) {
    auto [it, fresh] = sources_.try_emplace(a->lifeline().get(), Source{a->lifeline()});
    Source& s = it->second;
    if (fresh) s.playCount = 0;
    const int volume = soundOn_ ? clampedInt(std::round(a->volume * MIX_MAX_VOLUME), 0, MIX_MAX_VOLUME) : 0;
    if (a->playCount() != s.playCount) {
      s.playCount = a->playCount();
      halt(s);
      if (!a->clip.empty() && a->playing() && isTune(a->clip.name)) {
        if (stream(s, a->clip.name, a->loop, volume)) ++started_;
      } else if (!a->clip.empty() && a->playing()) {
        if (Mix_Chunk* c = chunk(a->clip.name)) {
          const int ch = Mix_PlayChannel(-1, c, a->loop ? -1 : 0);
          if (ch >= 0 && ch < static_cast<int>(channelOwner_.size())) {
            channelOwner_[ch] = s.life.get();
            s.channel = ch;
            s.chunk = c;
            Mix_Volume(ch, volume);
            ++started_;
          }
        }
      }
    } else if (!a->playing()) {
      // stop() cuts the sound; a clip that simply ran its length keeps its last
      // milliseconds, which the mixer may still be playing.
      const bool ranOut = !a->loop && !a->clip.empty() && a->engine().now() + engine::kTimeTolerance >=
                                                                 a->startedAt() + assets_.clipSeconds(a->clip.name);
      if (!ranOut) halt(s);
    } else if (ownsChannel(s)) {
      Mix_Volume(s.channel, volume);
    } else if (ownsTune(s)) {
      Mix_VolumeMusic(volume);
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
