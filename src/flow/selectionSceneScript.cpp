#include "flow/selectionSceneScript.h"

#include "ads/DravikAds.h"
#include "flow/GameManager.h"
#include "flow/LoadingScene.h"
#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/registry.h"

namespace salon {

using engine::EaseCurve;

void selectionSceneScript::onCreate() { instance = this; }

void selectionSceneScript::onStart() { start(intro()); }

engine::Object* selectionSceneScript::named(const char* name) {
  engine::Object* o = engine().find(name);
  if (!o) engine().log().error(std::string("selectionSceneScript: the scene has no object \"") + name + "\"");
  return o;
}

engine::TimedSequence selectionSceneScript::intro() {
  if (DravikAds* ads = DravikAds::instance.get())
    ads->ShowBanner(BannerPosition::TopLeft);
  else
    engine().log().error("selectionSceneScript: there is no ad object to show the banner");
  if (engine::Camera* cam = engine().mainCamera())
    cam->aspect = 1.5f;
  else
    engine().log().error("selectionSceneScript: no main camera");
  co_await engine::seconds(0.5);

  auto& tweens = engine().tweens();
  if (auto* next = named("next")) tweens.start(*next, engine::moveTo(3.67f, {}, {}, 1.0, EaseCurve::easeOutElastic));
  if (auto* back = named("back")) tweens.start(*back, engine::moveTo(-3.67f, {}, {}, 1.0, EaseCurve::easeOutElastic));
  if (auto* heading = named("SELECTION"))
    tweens.start(*heading, engine::scaleTo(0.8f, 0.8f, {}, 1.0, EaseCurve::easeInOutElastic));
  flag = true;
}

void selectionSceneScript::selectionBtnsFun(int selection) {
  // First, so that the next scenes always see the last hand pressed.
  GameManager::Instance().handSelection = selection;
  engine().loadScene("LoadingScene");
  if (clickSound) clickSound->play();
  LoadingScene::SceneNumber = 2;
}

void selectionSceneScript::slide(size_t out, float outX, size_t in) {
  if (auto* o = named("afterDryer_P")) {
    if (auto* p = o->get<engine::ParticleSystem>()) p->play();
  }
  if (scrollingSound) scrollingSound->play();
  if (myButtons.size() < 2 || !myButtons[0] || !myButtons[1]) {
    engine().log().error("selectionSceneScript: myButtons needs its two panels");
    return;
  }
  auto& tweens = engine().tweens();
  tweens.start(*myButtons[out], engine::moveTo(outX, {}, {}, 0.5, EaseCurve::easeOutElastic));
  tweens.start(*myButtons[in], engine::moveTo(-0.36f, {}, {}, 0.5, EaseCurve::easeOutElastic));
}

void selectionSceneScript::swapArrows(const char* off, const char* on) {
  if (auto* o = named(off)) {
    if (auto* button = o->get<engine::SpriteButton>()) button->setEnabled(false);
    if (auto* sprite = o->get<engine::SpriteRenderer>()) sprite->color = engine::Color::white(0.5f);
  }
  if (auto* o = named(on)) {
    if (auto* sprite = o->get<engine::SpriteRenderer>()) sprite->color = engine::Color::white(1);
    if (auto* button = o->get<engine::SpriteButton>()) button->setEnabled(true);
  }
}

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

}  // namespace salon
