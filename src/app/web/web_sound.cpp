/*
 * Passes the sound changes that cues_ finds in the world on to the page, one call for each cue and
 * in the order listed.
 */
#include "app/web/web_sound.h"

#include <emscripten.h>

#include "platform/assets.h"

namespace salon::web {

namespace {

EM_JS(void, soundStart, (double source, const char* path, int loop, float volume), {
  Module.salonSound.start(source, UTF8ToString(path), loop !== 0, volume);
});
EM_JS(void, soundStop, (double source), { Module.salonSound.stop(source); });
EM_JS(void, soundVolume, (double source, float volume), { Module.salonSound.volume(source, volume); });

}  // namespace

void WebSound::update(engine::World& world, const engine::Assets& assets) {
  cued_.clear();
  cues_.update(world, assets, cued_);
  for (const desktop::SoundCue& cue : cued_) {
    // A double reaches JavaScript as a plain number, exact for whole numbers up to 2^53. Start,
    // stop and volume must name a source by the same value.
    const double source = static_cast<double>(cue.source);
    switch (cue.kind) {
      case desktop::SoundCue::Kind::start:
        soundStart(source, assets.clipPath(cue.clip).c_str(), cue.loop ? 1 : 0, cue.volume);
        break;
      case desktop::SoundCue::Kind::stop: soundStop(source); break;
      case desktop::SoundCue::Kind::volume: soundVolume(source, cue.volume); break;
    }
  }
}

}  // namespace salon::web
