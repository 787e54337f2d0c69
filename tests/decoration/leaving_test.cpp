// Backgrounds, the photo frame and the ways out of the scene.
#include "ads/DravikAds.h"
#include "flow/LoadingScene.h"
#include "scene_fixture.h"

using namespace decoration_testing;

// Adds to the decoration scene a way to stop on the frame where a scene load has been requested
// but not yet carried out. The tests call the controller directly or press its buttons, let time
// run, and then read the pending scene, the log and the objects in the world.
class Leaving : public DecorationScene {
 protected:
  // Frame by frame, so that the state can be read before the load itself happens.
  void untilLoadIsRequested() {
    // Gives up after 60 frames, so a load that is never requested fails the assertion below
    // instead of hanging the test.
    for (int i = 0; i < 60 && e.pendingScene().empty(); ++i) frames(1);
    ASSERT_FALSE(e.pendingScene().empty());
  }
};

TEST_F(Leaving, TheBackgroundButtonCyclesThroughThePicturesInOrder) {
  run(2);
  // A copy, because the controller's own list is replaced and then emptied further down.
  const auto bgs = c->backGrounds;
  ASSERT_GE(bgs.size(), 3u);
  auto& bg = *obj("bg").get<engine::SpriteRenderer>();
  // Two full rounds and one press more: with 3 pictures that is 7 presses, and the last (press 6)
  // shows picture 0 again and leaves the index at 1.
  for (size_t press = 0; press < 2 * bgs.size() + 1; ++press) {
    c->bgChangeFun();
    EXPECT_EQ(bg.sprite, bgs[press % bgs.size()]) << press;
    EXPECT_EQ(c->bgIndex, static_cast<int>((press + 1) % bgs.size()));
  }
  // With a single picture the next index is (0 + 1) % 1 = 0, so it stays in range.
  c->backGrounds = {bgs[2]};
  c->bgIndex = 0;
  for (int press = 0; press < 3; ++press) {
    c->bgChangeFun();
    EXPECT_EQ(bg.sprite, bgs[2]);
    EXPECT_EQ(c->bgIndex, 0);
  }
  c->backGrounds.clear();
  c->bgChangeFun();
  EXPECT_EQ(errors(), 1u);
  EXPECT_NE(errorTexts()[0].find("backGrounds"), std::string::npos);
  EXPECT_EQ(c->bgIndex, 0);
}

TEST_F(Leaving, ThePhotoShrinksTheBackgroundThenShowsTheFrameWithTheShutter) {
  run(2);
  // The scale the button gets when a jewel is chosen, set here directly.
  obj("cameraBtn").transform().setLocalScale({0.55f, 0.55f, 1});
  press("cameraBtn");
  auto& bg = obj("bg");
  auto& shutter = *c->screenShotSound;
  run(0.1);
  EXPECT_FLOAT_EQ(obj("cameraBtn").transform().localScale().x, 0);
  run(0.45);
  EXPECT_FLOAT_EQ(bg.transform().localScale().x, 0.9f);  // smallest at 0.5 s
  EXPECT_FALSE(rendererEnabled("frame"));
  EXPECT_EQ(shutter.playCount(), 0u);
  run(0.05);
  EXPECT_TRUE(rendererEnabled("frame"));
  EXPECT_EQ(shutter.playCount(), 1u);
  run(0.25);
  // 0.85 s after the press, half way back from 0.9 to 1.
  EXPECT_NEAR(bg.transform().localScale().x, 0.95f, 0.01f);
  run(0.3);
  EXPECT_FLOAT_EQ(bg.transform().localScale().x, 1);
  run(3);
  EXPECT_TRUE(rendererEnabled("frame"));  // the frame stays
}

TEST_F(Leaving, HomeKeepsOnlyTheNewestDecoratedObjectInactiveAcrossLoads) {
  run(2);
  c->goToNext_Scene();
  EXPECT_EQ(c->clickingSound->playCount(), 1u);
  run(0.25);
  EXPECT_EQ(e.pendingScene(), "");
  EXPECT_TRUE(obj("zoomed_Object").activeSelf());
  untilLoadIsRequested();
  engine::Object* first = &obj("zoomed_Object");
  EXPECT_EQ(game().zoomedObject.get(), first);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_TRUE(first->survivesLoads());
  EXPECT_EQ(e.pendingScene(), "LoadingScene");
  EXPECT_EQ(salon::LoadingScene::SceneNumber, 0);
  // Turns false once the object is destroyed, so its end can be checked below without touching a
  // dangling pointer.
  engine::Ref<engine::Object> firstRef(first);

  frames(1);  // the title's way (through the loading scene) starts here
  EXPECT_TRUE(firstRef);
  EXPECT_FALSE(firstRef->activeInHierarchy());

  // The next play: a fresh scene with its own hand beside the kept one.
  ASSERT_TRUE(e.loadSceneNow("decorationScene"));
  // The load brought a new controller; the old pointer belongs to the scene before.
  c = salon::decorationSceneScript::instance.get();
  EXPECT_TRUE(firstRef);
  EXPECT_FALSE(firstRef->activeInHierarchy());
  EXPECT_EQ(e.world().countNamed("zoomed_Object"), 2u);
  EXPECT_NE(e.find("zoomed_Object"), firstRef.get());
  run(2);
  // Two presses at once: both runs keep the same object, and the earlier play's goes.
  c->goToNext_Scene();
  c->goToNext_Scene();
  untilLoadIsRequested();
  EXPECT_FALSE(firstRef);
  EXPECT_EQ(e.world().countNamed("zoomed_Object"), 1u);
  ASSERT_TRUE(game().zoomedObject);
  // The kept hand is inactive by now, hence findAny.
  EXPECT_EQ(game().zoomedObject.get(), e.world().findAny("zoomed_Object"));
  EXPECT_FALSE(game().zoomedObject->activeSelf());
}

TEST_F(Leaving, AnotherHandLeavesForNumberFiveAndAsksForTheVideoAd) {
  engine::Object& ads = e.create("ads");
  ads.add<salon::DravikAds>();
  run(2);
  // A value other than 5, so that the change, and its moment, can be seen.
  salon::LoadingScene::SceneNumber = 3;
  log->lines.clear();
  c->goToNext();
  EXPECT_EQ(c->clickingSound->playCount(), 1u);
  run(0.45);
  EXPECT_EQ(e.pendingScene(), "");
  EXPECT_EQ(salon::LoadingScene::SceneNumber, 3);
  untilLoadIsRequested();
  // 2 s of running in plus the 0.5 s delay, give or take a frame.
  EXPECT_NEAR(e.now(), 2.5, 0.02);
  EXPECT_EQ(e.pendingScene(), "LoadingScene");
  EXPECT_EQ(salon::LoadingScene::SceneNumber, 5);
  bool asked = false;
  for (auto& l : log->lines) asked |= l.text.find("Show_Tessu_video_Ad") != std::string::npos ||
                                       l.text.find("Tessu") != std::string::npos;
  EXPECT_TRUE(asked);
}
