/*
 * Grows the bar a little each frame and, once it is full, loads the scene that the static
 * SceneNumber stands for. The leaving scene must set that number beforehand, since it is read here
 * but never chosen. onStart resets the fields of one visit; onFrame then drives the rest, calling
 * requestAd on the way up and goToNextScene at the end.
 */
#include "flow/LoadingScene.h"

#include <cstdio>
#include <string>

#include "ads/DravikAds.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene_query.h"

namespace salon {

const char* LoadingScene::sceneFor(int sceneNumber) {
  switch (sceneNumber) {
    case 0: return "mainScene";
    case 1: return "selectionScene";
    case 2: return "handWashingScene";
    case 3: return "decorationScene";
    case 4: return "lastScene";
    // Leaving the decoration scene by its second button means "another hand".
    case 5: return "selectionScene";
    default: return nullptr;
  }
}

void LoadingScene::onStart() {
  engine::SceneQuery(*this).setCameraAspect(1.5f);
  if (LoadingBar)
    LoadingBar->setFillAmount(0);
  else
    engine().log().error("LoadingScene: LoadingBar is not set");
  if (!percentageText) engine().log().error("LoadingScene: percentageText is not set");
  barFilled = false;
  // Replaces whatever value the field held before, so a fill takes 1 / 0.2 = 5 seconds of frame
  // time.
  LoadingTime = 0.2f;
  interstitialLoaded = false;
}

void LoadingScene::onFrame() {
  if (!LoadingBar) return;
  engine::Image& bar = *LoadingBar;
  // The frame that brings the bar to 1 still takes this branch; the scene is loaded on the next
  // one, after the label has been set for the full bar.
  if (bar.fillAmount() < 1) {
    bar.setFillAmount(bar.fillAmount() + LoadingTime * static_cast<float>(engine().dt()));
    // The new amount is tested, so a long frame that jumps past 80 % still asks.
    if (bar.fillAmount() * 100 >= 80 && !interstitialLoaded) requestAd();
  } else if (!barFilled) {
    // Set before the load is asked for, so further frames in this scene don't ask again.
    barFilled = true;
    goToNextScene();
  }
  if (percentageText) {
    char label[16];
    // Rounds to a whole number without a percent sign: a fill of 0.856 gives "86".
    std::snprintf(label, sizeof label, "%.0f", static_cast<double>(bar.fillAmount() * 100));
    percentageText->text = label;
  }
}

void LoadingScene::requestAd() {
  // For the other destinations interstitialLoaded stays false, so each later frame of the fill
  // comes back here and returns at once.
  if (SceneNumber != 2 && SceneNumber != 3 && SceneNumber != 5) return;
  DravikAds* ads = DravikAds::instance.get();
  if (SceneNumber == 5) {
    engine().log().info(".....................Tessu Interstitial Showed.....................");
    // Set even when there is no ad object, which keeps both the request and the error below to one
    // per visit.
    interstitialLoaded = true;
    if (ads) ads->Show_Tessu_video_Ad();
  } else {
    engine().log().info(".....................Kelno Interstitial Showed.....................");
    interstitialLoaded = true;
    if (ads) ads->Show_Interstatial();
  }
  if (!ads) engine().log().error("LoadingScene: there is no ad object to ask for the ad");
}

void LoadingScene::goToNextScene() {
  engine().log().info(".....................Loading The Desired Scene.....................");
  ++loadNumber;
  if (const char* scene = sceneFor(SceneNumber))
    engine().loadScene(scene);
  else
    engine().log().error("LoadingScene: no scene for SceneNumber " + std::to_string(SceneNumber));
}

void LoadingScene::describe(engine::Describer& d) {
  Component::describe(d);
  d.field("LoadingBar", LoadingBar)
      .field("LoadingTime", LoadingTime)
      .field("barFilled", barFilled)
      .field("percentageText", percentageText)
      .field("interstitialLoaded", interstitialLoaded);
}

void LoadingScene::describeStatics(engine::Describer& d) {
  d.field("SceneNumber", SceneNumber).field("loadNumber", loadNumber);
}

SALON_COMPONENT(LoadingScene);
SALON_STATICS(LoadingScene, &LoadingScene::describeStatics);
// Statics outlive the component, so they need a reset of their own; onStart leaves both alone.
SALON_STATICS_RESET(LoadingScene, [] {
  LoadingScene::SceneNumber = 0;
  LoadingScene::loadNumber = 0;
});

}  // namespace salon
