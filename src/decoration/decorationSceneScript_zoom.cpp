// Choosing a nail: the hand zooms onto it; the zoom buttons resize the current item.
#include <iterator>

#include "decoration/Mask_Script.h"
#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "platform/scene_query.h"

namespace salon {

using engine::EaseCurve;

void decorationSceneScript::nailSelectedFun(int nailNumber) { start(selection(nailNumber)); }

engine::TimedSequence decorationSceneScript::selection(int n) {
  const engine::SceneQuery scene(*this);
  // Every dot of the grid is a copy of this one.
  if (const engine::Object* dot = engine().loadTemplate("msk")) maskk = &engine().instantiate(*dot);
  play(clickingSound);
  scene.setButton("handBtn", true);
  GameManager::Instance().selectedNailNumber = n;
  nailAtWork_ = n;
  // Every per-nail list is asked, so that each one without the nail gets its own line.
  engine::Ref<engine::Object>* button = scene.entry(nailButtons, n, "nailButtons");
  engine::Ref<engine::Object>* indicator = scene.entry(IndicatorLists, n, "IndicatorLists");
  engine::Ref<engine::ParticleSystem>* particles = scene.entry(IndicatorParticles, n, "IndicatorParticles");
  engine::Ref<engine::Object>* area = scene.entry(maskColliders, n, "maskColliders");
  const bool listsHaveNail = button && indicator && particles && area;
  if (listsHaveNail)
    if (auto* paint = scene.part<Mask_Script>(area->get())) paint->setEnabled(true);
  for (auto& other : nailButtons) {
    scene.setButton(other.get(), false);
    scene.setCollider(other.get(), false);
  }
  for (auto& other : IndicatorLists)
    if (other) other->setActive(false);
  for (auto& other : IndicatorParticles)
    if (other) other->stop();
  // Named "item": the hand view gives every nail back but the ones already chosen.
  if (listsHaveNail) {
    if (*indicator) (*indicator)->setName("item");
    if (*particles) (*particles)->object().setName("item");
    if (*button) (*button)->setName("item");
  }
  // The zooms are the game's own table: the lists above have said what is missing.
  if (n >= 1 && n <= static_cast<int>(std::size(kNailZoom))) placeZoomedObject(kNailZoom[n - 1]);
  co_await engine::seconds(1);
  // Back on the hand within the zoom: the polish button stays off and says nothing.
  if (nailAtWork_ != n) co_return;
  scene.setButton("thickBtnBtn", true);
  playCallout(0);
}

void decorationSceneScript::zoomInFun() {
  play(clickingSound);
  if (objectToBeRotated)
    engine().tweens().start(*objectToBeRotated, [] {
      engine::TweenSpec spec = engine::scaleTo(0.2f, 0.2f, {}, 0);
      spec.speed = 0.05;
      return spec;
    }());
}

void decorationSceneScript::zoomDownFun() {
  play(clickingSound);
  if (objectToBeRotated)
    engine().tweens().start(*objectToBeRotated, [] {
      engine::TweenSpec spec = engine::scaleTo(0.01f, 0.01f, {}, 0);
      spec.speed = 0.05;
      return spec;
    }());
}

void decorationSceneScript::stopZoomingFun() {
  if (objectToBeRotated) engine().tweens().stop(*objectToBeRotated);
}

}  // namespace salon
