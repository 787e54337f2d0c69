// The washing scene's controller on the real scene file: arrival, the tool buttons'
// timelines, the cutter, the switch between the halves and leaving.
#include <array>

#include "platform/reflect.h"
#include "washing_fixture.h"

using namespace engine;
using namespace washing_test;
using salon::Drag;
using salon::washingHandScript;

namespace {

// Indexed by the hand number minus one, so hand 1 is entry 0 and hand 4 is entry 3. Entry 0 is
// also what the tests expect for a number outside 1 to 4.
const std::array<const char*, 4> kHands{"hands/hand_light", "hands/hand_medium_light", "hands/hand_medium_dark",
                                        "hands/hand_dark"};

// A test loads the scene with arrive(), presses objects by name and measures game time from the
// press. The helpers look an object up anew on every call, so they read its state and place at
// that moment, even for a tool that is sliding.
class Scene : public WashingWorld {
 protected:
  // Loads the scene file as the loading scene would, with `hand` chosen.
  void arrive(int hand) {
    // The number has to be set before the load, because the hand pictures are checked right after
    // arrive() with no frame in between.
    gm().handSelection = hand;
    ASSERT_TRUE(e.loadSceneNow("handWashingScene"));
    controller = washingHandScript::instance.get();
    ASSERT_NE(controller, nullptr);
  }
  // Also used for objects that are switched off, such as washingHandScene before the switch, so a
  // test can check activeSelf() on either half.
  Object& named(const std::string& name) {
    Object* o = e.world().findAny(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  glm::vec2 centre(const std::string& name) { return glm::vec2(named(name).transform().position()); }
  // Down in one frame, up in the next, on the object's centre; returns the down frame's time.
  double click(const std::string& name) {
    // The time is read between press and release because the release takes a frame of its own;
    // read later, every wait counted from the press would end a frame late.
    down(centre(name));
    const double at = e.now();
    up();
    return at;
  }
  // Runs frames until `seconds` have passed since game time `from`.
  void until(double from, double seconds) {
    while (e.now() < from + seconds - 1e-6) step();
  }
  float alpha(const std::string& name) { return named(name).get<SpriteRenderer>()->alpha(); }
  bool button(const std::string& name) { return named(name).get<SpriteButton>()->enabled(); }
  bool picture(const std::string& name) { return named(name).get<SpriteRenderer>()->enabled(); }
  glm::vec2 at(const std::string& name) { return centre(name); }

  washingHandScript* controller = nullptr;
};

TEST_F(Scene, ArrivalClearsTheCountersAndShowsTheChosenHandInBothHalves) {
  for (int hand = 1; hand <= 4; ++hand) {
    SCOPED_TRACE(hand);
    // All three start at values other than those expected below, so the zeros and the false can
    // only come from arrival, on each of the four loads.
    gm().polishSpotCounter = 12;
    gm().selectedTool = 5;
    gm().dryerFlag = true;
    arrive(hand);
    EXPECT_EQ(gm().polishSpotCounter, 0);
    EXPECT_EQ(gm().selectedTool, 0);
    EXPECT_FALSE(gm().dryerFlag);
    EXPECT_EQ(named("cleaningHand").get<SpriteRenderer>()->sprite.name, kHands[hand - 1]);
    EXPECT_EQ(named("washingHand").get<SpriteRenderer>()->sprite.name, kHands[hand - 1]);
    EXPECT_EQ(controller->cutCount(), 0);
  }
  EXPECT_EQ(errors(), 0u);
}

TEST_F(Scene, AHandSelectionThatIsNoHandFallsBackToTheFirstWithAnErrorLine) {
  for (int hand : {0, 5, -3}) {
    SCOPED_TRACE(hand);
    log.lines.clear();
    arrive(hand);
    EXPECT_EQ(named("cleaningHand").get<SpriteRenderer>()->sprite.name, kHands[0]);
    EXPECT_EQ(named("washingHand").get<SpriteRenderer>()->sprite.name, kHands[0]);
    EXPECT_EQ(logged("washingHandScript.handsSelection_Washing: handSelection " + std::to_string(hand) +
                     " is not a hand (1 to 4); using hand 1"),
              1u);
    EXPECT_TRUE(loggedContaining("washingHandScript.handsSelection_Cleaning: handSelection " + std::to_string(hand)));
  }
}

TEST_F(Scene, EmptyHandListsAreReportedAndLeaveThePicturesAlone) {
  arrive(2);
  log.lines.clear();
  const Sprite before = named("cleaningHand").get<SpriteRenderer>()->sprite;
  Object& other = e.create("second controller");
  // Being inactive puts off the component's start-up until setActive(true). By then its target
  // picture is filled in but its sprite lists are still empty, which is the case under test.
  other.setActive(false);
  auto& c = other.add<washingHandScript>();
  c.cleaningHand = &named("cleaningHand");
  other.setActive(true);  // created now, with no pictures in its lists
  EXPECT_TRUE(loggedContaining("no hand sprites to choose from"));
  EXPECT_EQ(named("cleaningHand").get<SpriteRenderer>()->sprite, before);
  EXPECT_EQ(washingHandScript::instance.get(), &c);
}

TEST_F(Scene, TheCameraIsSetAtTheStartAndTheBannerHiddenHalfASecondLater) {
  Object& ads = e.create("AdObject");
  // The ads object is made before the scene load, so it has to be kept across it to receive the
  // banner call later.
  e.keepAcrossLoads(ads);
  salon::DravikAds::instance = &ads.add<salon::DravikAds>();  // no ad manager: each call says so
  arrive(1);
  // Written after arrival, so finding 1.5 one frame later shows that the first frame sets the
  // camera, not just the load.
  e.mainCamera()->aspect = 1.2f;
  step();
  const double started = e.now();
  EXPECT_FLOAT_EQ(e.mainCamera()->aspect, 1.5f);
  auto hidden = [&] { return loggedContaining("Hide_Banner"); };
  while (e.now() < started + 0.5 - 1.5 * kFrame) step();
  EXPECT_FALSE(hidden());
  // The loop ends 0.5 to 1.5 frames short of the half second, so two more frames land 0.5 to 1.5
  // frames past it, clear of rounding on either side.
  step(2);
  EXPECT_TRUE(hidden());
}

TEST_F(Scene, TheRemoverSoaksThePadInTwentyStepsAndLetsItBeDraggedFromAboutThreePointSeven) {
  arrive(1);
  step();
  const double pressed = click("nailSpirit");
  EXPECT_EQ(gm().selectedTool, 1);
  EXPECT_FALSE(button("nailSpirit"));
  EXPECT_FALSE(picture("nailSpirit"));
  std::vector<float> soak;
  // Alpha is never -1, so the first value is recorded too, even when it is 0. After that only
  // changes are added: 0 and then 19 rises averaging 0.05, which end at 0.95.
  float last = -1;
  while (e.now() < pressed + 3.0) {
    step();
    if (alpha("spirit_cotton") != last) soak.push_back(last = alpha("spirit_cotton"));
  }
  ASSERT_EQ(soak.size(), 20u) << "alpha 0 is written first, then 19 rises";
  EXPECT_EQ(soak.front(), 0.0f);
  EXPECT_NEAR(soak.back(), 0.95f, 1e-5);
  EXPECT_FALSE(picture("cotton"));
  until(pressed, 3.7 - 2 * kFrame);
  // What keeps the pad from being dragged early is that it has no Drag component yet; the sequence
  // adds one at 3.7 s.
  EXPECT_EQ(named("spirit_cotton").get<Drag>(), nullptr);
  until(pressed, 3.7 + kFrame);
  EXPECT_NE(named("spirit_cotton").get<Drag>(), nullptr);
  EXPECT_FALSE(picture("nailSpirit"));
  until(pressed, 4.3 + kFrame);
  EXPECT_TRUE(picture("nailSpirit"));
  EXPECT_FALSE(button("nailSpirit"));
  EXPECT_NEAR(alpha("spirit_cotton"), 0.95f, 1e-5);
}

TEST_F(Scene, FivePressesCutFiveNailsAndAPressWhileTheCutterMovesIsIgnored) {
  arrive(1);
  step();
  named("nailCutter").get<SpriteButton>()->setEnabled(true);  // as the remover's completion does
  const double brought = click("nailCutter");
  until(brought, 0.5 + kFrame);
  EXPECT_EQ(at("nailCutterHandle"), glm::vec2(2.18f, 0.48f));
  // Where the handle stands after cuts 1 to 4. With the place checked just above, that makes five
  // places for five cuts.
  const std::array<glm::vec2, 4> next{{{3.35f, -0.47f}, {3.89f, -1.14f}, {3.58f, -1.72f}, {1.62f, -2.39f}}};
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    const double pressed = click("nailCutterHandle");
    EXPECT_FALSE(picture("nailCutterHandle"));
    until(pressed, 1.5);
    EXPECT_EQ(controller->cutCount(), n + 1);
    const glm::vec2 moving = at("nailCutterHandle");
    // A press that counts hides the picture, as checked after the first click of each round. Here
    // the picture stays visible and the count stays at n + 1, so this press was ignored.
    click("nailCutterHandle");  // disabled while it moves
    EXPECT_TRUE(picture("nailCutterHandle"));
    EXPECT_EQ(controller->cutCount(), n + 1);
    EXPECT_FALSE(button("shinner_tool"));
    until(pressed, 2.0 + kFrame);
    EXPECT_NE(at("nailCutterHandle"), moving);
    EXPECT_NEAR(at("nailCutterHandle").x, next[n].x, 1e-4);
    EXPECT_NEAR(at("nailCutterHandle").y, next[n].y, 1e-4);
    // The handle arrives at 2.0 s but takes presses again only from 2.1 s, so a test that cuts in
    // a row has to wait for the later moment.
    until(pressed, 2.1 + kFrame);
    EXPECT_TRUE(button("nailCutterHandle"));
  }
  // Switched off by hand first, so that finding the colliders on after the fifth cut proves that
  // the cut enabled them.
  for (Object* spot : e.findWithTag("polishSpots")) spot->get<BoxCollider>()->setEnabled(false);
  const double fifth = click("nailCutterHandle");
  until(fifth, 1.0 + kFrame);
  EXPECT_TRUE(button("shinner_tool"));
  EXPECT_EQ(controller->washingSceneCallouts[5]->playCount(), 1u);
  for (Object* spot : e.findWithTag("polishSpots")) EXPECT_TRUE(spot->get<BoxCollider>()->enabled());
  EXPECT_FALSE(picture("nailCutter"));
  until(fifth, 1.6 + kFrame);
  EXPECT_TRUE(picture("nailCutter"));
  EXPECT_FALSE(button("nailCutter"));
  EXPECT_EQ(controller->cutCount(), 5);
  EXPECT_NEAR(at("nailCutterHandle").x, 8.7f, 1e-4);
  // The height is still that of the last nail: the handle leaves sideways, from x 1.62 to 8.7.
  EXPECT_NEAR(at("nailCutterHandle").y, -2.39f, 1e-4);
}

TEST_F(Scene, ACutAfterTheFifthBlinksAndCountsButMovesNothing) {
  arrive(1);
  step();
  for (int n = 0; n < 5; ++n) {
    // The handle takes presses here without nailCutter being clicked first. click() reads its
    // position each time and so follows it from nail to nail.
    const double pressed = click("nailCutterHandle");
    until(pressed, n < 4 ? 2.2 : 2.8);  // the fifth takes presses again from 2.7 s
  }
  const glm::vec2 away = at("nailCutterHandle");
  const double sixth = click("nailCutterHandle");
  EXPECT_FALSE(picture("nailCutterHandle"));
  until(sixth, 2.2);
  EXPECT_EQ(controller->cutCount(), 6);
  EXPECT_EQ(at("nailCutterHandle"), away);
  EXPECT_TRUE(button("nailCutterHandle"));
}

TEST_F(Scene, TheShinerCanBeTakenAtOnceAndItsBarsShowAfterSixTenths) {
  arrive(1);
  step();
  named("shinner_tool").get<SpriteButton>()->setEnabled(true);
  const double pressed = click("shinner_tool");
  EXPECT_NE(named("shinner").get<Drag>(), nullptr);
  for (auto& bar : controller->shiningLevelBars) EXPECT_FALSE(bar->enabled());
  until(pressed, 0.6 - kFrame);
  EXPECT_FALSE(controller->shiningLevelBars[0]->enabled());
  until(pressed, 0.6 + kFrame);
  // A loop over an empty list would pass without checking anything, so the number of bars is
  // asserted before the loop.
  ASSERT_EQ(controller->shiningLevelBars.size(), 5u);
  for (auto& bar : controller->shiningLevelBars) EXPECT_TRUE(bar->enabled());
}

TEST_F(Scene, TheNextButtonSwitchesTheHalvesBehindTheLoadingScreenForThreePointEightSeconds) {
  arrive(1);
  step();
  Animator* spin = named("loadingAnimation").get<Animator>();
  const double pressed = click("nextBtn");
  EXPECT_FALSE(named("nextBtn").activeSelf());
  EXPECT_TRUE(named("virtualLoadingScene").activeSelf());
  EXPECT_TRUE(spin->enabled());
  // The cleaning half stays active behind the loading screen; both halves change over together
  // when the 3.8 s are up.
  EXPECT_TRUE(named("cleaningHandScene").activeSelf());
  until(pressed, 3.8 - 2 * kFrame);
  EXPECT_FALSE(named("washingHandScene").activeSelf());
  EXPECT_FALSE(button("soap_tool"));
  until(pressed, 3.8 + kFrame);
  EXPECT_FALSE(spin->enabled());
  EXPECT_FALSE(named("virtualLoadingScene").activeSelf());
  EXPECT_FALSE(named("cleaningHandScene").activeSelf());
  EXPECT_TRUE(named("washingHandScene").activeSelf());
  EXPECT_TRUE(button("soap_tool"));
}

TEST_F(Scene, LeavingAsksForTheLoadingSceneWithNumberThreeAfterThreeTenths) {
  arrive(1);
  // Changes the halves directly, which spares this test the wait behind the loading screen.
  named("cleaningHandScene").setActive(false);
  named("washingHandScene").setActive(true);
  step();
  // Any number but 3 would do: it shows that leaving writes the 3.
  salon::LoadingScene::SceneNumber = 2;
  down(centre("nextBtnScene"));
  const double pressed = e.now();
  EXPECT_EQ(controller->clickButton->playCount(), 1u);
  up();
  // Nothing may be requested in any frame of the wait, and the single frame after the loop has to
  // bring the request.
  while (e.now() < pressed + 0.3 - 1.5 * kFrame) {
    step();
    ASSERT_TRUE(e.pendingScene().empty());
  }
  step();
  EXPECT_EQ(e.pendingScene(), "LoadingScene");
  EXPECT_EQ(salon::LoadingScene::SceneNumber, 3);
}

TEST_F(Scene, TheSoapAndTheShowerCanBeTakenSevenTenthsAfterTheirPress) {
  for (const char* tool : {"soap", "shower"}) {
    SCOPED_TRACE(tool);
    arrive(1);
    named("cleaningHandScene").setActive(false);
    named("washingHandScene").setActive(true);
    const std::string button = std::string(tool) + "_tool";
    named(button).get<SpriteButton>()->setEnabled(true);
    step();
    const double pressed = click(button);
    until(pressed, 0.7 - kFrame);
    EXPECT_EQ(named(tool).get<Drag>(), nullptr);
    until(pressed, 0.7 + kFrame);
    EXPECT_NE(named(tool).get<Drag>(), nullptr);
  }
}

// Every tool learns where it rests from its sequence: where it slides to (or, for the pad,
// where it is soaked). The shiner and the dryer can be taken while they slide in, over the
// cupboard on the right edge (every tool is drawn over it); let go after the slide, they
// stay in view where they were taken.
TEST_F(Scene, AToolTakenOverTheCupboardWhileItSlidesInIsLetGoWhereItWasTaken) {
  struct Case {
    int toolNumber;
    const char* tool;
    glm::vec2 rest;
    bool takenWhileSliding;
  };
  const Case cases[] = {
      {1, "spirit_cotton", {0.15f, 3.3f}, false}, {2, "soap", {0.29f, 3.3f}, false},
      {3, "shower", {3.62f, 3.4f}, false},        {5, "shinner", {0.18f, 3.3f}, true},
      {6, "dryer", {6.35f, -0.8f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    arrive(1);
    // Tools 2, 3 and 6 belong to the washing half, 1 and 5 to the cleaning half. Only the half
    // that holds the tool is made active.
    const bool washingHalf = c.toolNumber == 2 || c.toolNumber == 3 || c.toolNumber == 6;
    named("cleaningHandScene").setActive(!washingHalf);
    named("washingHandScene").setActive(washingHalf);
    step();
    // Starts the sequence by name with the tool's number, so it does not matter whether the tool's
    // button is enabled yet.
    engine::Reflection::of(*controller).operation("toolKitFun")->op(*controller, c.toolNumber);
    Object& tool = named(c.tool);
    if (c.takenWhileSliding) {
      // The cupboard's strip, as drawn.
      Object& cupboard = named("cupboard");
      const float stripLeft = cupboard.transform().position().x - cupboard.get<SpriteRenderer>()->size.x / 2;
      const float screenRight = e.mainCamera()->halfWidth();
      for (int frame = 0; frame < 30 && !(at(c.tool).x > stripLeft && at(c.tool).x < screenRight); ++frame) step();
      ASSERT_GT(at(c.tool).x, stripLeft);
      ASSERT_LT(at(c.tool).x, screenRight);
      EXPECT_GT(tool.get<SpriteRenderer>()->order, cupboard.get<SpriteRenderer>()->order) << "drawn under the cupboard";
      const glm::vec2 taken = at(c.tool);
      // The collider's centre is an offset in the tool's own space, so it is turned into a world
      // point first; the press then lands on the box even if the box is not centred on the tool.
      down(glm::vec2(tool.transform().localToWorld(glm::vec3(tool.get<BoxCollider>()->center, 0))));
      run(1.0);
      up();
      EXPECT_NEAR(at(c.tool).x, taken.x, 1e-4);
      EXPECT_NEAR(at(c.tool).y, taken.y, 1e-4);
    } else {
      // Long enough for the slowest of these, the pad, which gets its drag at 3.7 s; the soap and
      // the shower need 0.7 s.
      run(4.0);
    }
    Drag* drag = tool.get<Drag>();
    ASSERT_NE(drag, nullptr);
    ASSERT_TRUE(drag->restingPlace());
    EXPECT_NEAR(drag->restingPlace()->x, c.rest.x, 1e-4);
    EXPECT_NEAR(drag->restingPlace()->y, c.rest.y, 1e-4);
  }
}

}  // namespace
