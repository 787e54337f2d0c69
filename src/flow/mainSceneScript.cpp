#include "flow/mainSceneScript.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "ads/DravikAds.h"
#include "flow/LoadingScene.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/render.h"

namespace salon {

using engine::EaseCurve;
using engine::LoopMode;

void mainSceneScript::onCreate() { instance = this; }

void mainSceneScript::onStart() { start(intro()); }

engine::Object* mainSceneScript::named(const char* name) {
  engine::Object* o = engine().find(name);
  if (!o) engine().log().error(std::string("mainSceneScript: the title has no object \"") + name + "\"");
  return o;
}

engine::TimedSequence mainSceneScript::intro() {
  auto& tweens = engine().tweens();
  auto looping = [](engine::TweenSpec spec) {
    spec.loop = LoopMode::pingPong;
    return spec;
  };
  auto atSpeed = [](engine::TweenSpec spec, double speed) {
    spec.speed = speed;
    return spec;
  };

  if (DravikAds* ads = DravikAds::instance.get())
    ads->Hide_Banner();
  else
    engine().log().error("mainSceneScript: there is no ad object to hide the banner");
  if (engine::Camera* cam = engine().mainCamera())
    cam->aspect = 1.5f;
  else
    engine().log().error("mainSceneScript: no main camera");
  if (auto* title = named("title")) tweens.start(*title, looping(engine::rotateTo({}, {}, 5, 1.0)));
  co_await engine::seconds(0.3);

  if (auto* play = named("playBtn"))
    tweens.start(*play, looping(atSpeed(engine::scaleTo(1.5f, 1.5f, {}, 0, EaseCurve::easeOutElastic), 0.7)));
  co_await engine::seconds(0.5);

  for (const char* name : {"moreFun", "rateUs"})
    if (auto* o = named(name)) tweens.start(*o, atSpeed(engine::scaleTo(0.78f, 0.78f, {}, 0, EaseCurve::easeOutElastic), 0.5));
  co_await engine::seconds(1);

  for (const char* name : {"moreFun", "rateUs"})
    if (auto* o = named(name)) tweens.start(*o, looping(engine::scaleTo(0.9f, 0.9f, {}, 0.5)));
  if (auto* hand = named("hand")) tweens.start(*hand, looping(engine::rotateTo({}, {}, 35, 1.0)));
}

void mainSceneScript::playBtnFun() { start(playSequence()); }

engine::TimedSequence mainSceneScript::playSequence() {
  if (auto* sound = named("playBtnSound")) {
    if (auto* source = sound->get<engine::AudioSource>())
      source->play();
    else
      engine().log().error("mainSceneScript: \"playBtnSound\" has no audio source");
  }
  co_await engine::seconds(0.3);
  engine().loadScene("LoadingScene");
  LoadingScene::SceneNumber = 1;
}

void mainSceneScript::openLink(const char* key) {
  const std::string path = engine().assets().dataDir() + "/" + kLinksFile;
  std::ifstream in(path);
  nlohmann::json links = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  if (!links.is_object() || !links.contains(key) || !links[key].is_string()) {
    engine().log().error(std::string("mainSceneScript: no \"") + key + "\" address in " + path);
    return;
  }
  const std::string url = links[key].get<std::string>();
  if (!engine().links().open(url))
    engine().log().error("mainSceneScript: \"" + url + "\" is not a web address; not opened");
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

}  // namespace salon
