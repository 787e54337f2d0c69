#pragma once
// Music and sounds on or off: the title's switch, and the setting kept in the store. The
// engine holds the setting for the run (Engine::soundOn), and every front end's mixer
// follows it from the next frame, in every scene.
#include <string>

#include "platform/component.h"
#include "platform/values.h"

namespace engine {
class Engine;
}

namespace salon {

// The store's key: 1 while the sound is switched off; anything else is sound on.
inline constexpr const char* kSoundOffKey = "sound_off";

// The engine's setting from the store, as the game starts.
void applyStoredSound(engine::Engine& e);
// Keeps the setting and hands it to the engine.
void setSound(engine::Engine& e, bool on);

// On the title's sound button: shows the setting and switches it.
class SoundSwitch : public engine::Component {
 public:
  engine::Sprite onPicture;
  engine::Sprite offPicture;

  void onStart() override;
  void toggle();
  void describe(engine::Describer& d) override;

 private:
  void showSetting();
};

}  // namespace salon
