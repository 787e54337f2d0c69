/*
 * Runs the title scene as timed sequences. When the component starts, an intro hides the banner
 * and brings in the tweens in steps spread over 1.8 seconds; the play button starts a second
 * sequence that leads to the loading scene. The link buttons share one lookup by key, which either
 * passes the address on or reports an error. The static instance is set on creation and cleared by
 * the statics reset registered at the end.
 */
#include "flow/mainSceneScript.h"

#include "ads/DravikAds.h"
#include "flow/LoadingScene.h"
#include "flow/ParentalGate.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene_query.h"

namespace salon {

using engine::EaseCurve;
using engine::LoopMode;

void mainSceneScript::onCreate() { instance = this; }

void mainSceneScript::onStart() { start(intro()); }

engine::TimedSequence mainSceneScript::intro() {
  const engine::SceneQuery scene(*this);
  auto looping = [](engine::TweenSpec spec) {
    spec.loop = LoopMode::pingPong;
    return spec;
  };
  auto atSpeed = [](engine::TweenSpec spec, double speed) {
    spec.speed = speed;
    return spec;
  };

  // A missing ad object is reported and the intro carries on, so the title still animates without
  // ads.
  if (DravikAds* ads = DravikAds::instance.get())
    ads->Hide_Banner();
  else
    scene.error("there is no ad object to hide the banner");
  scene.setCameraAspect(1.5f);
  scene.tween("title", looping(engine::rotateTo({}, {}, 5, 1.0)));
  co_await engine::seconds(0.3);

  scene.tween("playBtn", looping(atSpeed(engine::scaleTo(1.5f, 1.5f, {}, 0, EaseCurve::easeOutElastic), 0.7)));
  co_await engine::seconds(0.5);

  for (const char* name : {"moreFun", "rateUs"})
    scene.tween(name, atSpeed(engine::scaleTo(0.78f, 0.78f, {}, 0, EaseCurve::easeOutElastic), 0.5));
  co_await engine::seconds(1);

  // A second tween on the same two objects, swinging between the 0.78 set above and 0.9. The
  // one-second wait leaves the first tween time to work before this one starts.
  for (const char* name : {"moreFun", "rateUs"}) scene.tween(name, looping(engine::scaleTo(0.9f, 0.9f, {}, 0.5)));
  scene.tween("hand", looping(engine::rotateTo({}, {}, 35, 1.0)));
}

void mainSceneScript::playBtnFun() { start(playSequence()); }

// The sound starts first and the scene load is held back 0.3 seconds.
engine::TimedSequence mainSceneScript::playSequence() {
  engine::SceneQuery(*this).playSound("playBtnSound");
  co_await engine::seconds(0.3);
  engine().loadScene("LoadingScene");
  LoadingScene::SceneNumber = 1;
}

void mainSceneScript::openLink(const char* key) {
  const engine::SceneQuery scene(*this);
  const engine::LinkBook& book = engine().assets().linkBook();
  const std::string* url = book.page(key);
  // A key absent from the link book gives a null pointer: the error names the key and the book's
  // path, and nothing is opened.
  if (!url)
    scene.error(std::string("no \"") + key + "\" address in " + book.path());
  else
    openLinkOut(*this, *url);
}

void mainSceneScript::rateUs() { openLink("store_page"); }
void mainSceneScript::moreFun() { openLink("developer_page"); }
void mainSceneScript::PrivacyPolicy() { openLink("privacy_page"); }

void mainSceneScript::describe(engine::Describer& d) {
  Component::describe(d);
  d.op("playBtnFun", &mainSceneScript::playBtnFun)
      .op("rateUs", &mainSceneScript::rateUs)
      .op("moreFun", &mainSceneScript::moreFun)
      .op("PrivacyPolicy", &mainSceneScript::PrivacyPolicy);
}

SALON_COMPONENT(mainSceneScript);
SALON_STATICS_RESET(mainSceneScript, [] { mainSceneScript::instance.reset(); });

}  // namespace salon
