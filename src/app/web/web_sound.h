#pragma once
// The game's sound in the browser page: what the audio sources ask (sound_cues.h) handed
// to the page's WebAudio player (web/sound.js), which decodes each file once.
#include <vector>

#include "app/desktop/sound_cues.h"

namespace engine {
class Assets;
class World;
}  // namespace engine

namespace salon::web {

class WebSound {
 public:
  // Once per engine frame.
  void update(engine::World& world, const engine::Assets& assets);

 private:
  desktop::SoundCues cues_;
  std::vector<desktop::SoundCue> cued_;
};

}  // namespace salon::web
