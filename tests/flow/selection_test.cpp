// The hand selection: the chosen hand, the two-state arrows and the sliding panels.
#include "flow_fixture.h"
#include "platform/collider.h"
#include "platform/render.h"

using namespace flow_test;
using salon::GameManager;
using salon::LoadingScene;
using salon::selectionSceneScript;

namespace {

// Builds the selection scene by hand in an engine on a temporary data folder, so positions and
// button states come from build(), not from the shipped scene file. Time passes only when a test
// steps frames.
class SelectionTest : public FlowTest {
 protected:
  SelectionTest() : e(engine::EngineConfig{data.path()}), logs(e.log()) {}

  // The scene as it opens: the first panel in view, "back" dimmed and disabled.
  selectionSceneScript& build(int panels = 2) {
    addCamera(e);
    addAdObject(e, asked);
    for (const char* name : {"next", "back"}) {
      engine::Object& arrow = e.create(name);
      // The arrows wait at x 9 and -9; the intro brings them in to 3.67 and -3.67.
      arrow.transform().setLocalPosition({name[0] == 'n' ? 9.0f : -9.0f, 0, 0});
      arrow.add<engine::SpriteRenderer>();
      arrow.add<engine::BoxCollider>();
      arrow.add<engine::SpriteButton>();
    }
    arrow("back").get<engine::SpriteRenderer>()->color = engine::Color::white(0.5f);
    arrow("back").get<engine::SpriteButton>()->setEnabled(false);
    e.create("SELECTION");
    e.create("afterDryer_P").add<engine::ParticleSystem>();
    auto& s = e.create("selectionSceneScript").add<selectionSceneScript>();
    // Holds two start positions, so panels must not exceed 2: a third would read past the end.
    const float start[] = {-0.36f, 8.32f};
    for (int i = 0; i < panels; ++i) {
      engine::Object& panel = e.create("panel" + std::to_string(i + 1));
      panel.transform().setLocalPosition({start[i], -0.5f, 0});
      s.myButtons.push_back(&panel);
    }
    s.scrollingSound = &e.create("scroll").add<engine::AudioSource>();
    s.clickSound = &e.create("click").add<engine::AudioSource>();
    return s;
  }
  // Dereferences the lookup unchecked, so build() has to run first.
  engine::Object& arrow(const char* name) { return *e.find(name); }
  float alpha(const char* name) { return arrow(name).get<engine::SpriteRenderer>()->color.a; }
  bool enabled(const char* name) { return arrow(name).get<engine::SpriteButton>()->enabled(); }
  float x(const char* name) { return e.find(name)->transform().position().x; }
  void runFor(double seconds) {
    // Adding 0.5 rounds to the nearest frame; the cast alone would turn a quotient of 29.9999 into
    // 29 frames instead of 30.
    const int frames = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) e.step(kFrame);
  }

  // Must stay declared before e: members are initialised in declaration order, and e's
  // configuration reads data.path(). For the same reason logs and asked follow e.
  testing_support::TempData data;
  engine::Engine e;
  testing_support::LogCapture logs;
  AdRequests asked{e};
};

TEST_F(SelectionTest, IntroShowsTheTopLeftBannerThenBringsInTheArrows) {
  auto& s = build();
  e.step(kFrame);
  // The whole list is compared, so an extra request or another order fails too: the old banners go
  // before the new one is created and loaded.
  EXPECT_EQ(asked.lines, (std::vector<std::string>{"secondary banner: dispose", "primary banner: hide",
                                                  "primary banner: create standard at top-left",
                                                  "primary banner: load, child-directed"}));
  EXPECT_FALSE(s.flag);
  runFor(0.5);
  EXPECT_TRUE(s.flag);
  runFor(1.0);
  EXPECT_NEAR(x("next"), 3.67f, 1e-3);
  EXPECT_NEAR(x("back"), -3.67f, 1e-3);
  EXPECT_NEAR(e.find("SELECTION")->transform().localScale().x, 0.8f, 1e-3);
}

TEST_F(SelectionTest, ArrowsToggleAndSlideThePanels) {
  auto& s = build();
  runFor(2);
  s.nextBtnFun();
  // Checked before another frame runs: the arrows swap state within the call, while the panels
  // need time to slide.
  EXPECT_FALSE(enabled("next"));
  EXPECT_FLOAT_EQ(alpha("next"), 0.5f);
  EXPECT_TRUE(enabled("back"));
  EXPECT_FLOAT_EQ(alpha("back"), 1.0f);
  EXPECT_TRUE(e.find("afterDryer_P")->get<engine::ParticleSystem>()->playing());
  EXPECT_EQ(s.scrollingSound->playCount(), 1u);
  runFor(0.5);
  // The panels travel different distances, 7.96 for the first and 8.68 for the second, so each has
  // its own target rather than a shared offset.
  EXPECT_NEAR(x("panel1"), -8.32f, 1e-3);
  EXPECT_NEAR(x("panel2"), -0.36f, 1e-3);
  EXPECT_NEAR(e.find("panel2")->transform().position().y, -0.5f, 1e-6) << "moves are in x only";

  s.backBtnFun();
  EXPECT_TRUE(enabled("next"));
  EXPECT_FLOAT_EQ(alpha("next"), 1.0f);
  EXPECT_FALSE(enabled("back"));
  EXPECT_FLOAT_EQ(alpha("back"), 0.5f);
  EXPECT_EQ(s.scrollingSound->playCount(), 2u);
  runFor(0.5);
  EXPECT_NEAR(x("panel1"), -0.36f, 1e-3);
  EXPECT_NEAR(x("panel2"), 8.32f, 1e-3);
}

TEST_F(SelectionTest, NextDuringTheIntroSlidesAtOnceWhileTheArrowsKeepMovingIn) {
  auto& s = build();
  runFor(0.6);  // the arrows' tweens have just begun
  s.nextBtnFun();
  runFor(0.5);
  EXPECT_NEAR(x("panel2"), -0.36f, 1e-3);
  // Brings the total to 2.1 seconds; the arrows still arrive, so starting the slide did not cancel
  // their tweens.
  runFor(1.0);
  EXPECT_NEAR(x("next"), 3.67f, 1e-3);
  EXPECT_NEAR(x("back"), -3.67f, 1e-3);
}

TEST_F(SelectionTest, HandButtonStoresTheHandAndLeavesForTheWashingScene) {
  auto& s = build();
  runFor(1);
  GameManager::Instance().handSelection = 2;  // the previous play's hand
  s.selectionBtnsFun(3);
  EXPECT_EQ(GameManager::Instance().handSelection, 3);
  // No frame follows the press, so the scene change is still pending; SceneNumber tells the
  // loading scene where to go next.
  EXPECT_EQ(e.pendingScene(), "LoadingScene");
  EXPECT_EQ(LoadingScene::SceneNumber, 2);
  EXPECT_EQ(s.clickSound->playCount(), 1u);
}

TEST_F(SelectionTest, PanelListShorterThanTwoIsReportedInsteadOfIndexed) {
  for (int panels : {0, 1}) {
    engine::resetStatics();
    testing_support::TempData d;
    engine::Engine eng(engine::EngineConfig{d.path()});
    // Listens to this round's engine, so the count starts from zero for each panel number.
    testing_support::LogCapture lines(eng.log());
    auto& s = eng.create("selectionSceneScript").add<selectionSceneScript>();
    for (int i = 0; i < panels; ++i) s.myButtons.push_back(&eng.create("panel"));
    // No arrows, sounds or camera exist here and no frame is stepped, so the list's size has to be
    // checked before any of them is used.
    s.nextBtnFun();
    s.backBtnFun();
    // Two calls, one line each, with an empty list as with a single panel.
    EXPECT_EQ(lines.count("selectionSceneScript: myButtons needs its two panels"), 2u) << panels;
  }
}

}  // namespace
