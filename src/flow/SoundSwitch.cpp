/*
 * Keeps the sound setting the same in the store and the engine, and shows it as one of two
 * pictures. At start the stored value is applied to the engine; a toggle flips the engine's
 * current value and stores the result.
 */
#include "flow/SoundSwitch.h"

#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/scene_query.h"
#include "platform/store.h"

namespace salon {

// The store holds "off", so a missing key reads as 0 and leaves sound on.
void applyStoredSound(engine::Engine& e) { e.setSoundOn(e.store().getInt(kSoundOffKey, 0) != 1); }

void setSound(engine::Engine& e, bool on) {
  e.store().setInt(kSoundOffKey, on ? 0 : 1);
  e.setSoundOn(on);
}

void SoundSwitch::onStart() {
  applyStoredSound(engine());
  showSetting();
}

void SoundSwitch::toggle() {
  setSound(engine(), !engine().soundOn());
  showSetting();
}

void SoundSwitch::showSetting() {
  if (auto* picture = engine::SceneQuery(*this).part<engine::SpriteRenderer>(&object()))
    picture->sprite = engine().soundOn() ? onPicture : offPicture;
}

void SoundSwitch::describe(engine::Describer& d) {
  Component::describe(d);
  d.field("onPicture", onPicture).field("offPicture", offPicture);
  d.op("toggle", &SoundSwitch::toggle);
}

SALON_COMPONENT(SoundSwitch);

}  // namespace salon
