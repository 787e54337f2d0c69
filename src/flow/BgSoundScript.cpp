#include "flow/BgSoundScript.h"

#include <algorithm>

#include "flow/SoundSwitch.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/scene_query.h"

namespace salon {

void BgSoundScript::onCreate() {
  if (BgSoundScript* live = instance.get(); live && live != this) {
    engine().destroy(object());
    return;
  }
  instance = this;
  applyStoredSound(engine());  // the first scene of a run: the grown-ups' choice from the last one
}

void BgSoundScript::onStart() { engine().keepAcrossLoads(object()); }

void BgSoundScript::onFrame() {
  const std::string& scene = engine().sceneName();
  if (scene == sceneHeard_) return;
  sceneHeard_ = scene;
  changeTuneFor(scene);
}

void BgSoundScript::changeTuneFor(const std::string& scene) {
  const auto named = std::find(tuneScenes.begin(), tuneScenes.end(), scene);
  if (named == tuneScenes.end()) return;
  const engine::SceneQuery query(*this);
  const engine::AudioClip* tune = query.entry(tunes, static_cast<int>(named - tuneScenes.begin()) + 1, "tunes");
  auto* source = query.part<engine::AudioSource>(&object());
  if (!tune || !source) return;
  // The same tune goes on where it is: a scene that comes back does not start it again.
  if (source->clip == *tune && source->playing()) return;
  source->clip = *tune;
  source->play();
}

void BgSoundScript::describe(engine::Describer& d) {
  Component::describe(d);
  d.field("tuneScenes", tuneScenes).field("tunes", tunes);
}

SALON_COMPONENT(BgSoundScript);
SALON_STATICS_RESET(BgSoundScript, [] { BgSoundScript::instance.reset(); });

}  // namespace salon
