/*
 * Drives the choice of a hand. The intro shows the banner, waits half a second and moves in the
 * arrows and the heading. Each arrow handler then calls the same two helpers, one to exchange the
 * panels and one to exchange which arrow can be pressed. A pressed hand is written to the game
 * state before the loading scene is requested, and the scene number passed to that scene is 2.
 */
#include "flow/selectionSceneScript.h"

#include "ads/DravikAds.h"
#include "flow/GameManager.h"
#include "flow/LoadingScene.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/scene_query.h"

namespace salon {

using engine::EaseCurve;

void selectionSceneScript::onCreate() { instance = this; }

void selectionSceneScript::onStart() { start(intro()); }

engine::TimedSequence selectionSceneScript::intro() {
  const engine::SceneQuery scene(*this);
  if (DravikAds* ads = DravikAds::instance.get())
    ads->ShowBanner(BannerPosition::TopLeft);
  else
    scene.error("there is no ad object to show the banner");
  scene.setCameraAspect(1.5f);
  co_await engine::seconds(0.5);

  scene.tween("next", engine::moveTo(3.67f, {}, {}, 1.0, EaseCurve::easeOutElastic));
  scene.tween("back", engine::moveTo(-3.67f, {}, {}, 1.0, EaseCurve::easeOutElastic));
  scene.tween("SELECTION", engine::scaleTo(0.8f, 0.8f, {}, 1.0, EaseCurve::easeInOutElastic));
  // Set once the three tweens have been started, not when they end: nothing here waits for their
  // one-second run.
  flag = true;
}

void selectionSceneScript::selectionBtnsFun(int selection) {
  // First, so that the next scenes always see the last hand pressed.
  GameManager::Instance().handSelection = selection;
  engine().loadScene("LoadingScene");
  if (clickSound) clickSound->play();
  LoadingScene::SceneNumber = 2;
}

// Particles and sound come before the panel check, so they play even when the panels are missing.
// Both moves last 0.5 seconds and start together.
void selectionSceneScript::slide(size_t out, float outX, size_t in) {
  const engine::SceneQuery scene(*this);
  scene.playParticles("afterDryer_P");
  if (scrollingSound) scrollingSound->play();
  // Covers indices 0 and 1, the pair the arrow handlers pass; another index would need its own
  // check before the lookups below.
  if (myButtons.size() < 2 || !myButtons[0] || !myButtons[1]) {
    scene.error("myButtons needs its two panels");
    return;
  }
  auto& tweens = engine().tweens();
  tweens.start(*myButtons[out], engine::moveTo(outX, {}, {}, 0.5, EaseCurve::easeOutElastic));
  tweens.start(*myButtons[in], engine::moveTo(-0.36f, {}, {}, 0.5, EaseCurve::easeOutElastic));
}

// Each arrow is handled on its own, so if one is not found the other is still switched. An arrow
// without a sprite changes its button state but not its colour.
void selectionSceneScript::swapArrows(const char* off, const char* on) {
  const engine::SceneQuery scene(*this);
  if (engine::Object* o = scene.object(off)) {
    scene.setButton(o, false);
    if (auto* sprite = scene.part<engine::SpriteRenderer>(o)) sprite->color = engine::Color::white(0.5f);
  }
  if (engine::Object* o = scene.object(on)) {
    if (auto* sprite = scene.part<engine::SpriteRenderer>(o)) sprite->color = engine::Color::white(1);
    scene.setButton(o, true);
  }
}

// The first panel leaves for x = -8.32 while the second comes to -0.36; the back arrow mirrors
// this, sending the second to +8.32.
void selectionSceneScript::nextBtnFun() {
  slide(0, -8.32f, 1);
  swapArrows("next", "back");
}

void selectionSceneScript::backBtnFun() {
  slide(1, 8.32f, 0);
  swapArrows("back", "next");
}

void selectionSceneScript::describe(engine::Describer& d) {
  Component::describe(d);
  d.field("myButtons", myButtons)
      .field("scrollingSound", scrollingSound)
      .field("clickSound", clickSound)
      .field("flag", flag);
  d.op("selectionBtnsFun", &selectionSceneScript::selectionBtnsFun)
      .op("nextBtnFun", &selectionSceneScript::nextBtnFun)
      .op("backBtnFun", &selectionSceneScript::backBtnFun);
}

SALON_COMPONENT(selectionSceneScript);
SALON_STATICS_RESET(selectionSceneScript, [] { selectionSceneScript::instance.reset(); });

}  // namespace salon
