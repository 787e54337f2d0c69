// Backgrounds, the photo frame and the two ways out of the scene.
#include "ads/DravikAds.h"
#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "flow/LoadingScene.h"
#include "platform/scene_query.h"

namespace salon {

using engine::EaseCurve;

void decorationSceneScript::bgChangeFun() {
  const engine::SceneQuery scene(*this);
  play(clickingSound);
  // The list is asked by numbers that start at 1 while bgIndex starts at 0, hence the added one.
  if (const engine::Sprite* picture = scene.entry(backGrounds, bgIndex + 1, "backGrounds"))
    if (auto* r = scene.part<engine::SpriteRenderer>("bg")) r->sprite = *picture;
  ++bgIndex;
  // Past the last picture the round starts again: with three pictures an index of 2 becomes 3 and
  // then 0. An empty list ends at 0 too.
  if (bgIndex >= static_cast<int>(backGrounds.size())) bgIndex = 0;
}

void decorationSceneScript::screenShotBtnFun() { start(photoFrame()); }

engine::TimedSequence decorationSceneScript::photoFrame() {
  scaleTo("cameraBtn", 0, 0.1, EaseCurve::easeInOutElastic);
  scaleTo("bg", 0.9f, 0.5, EaseCurve::linear);
  // Outlasts the 0.5 second shrink, so the frame appears on a background that already rests at
  // 0.9.
  co_await engine::seconds(0.6);
  play(screenShotSound);
  engine::SceneQuery(*this).setRenderer("frame", true);
  scaleTo("bg", 1, 0.5, EaseCurve::linear);
  // As long as the growth back to full size, which the photo request therefore follows.
  co_await engine::seconds(0.5);
  engine().photos().request();  // the framed hand, kept by the front end that draws it
}

void decorationSceneScript::goToNext_Scene() { start(leaveForTitle()); }

// Hands the decorated object over to GameManager before asking for the load; without one, the
// scene is still left.
engine::TimedSequence decorationSceneScript::leaveForTitle() {
  play(clickingSound);
  co_await engine::seconds(0.3);
  GameManager& game = GameManager::Instance();
  if (engine::Object* kept = zoomedObject.get()) {
    // Only the newest decorated object is kept: the one from an earlier play goes.
    if (engine::Object* earlier = game.zoomedObject.get(); earlier && earlier != kept) engine().destroy(*earlier);
    game.zoomedObject = kept;
    kept->setActive(false);
    // Has to be marked before the load, which would otherwise destroy it with its scene.
    engine().keepAcrossLoads(*kept);
  } else {
    engine().log().error("decorationSceneScript: zoomedObject is not set; nothing is kept");
  }
  engine().loadScene("LoadingScene");
  LoadingScene::SceneNumber = 0;
}

void decorationSceneScript::goToNext() { start(leaveForHandSelection()); }

engine::TimedSequence decorationSceneScript::leaveForHandSelection() {
  play(clickingSound);
  co_await engine::seconds(0.5);
  engine().loadScene("LoadingScene");
  LoadingScene::SceneNumber = 5;
  // The scene change is already requested here, so a missing facade costs only the ad.
  if (DravikAds* ads = DravikAds::instance.get())
    ads->Show_Tessu_video_Ad();
  else
    engine().log().error("decorationSceneScript: no ad facade for the video ad");
}

}  // namespace salon
