// The next button's row of panels, the return to the hand view, and the final mode.
#include "scene_fixture.h"

using namespace decoration_testing;

namespace {

// The index in this list is the stage number: pressing next in stage s closes kPanels[s] and opens
// kPanels[s + 1]. The tests index it by stage, so the order must match the row.
const char* const kPanels[] = {"colorsPanel",          "Animal_Masks_Panel",   "Pattern_Masks_Panel",
                               "Expressions_Masks_Panel", "Stickers_Masks_Panel", "Diamonds_Masks_Panel",
                               "tatoos_Masks_Panel"};

}  // namespace

// Drives the real scene by taps alone. A test picks a nail, steps through the panels with next()
// or leaves early by handBtn, then compares the controller's fields, the log lines and the
// objects' state.
class Panels : public DecorationScene {
 protected:
  // One test also calls this by hand between its cases, because the base SetUp resets the statics,
  // reloads the scene and starts a new log.
  void SetUp() override {
    DecorationScene::SetUp();
    // Lets the scene's opening play out first; its buttons start at scale 0.
    run(2);
  }
  // An open panel rests at local y -275 and a closed one at -400.
  float panelY(const char* name) { return obj(name).transform().localPosition().y; }
  // Zoom onto nail n and open the colour panel.
  void chooseNail(int n) {
    // Nails are numbered from 1 in object names, while the controller's lists are indexed from 0.
    press("nail_" + std::to_string(n));
    // The waits let the zoom and then the panel settle, since a press made during a change may be
    // ignored.
    run(1.1);
    press("thickBtnBtn");
    run(1.1);
  }
  // The default wait outlasts an ordinary stage change, whose last visible effect, the shower,
  // comes about 1.8 s after the press.
  void next(double wait = 2.0) {
    press("nextBtn");
    run(wait);
  }
};

TEST_F(Panels, AFullRowLogsEveryStageAndFinishesTheNail) {
  chooseNail(1);
  EXPECT_FLOAT_EQ(panelY("colorsPanel"), -275);
  press("color_3");
  EXPECT_TRUE(c->isDone);
  // Stage 0 is the colour panel, whose choice was made above, so the switch has no case for it.
  for (int stage = 0; stage <= 6; ++stage) {
    switch (stage) {
      case 1: press("animalBtn_2"); break;
      case 2: press("patternBtn_4"); break;
      case 3: press("expressionBtn_1"); break;
      case 4: press("stickerBtn_5"); break;
      case 5: press("diamondBtn_3"); break;
      case 6: press("tattooBtn_6"); break;
    }
    next();
    // Stage 6 is the last, so there is no kPanels[7] to look at.
    if (stage < 6) {
      EXPECT_FLOAT_EQ(panelY(kPanels[stage]), -400) << stage;
      EXPECT_FLOAT_EQ(panelY(kPanels[stage + 1]), -275) << stage;
    }
  }
  EXPECT_EQ(linesStartingWith("Iteration_Number: "),
            (std::vector<std::string>{"Iteration_Number: 0", "Iteration_Number: 1", "Iteration_Number: 2",
                                      "Iteration_Number: 3", "Iteration_Number: 4", "Iteration_Number: 5",
                                      "Iteration_Number: 6"}));
  // The count is logged before it is raised: the line says 0 while the field already holds 1.
  EXPECT_EQ(linesStartingWith("COUNT = "), (std::vector<std::string>{"COUNT = 0"}));
  EXPECT_EQ(c->count, 1);
  // Back at 0, so the next nail starts again from the colour panel.
  EXPECT_EQ(c->iterationNumber, 0);
  EXPECT_FLOAT_EQ(panelY("tatoos_Masks_Panel"), -400);
  // Each panel's last choice is final: it carries its kind's tag and lost its collider.
  const std::pair<const char*, const char*> finals[] = {
      {"animal_2", "animalMask"},   {"pattern_4", "patternMask"}, {"expression_1", "expressionMask"},
      {"sticker_5", "stickerMask"}, {"diamond_3", "diamondMask"}, {"tattoo_6", "tatoosMask"}};
  for (auto [item, tag] : finals) {
    EXPECT_EQ(obj(item).tag(), tag) << item;
    EXPECT_TRUE(rendererEnabled(item)) << item;
    EXPECT_FALSE(colliderEnabled(obj(item))) << item;
  }
  // Back in the hand view with the other nails on offer.
  EXPECT_NEAR(obj("zoomed_Object").transform().position().x, -1, 1e-4);
  EXPECT_NEAR(obj("zoomed_Object").transform().localScale().x, 1, 1e-5);
  EXPECT_FLOAT_EQ(obj("nextBtn").transform().localScale().x, 0);
  EXPECT_FALSE(buttonEnabled("handBtn"));
  EXPECT_FALSE(buttonEnabled("thickBtnBtn"));
  EXPECT_TRUE(colliderEnabled(obj("nail_2")));
  EXPECT_EQ(errors(), 0u);
}

TEST_F(Panels, StageTimingAndOnlyTheTattooPanelClosesElastically) {
  chooseNail(2);
  auto& callout6 = *c->decorationSceneCallouts[6];
  auto* shower = obj("afterShower_P").get<engine::ParticleSystem>();
  // Play counts are compared with a value taken beforehand, because the effect may have played
  // earlier.
  const uint64_t showersBefore = shower->playCount();
  press("nextBtn");  // stage 0
  // The panel travels 125 units, from -275 to -400, so halfway is -275 - 62.5 = -337.5. The
  // tolerance of 5 is a little over one frame's travel at 1/60 s.
  run(0.25);
  // Linear: halfway in 0.25 s (within a frame).
  EXPECT_NEAR(panelY("colorsPanel"), -337.5f, 5);
  EXPECT_EQ(c->iterationNumber, 0);
  // 0.25 + 0.73 stops just short of one second after the press, and the two frames that follow
  // cross it. The callout and the new stage number must both arrive in that gap.
  run(0.73);
  EXPECT_EQ(callout6.playCount(), 0u);
  frames(2);
  EXPECT_EQ(callout6.playCount(), 1u);
  EXPECT_EQ(c->iterationNumber, 1);
  // The same bracket again: no shower after 0.75 s more, one shower three frames later.
  run(0.75);
  EXPECT_EQ(shower->playCount(), showersBefore);
  frames(3);
  EXPECT_EQ(shower->playCount(), showersBefore + 1);
  // Stages 1 to 5 leave the tattoo panel open.
  for (int s = 1; s <= 5; ++s) next();
  press("nextBtn");  // stage 6
  // A linear move would be near -337.5 by now, so a panel still above -300 shows the different
  // easing.
  run(0.25);
  // Elastic-in lags behind a linear move early on.
  EXPECT_GT(panelY("tatoos_Masks_Panel"), -300);
  run(0.3);
  EXPECT_FLOAT_EQ(panelY("tatoos_Masks_Panel"), -400);
  // The last stage holds iterationNumber at -1 while the view goes back, and sets it to 0 for the
  // next nail later, within about 1.2 s of the press.
  EXPECT_EQ(c->iterationNumber, -1);
  run(0.6);
  EXPECT_EQ(c->iterationNumber, 0);
}

TEST_F(Panels, StageZeroMakesNothingFinalAndAnUnusedPanelMakesNothingFinal) {
  chooseNail(1);
  press("color_1");
  next();  // stage 0 clears the colour's pending choice
  // A flag left over from the colour could be taken for a pending animal in stage 1.
  EXPECT_FALSE(c->isDone);
  next();  // stage 1 without an animal
  // A final item would carry its kind's tag, so an untouched tag on each animal shows that none
  // was made final.
  for (auto& animal : c->animalMasks) EXPECT_EQ(animal->tag(), "Untagged") << animal->name();
  EXPECT_FLOAT_EQ(panelY("Animal_Masks_Panel"), -400);
  EXPECT_FLOAT_EQ(panelY("Pattern_Masks_Panel"), -275);
}

TEST_F(Panels, TheExpressionStageSwitchesOffTaggedExpressionsBeforeMakingTheChoiceFinal) {
  chooseNail(1);
  // Three presses pass stages 0, 1 and 2 and leave kPanels[3] open.
  next();
  next();
  next();  // in the expression panel
  press("expressionBtn_2");
  // A second choice replaces the pending number but does not hide the first face: both are still
  // drawn at the end.
  press("expressionBtn_5");
  EXPECT_TRUE(colliderEnabled(obj("expression_5")));
  EXPECT_EQ(c->currentMaskNumber, 5);
  next();
  EXPECT_EQ(c->currentMaskNumber, 0);
  // Both faces lose their colliders, not just the last one chosen, so neither can be picked up
  // after the stage.
  EXPECT_FALSE(colliderEnabled(obj("expression_2")));
  EXPECT_FALSE(colliderEnabled(obj("expression_5")));
  EXPECT_TRUE(rendererEnabled("expression_2"));
  EXPECT_TRUE(rendererEnabled("expression_5"));
}

TEST_F(Panels, APressWhileTheStageOrTheViewChangesIsIgnored) {
  // One row is two presses with a gap. The expected values are those of the first press alone, so
  // a second press that got through would show up as an extra log line, a further stage or another
  // count.
  struct Case {
    const char* what;
    int stagesBefore;  // full stages run before the first press
    const char* first;
    double gap;  // seconds from the first press to the second, inside the change
    const char* second;
    std::vector<std::string> stageLines;
    bool counted;     // a nail was finished
    int openPanel;    // index into kPanels of the panel open at the end, -1 for none
    int stageAfter;   // iterationNumber at the end
  };
  // In the second row, for example, three full stages log 0 to 2 and the first press logs 3. The
  // second press, 0.8 s later, falls before the one-second stage switch and must add nothing,
  // which leaves panel 4 open in stage 4.
  const Case cases[] = {
      {"next twice in the colour stage", 0, "nextBtn", 0.3, "nextBtn", {"Iteration_Number: 0"}, false, 1, 1},
      {"next twice in a later stage", 3, "nextBtn", 0.8, "nextBtn",
       {"Iteration_Number: 0", "Iteration_Number: 1", "Iteration_Number: 2", "Iteration_Number: 3"}, false, 4, 4},
      {"hand inside the colour stage's first wait", 0, "nextBtn", 0.3, "handBtn", {"Iteration_Number: 0"}, false, 1,
       1},
      {"hand inside a later stage's first wait", 2, "nextBtn", 0.5, "handBtn",
       {"Iteration_Number: 0", "Iteration_Number: 1", "Iteration_Number: 2"}, false, 3, 3},
      {"next while the hand view comes back", 0, "handBtn", 0.05, "nextBtn", {}, true, -1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The test framework sets the fixture up once per test, so each row reloads the scene itself
    // to start with zero counts and an empty log.
    SetUp();
    chooseNail(1);
    for (int s = 0; s < k.stagesBefore; ++s) next();
    press(k.first);
    run(k.gap);
    press(k.second);
    run(2);
    EXPECT_EQ(linesStartingWith("Iteration_Number: "), k.stageLines);
    EXPECT_EQ(linesStartingWith("COUNT = ").size(), k.counted ? 1u : 0u);
    EXPECT_EQ(c->count, k.counted ? 1 : 0);
    EXPECT_EQ(c->iterationNumber, k.stageAfter);
    // With openPanel at -1 no index matches, so all seven panels must be closed.
    for (int p = 0; p < 7; ++p) EXPECT_FLOAT_EQ(panelY(kPanels[p]), p == k.openPanel ? -275 : -400) << kPanels[p];
    EXPECT_FALSE(colliderEnabled(obj("brush_red")));
    // Once the change is done the buttons answer again.
    EXPECT_TRUE(buttonEnabled("nextBtn"));
    // After a finished nail the hand view is already showing, so handBtn stays off.
    EXPECT_EQ(buttonEnabled("handBtn"), !k.counted);
  }
}

TEST_F(Panels, ReturningRightAfterTheZoomCountsTheNailAndLeavesItsColourLayer) {
  press("nail_4");
  run(0.2);
  // Keeps the sprite from before the return, to show that a nail with nothing pending leaves its
  // layer alone.
  const engine::Sprite layerBefore = c->coloredNails[3]->get<engine::SpriteMask>()->sprite;
  press("handBtn");
  // No time is run after the press: the count goes up at once, before the view has moved back.
  EXPECT_EQ(linesStartingWith("COUNT = "), (std::vector<std::string>{"COUNT = 0"}));
  EXPECT_EQ(c->count, 1);
  EXPECT_EQ(c->coloredNails[3]->get<engine::SpriteMask>()->sprite, layerBefore);
  // The number in this name is not the nail's: the nail here is 4.
  auto* spirit = obj("afterSpirit_P (5)").get<engine::ParticleSystem>();
  const uint64_t spiritsBefore = spirit->playCount();
  run(1.2);
  EXPECT_EQ(spirit->playCount(), spiritsBefore + 1);
  EXPECT_NEAR(obj("zoomed_Object").transform().position().y, 0.23f, 1e-4);
  EXPECT_NEAR(obj("brush_red").transform().localPosition().x, 4.32f, 1e-5);
  EXPECT_NEAR(obj("brush_red").transform().localPosition().y, 0.62f, 1e-5);
  EXPECT_FALSE(colliderEnabled(obj("brush_red")));  // parked and hidden: it takes no press
  EXPECT_FALSE(game().paintingFlag);
  for (const char* p : kPanels) EXPECT_FLOAT_EQ(panelY(p), -400) << p;
}

TEST_F(Panels, ReturningWithAPendingItemMakesTheLastColourFinalOnTheWholeNail) {
  chooseNail(2);
  press("color_6");
  // Leaving the colour stage clears the pending flag but keeps the chosen colour number, which the
  // return uses below.
  next();
  press("animalBtn_1");
  ASSERT_TRUE(c->isDone);
  press("handBtn");
  // Both numbers count from 1 and both lists from 0: nail 2 is entry 1 and colour 6 is entry 5.
  EXPECT_EQ(c->coloredNails[1]->get<engine::SpriteMask>()->sprite, c->nailsCollection[5]);
  // What shows: the layer's picture covers the whole nail in that colour.
  for (int n = 1; n <= 5; ++n) {
    auto* polish = c->coloredNails[n - 1]->get<engine::SpriteRenderer>();
    ASSERT_TRUE(polish) << n;
    EXPECT_TRUE(polish->enabled()) << n;
    EXPECT_EQ(polish->sprite, n == 2 ? c->nailsCollection[5] : engine::Sprite{}) << n;
  }
  // Unlike next, the hand button does not make the pending item final.
  EXPECT_EQ(obj("animal_1").tag(), "Untagged");  // the item keeps no tag
  EXPECT_FALSE(c->isDone);
  EXPECT_EQ(c->iterationNumber, 0);
}

TEST_F(Panels, ReturningWithAPendingItemAndNoColourEverChosenSkipsOnlyTheColour) {
  // 0 means that no colour was ever chosen. As colour k is entry k - 1, there is no entry for 0,
  // so the return has to skip the colour step.
  ASSERT_EQ(game().nailSelectedColor, 0);
  chooseNail(3);
  next();
  press("animalBtn_4");
  const engine::Sprite layerBefore = c->coloredNails[2]->get<engine::SpriteMask>()->sprite;
  press("handBtn");
  EXPECT_EQ(c->coloredNails[2]->get<engine::SpriteMask>()->sprite, layerBefore);
  ASSERT_TRUE(c->coloredNails[2]->get<engine::SpriteRenderer>());
  EXPECT_TRUE(c->coloredNails[2]->get<engine::SpriteRenderer>()->sprite.empty());
  EXPECT_EQ(errors(), 0u);
  EXPECT_FALSE(c->isDone);
  EXPECT_EQ(c->count, 1);
  EXPECT_FALSE(game().paintingFlag);
  EXPECT_EQ(obj("animal_4").tag(), "Untagged");
  // The rest of the return must still run to its end, after which the other nails take presses
  // again.
  run(1.2);
  EXPECT_TRUE(colliderEnabled(obj("nail_1")));
}

TEST_F(Panels, FiveNailsInAnyMixOpenTheFinalMode) {
  // Two full rows and three early returns, one of them from a panel.
  chooseNail(5);
  for (int s = 0; s <= 6; ++s) next();
  press("nail_1");
  run(1.2);
  press("handBtn");
  run(1.2);
  chooseNail(3);
  next();
  next();
  press("handBtn");
  run(1.2);
  chooseNail(2);
  // The last wait is cut to one second to show that the fourth nail is already counted by then.
  for (int s = 0; s <= 6; ++s) next(s == 6 ? 1.0 : 2.0);
  EXPECT_EQ(c->count, 4);
  run(1.2);
  EXPECT_FLOAT_EQ(obj("homeBtn").transform().localScale().x, 0);  // not yet
  press("nail_4");
  run(0.3);
  auto& awesome = *c->awesomeSound;
  press("handBtn");
  // The final mode must open between 1.05 and 1.15 s after the early return, give or take the
  // press's own frames.
  run(1.05);
  EXPECT_EQ(awesome.playCount(), 0u);
  run(0.1);
  EXPECT_EQ(awesome.playCount(), 1u);
  EXPECT_EQ(c->count, 5);
  run(1.1);
  for (const char* gone : {"bgBtn", "thickBtnBtn", "handBtn", "zoomInBtn", "zoomDownBtn"})
    EXPECT_FLOAT_EQ(obj(gone).transform().localScale().x, 0) << gone;
  EXPECT_FALSE(buttonEnabled("zoomInBtn"));
  EXPECT_FALSE(buttonEnabled("zoomDownBtn"));
  EXPECT_FLOAT_EQ(obj("homeBtn").transform().localScale().x, 1);
  EXPECT_FLOAT_EQ(obj("anotherHandBtn").transform().localScale().x, 1);
  // The camera button's full size is 0.55, not 1.
  EXPECT_FLOAT_EQ(obj("cameraBtn").transform().localScale().x, 0.55f);
  // The nail buttons are gone from the world, not merely hidden.
  for (int k = 1; k <= 5; ++k) EXPECT_FALSE(e.world().findAny("nail_" + std::to_string(k))) << k;
}

TEST_F(Panels, TheFifthNailsLastStageOpensTheFinalModeAfterOnePointNineSeconds) {
  // Four early returns are the quickest way to a count of 4.
  for (int n = 1; n <= 4; ++n) {
    press("nail_" + std::to_string(n));
    run(0.2);
    press("handBtn");
    run(1.2);
  }
  chooseNail(5);
  for (int s = 0; s <= 5; ++s) next();
  auto* shower = obj("afterShower_P").get<engine::ParticleSystem>();
  const uint64_t before = shower->playCount();
  press("nextBtn");
  // Finishing by the last stage opens the final mode about 0.8 s later than returning by the hand
  // button does.
  run(1.85);
  EXPECT_EQ(c->awesomeSound->playCount(), 0u);
  run(0.1);
  EXPECT_EQ(c->awesomeSound->playCount(), 1u);
  EXPECT_EQ(shower->playCount(), before + 2);  // once for the stage, once for the final mode
}
