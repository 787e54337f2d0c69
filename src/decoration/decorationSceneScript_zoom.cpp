// Choosing a nail: the hand zooms onto it; the zoom buttons resize the current item.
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
  const bool listsHaveNail = nailListsHave(n);
  if (listsHaveNail) {
    if (auto* paint = scene.part<Mask_Script>(maskColliders[n - 1].get())) paint->setEnabled(true);
  }
  for (auto& button : nailButtons) {
    scene.setButton(button.get(), false);
    scene.setCollider(button.get(), false);
  }
  for (auto& indicator : IndicatorLists)
    if (indicator) indicator->setActive(false);
  for (auto& particles : IndicatorParticles)
    if (particles) particles->stop();
  if (listsHaveNail) {
    if (IndicatorLists[n - 1]) IndicatorLists[n - 1]->setName("item");
    if (IndicatorParticles[n - 1]) IndicatorParticles[n - 1]->object().setName("item");
    if (nailButtons[n - 1]) nailButtons[n - 1]->setName("item");
  }
  if (n >= 1 && n <= 5) placeZoomedObject(kNailZoom[n - 1]);
  co_await engine::seconds(1);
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
