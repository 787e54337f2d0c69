// The loading scene: bar, label, one ad request per pass, the load one frame after full.
#include <optional>

#include "flow_fixture.h"
#include "platform/ui.h"

using namespace flow_test;
using salon::LoadingScene;

namespace {

const char* kKelno = ".....................Kelno Interstitial Showed.....................";
const char* kTessu = ".....................Tessu Interstitial Showed.....................";
const char* kLoader = ".....................Loading The Desired Scene.....................";

class LoadingSceneTest : public FlowTest {
 protected:
  LoadingSceneTest() : e(engine::EngineConfig{data.path()}), logs(e.log()) {
    camera = &addCamera(e);
    addAdObject(e, asked);
    engine::Object& canvas = e.create("Canvas");
    canvas.add<engine::Canvas>();
    bar = &e.create("LoadingBar", &canvas).add<engine::Image>();
    label = &e.create("percentageText", &canvas).add<engine::Text>();
    engine::Object& controller = e.create("LoadingScene");
    loading = &controller.add<LoadingScene>();
    loading->LoadingBar = bar;
    loading->percentageText = label;
    // Values a previous pass could have left: the scene start must clear them.
    loading->barFilled = true;
    loading->interstitialLoaded = true;
    loading->LoadingTime = 3;
  }

  // What one pass did, frame by frame.
  struct Pass {
    int fullFrame = -1;       // first frame that ended with the bar at exactly 1
    int loadFrame = -1;       // frame in which the next scene was requested
    int adFrame = -1;         // frame of the first ad request
    std::vector<std::string> adRequests;  // what was asked in that frame
    float fillAtAd = 0;
    std::string labelAtFull;
    std::string scene;        // the scene requested
    bool sawLabel80BeforeAd = false;
  };
  Pass runPass(int frames, double dt = kFrame, std::optional<std::pair<int, double>> longFrame = {}) {
    Pass p;
    for (int f = 0; f < frames; ++f) {
      const size_t before = asked.lines.size();
      e.step(longFrame && longFrame->first == f ? longFrame->second : dt);
      if (p.fullFrame < 0 && bar->fillAmount() == 1.0f) {
        p.fullFrame = f;
        p.labelAtFull = label->text;
      }
      if (p.adFrame < 0 && asked.lines.size() > before) {
        p.adFrame = f;
        p.adRequests.assign(asked.lines.begin() + static_cast<std::ptrdiff_t>(before), asked.lines.end());
        p.fillAtAd = bar->fillAmount();
      }
      if (p.adFrame < 0 && label->text == "80") p.sawLabel80BeforeAd = true;
      if (p.loadFrame < 0 && !e.pendingScene().empty()) {
        p.loadFrame = f;
        p.scene = e.pendingScene();
        break;  // the load would happen at the start of the next frame
      }
    }
    return p;
  }

  testing_support::TempData data;
  engine::Engine e;
  testing_support::LogCapture logs;
  AdRequests asked{e};
  engine::Camera* camera = nullptr;
  engine::Image* bar = nullptr;
  engine::Text* label = nullptr;
  LoadingScene* loading = nullptr;
};

TEST_F(LoadingSceneTest, StartResetsThePassAndFixesTheCamera) {
  bar->setFillAmount(0.7f);
  e.step(kFrame);
  EXPECT_FLOAT_EQ(camera->aspect, 1.5f);
  EXPECT_FLOAT_EQ(loading->LoadingTime, 0.2f);
  EXPECT_FALSE(loading->barFilled);
  EXPECT_FALSE(loading->interstitialLoaded);
  // Filled from 0 in the first frame, not from what the bar held.
  EXPECT_NEAR(bar->fillAmount(), 0.2f * kFrame, 1e-6);
  EXPECT_EQ(label->text, "0");
}

TEST_F(LoadingSceneTest, BarEndsAtExactlyOneAndTheSceneLoadsOneFrameLater) {
  LoadingScene::SceneNumber = 1;
  Pass p = runPass(400);
  ASSERT_GE(p.fullFrame, 0);
  EXPECT_EQ(p.labelAtFull, "100");
  EXPECT_EQ(p.loadFrame, p.fullFrame + 1);
  EXPECT_EQ(p.scene, "selectionScene");
  // About five seconds at 0.2 per second.
  EXPECT_NEAR((p.fullFrame + 1) * kFrame, 5.0, 2 * kFrame);
  EXPECT_EQ(logs.count(kLoader), 1u);
  EXPECT_EQ(LoadingScene::loadNumber, 1);
  EXPECT_EQ(label->text, "100");
  // The pass loads once however long the old scene lingers.
  for (int f = 0; f < 5; ++f) {
    e.step(kFrame);
    if (!e.pendingScene().empty()) FAIL() << "the loader ran again";
  }
  EXPECT_EQ(logs.count(kLoader), 1u);
  EXPECT_EQ(LoadingScene::loadNumber, 1);
}

struct Route {
  int number;
  const char* scene;  // null: nothing is loaded
  std::vector<std::string> ads;  // the ads asked to go on screen
  const char* adLine;
};

TEST_F(LoadingSceneTest, EachNumberLoadsItsSceneAndAsksForItsAdOnce) {
  const std::vector<Route> routes{
      {0, "mainScene", {}, nullptr},
      {1, "selectionScene", {}, nullptr},
      {2, "handWashingScene", {"primary interstitial"}, kKelno},
      {3, "decorationScene", {"primary interstitial"}, kKelno},
      {4, "lastScene", {}, nullptr},
      {5, "selectionScene", {"video placement"}, kTessu},
  };
  for (const Route& r : routes) {
    SCOPED_TRACE("SceneNumber " + std::to_string(r.number));
    // A fresh pass each time: a new controller on a new bar.
    engine::resetStatics();
    testing_support::TempData d;
    engine::Engine eng(engine::EngineConfig{d.path()});
    testing_support::LogCapture lines(eng.log());
    AdRequests asked(eng);
    addAdObject(eng, asked);
    addCamera(eng);
    auto& img = eng.create("bar").add<engine::Image>();
    auto& txt = eng.create("label").add<engine::Text>();
    auto& ls = eng.create("LoadingScene").add<LoadingScene>();
    ls.LoadingBar = &img;
    ls.percentageText = &txt;
    LoadingScene::SceneNumber = r.number;
    std::string requested;
    for (int f = 0; f < 400 && requested.empty(); ++f) {
      eng.step(kFrame);
      requested = eng.pendingScene();
    }
    EXPECT_EQ(requested, r.scene);
    EXPECT_EQ(asked.shows(), r.ads);
    EXPECT_EQ(lines.count(kKelno) + lines.count(kTessu), r.adLine ? 1u : 0u);
    if (r.adLine) { EXPECT_EQ(lines.count(r.adLine), 1u); }
    EXPECT_EQ(ls.interstitialLoaded, r.adLine != nullptr);
  }
}

TEST_F(LoadingSceneTest, AdIsAskedAtEightyPercentAfterTheLabelAlreadyReadsEighty) {
  LoadingScene::SceneNumber = 2;
  Pass p = runPass(400);
  ASSERT_GE(p.adFrame, 0);
  EXPECT_GE(p.fillAtAd * 100, 80.0f);
  EXPECT_LT(p.fillAtAd * 100 - 0.2f * kFrame * 100, 80.0f) << "asked later than the first frame at 80 %";
  EXPECT_TRUE(p.sawLabel80BeforeAd);
  // The line comes before the request reaches the ad manager, and both once per pass.
  EXPECT_EQ(p.adRequests, std::vector<std::string>{"primary interstitial: show"});
  EXPECT_EQ(asked.shows(), std::vector<std::string>{"primary interstitial"});
  EXPECT_EQ(logs.count(kKelno), 1u);
  EXPECT_EQ(p.scene, "handWashingScene");
}

TEST_F(LoadingSceneTest, LongFrameFromBelowEightyToFullStillAsksForTheAd) {
  LoadingScene::SceneNumber = 3;
  // Two seconds of ordinary frames (40 %), then a pause of five seconds in one frame.
  Pass p = runPass(400, kFrame, std::make_pair(120, 5.0));
  EXPECT_EQ(p.adFrame, 120);
  EXPECT_EQ(p.fullFrame, 120);
  EXPECT_FLOAT_EQ(p.fillAtAd, 1.0f);
  EXPECT_EQ(p.labelAtFull, "100");
  EXPECT_EQ(p.loadFrame, 121);
  EXPECT_EQ(p.adRequests, std::vector<std::string>{"primary interstitial: show"});
  EXPECT_EQ(asked.shows(), std::vector<std::string>{"primary interstitial"});
}

TEST_F(LoadingSceneTest, WithoutAnAdObjectThePassStillLoads) {
  e.destroy(salon::DravikAds::instance->object());
  ASSERT_FALSE(salon::DravikAds::instance);
  LoadingScene::SceneNumber = 2;
  Pass p = runPass(400);
  EXPECT_EQ(p.scene, "handWashingScene");
  EXPECT_EQ(logs.count(kKelno), 1u);
  EXPECT_EQ(logs.count("LoadingScene: there is no ad object to ask for the ad"), 1u);
}

TEST_F(LoadingSceneTest, NumberWithoutASceneLoadsNothingAndSaysSo) {
  for (int number : {6, -1}) {
    engine::resetStatics();
    testing_support::TempData d;
    engine::Engine eng(engine::EngineConfig{d.path()});
    testing_support::LogCapture lines(eng.log());
    auto& img = eng.create("bar").add<engine::Image>();
    auto& ls = eng.create("LoadingScene").add<LoadingScene>();
    ls.LoadingBar = &img;
    LoadingScene::SceneNumber = number;
    for (int f = 0; f < 320; ++f) eng.step(kFrame);
    EXPECT_TRUE(eng.pendingScene().empty());
    EXPECT_EQ(lines.count(kLoader), 1u);
    EXPECT_EQ(lines.count("LoadingScene: no scene for SceneNumber " + std::to_string(number)), 1u);
    EXPECT_EQ(lines.count(kKelno) + lines.count(kTessu), 0u);
  }
}

}  // namespace
