#include "app/desktop/sound_cues.h"

#include <algorithm>

#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/world.h"

namespace salon::desktop {

namespace {
float volumeOf(float v) { return v > 0 ? std::min(v, 1.f) : 0; }  // NaN: silent
}  // namespace

void SoundCues::update(engine::World& world, const engine::Assets& assets, std::vector<SoundCue>& out) {
  auto stop = [&](Source& s) {
    if (s.sounding) out.push_back({SoundCue::Kind::stop, s.id});
    s.sounding = false;
  };
  // Sources that are gone take their sound with them.
  for (auto it = sources_.begin(); it != sources_.end();) {
    if (!it->second.life->target) {
      stop(it->second);
      it = sources_.erase(it);
    } else {
      ++it;
    }
  }
  for (engine::AudioSource* a : world.componentsOf<engine::AudioSource>()) {
    auto [it, fresh] = sources_.try_emplace(a->lifeline().get(), Source{a->lifeline(), nextId_});
    if (fresh) ++nextId_;
    Source& s = it->second;
    const float volume = a->engine().soundOn() ? volumeOf(a->volume) : 0;  // the title's sound switch
    if (a->playCount() != s.playCount) {
      s.playCount = a->playCount();
      stop(s);
      if (!a->clip.empty() && a->playing()) {
        out.push_back({SoundCue::Kind::start, s.id, a->clip.name, a->loop, volume});
        s.sounding = true;
        s.volume = volume;
      }
    } else if (!a->playing()) {
      // stop() cuts the sound; a clip that simply ran its length keeps its last
      // milliseconds, which the front end may still be playing.
      const bool ranOut = !a->loop && !a->clip.empty() && a->engine().now() + engine::kTimeTolerance >=
                                                                 a->startedAt() + assets.clipSeconds(a->clip.name);
      if (!ranOut) stop(s);
    } else if (s.sounding && volume != s.volume) {
      out.push_back({SoundCue::Kind::volume, s.id, {}, false, volume});
      s.volume = volume;
    }
  }
}

}  // namespace salon::desktop
