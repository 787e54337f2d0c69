// The spin control: finger angle, shortest step, limit, coast, laps and the pause.
#include <gtest/gtest.h>

#include <cmath>

#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "platform/camera.h"
#include "support/frame.h"

using salon::decorationSceneScript;

namespace {

using testing_support::kFrame;

// A camera, the controller and one item at (0, 1), with the spin switched on.
class Spin : public ::testing::Test {
 protected:
  // Builds the least the controller needs instead of loading the scene, so nothing but the spin
  // moves the item.
  void SetUp() override {
    salon::GameManager::Instance().handSelection = 1;
    engine::Object& cam = e.create("Main Camera");
    cam.setTag("MainCamera");
    camera = &cam.add<engine::Camera>();
    for (const char* name : {"bgBtn", "thickBtnBtn", "handBtn"}) e.create(name);
    item = &e.create("item");
    item->transform().setPosition({0, 1, 0});
    engine::Object& holder = e.create("controller");
    c = &holder.add<decorationSceneScript>();
    // The tests count on these values: at most 30 degrees a frame, a decay of 3 per second and two
    // laps before the pause.
    c->glPlFltDeltaLimit = 30;
    c->glPlFltDeltaReduce = 3;
    c->glPlIntLapsBeforeStopping = 2;
    // The settings must be in place before this step, because the lap counter is filled from them
    // here. The item is attached and the spin switched on afterwards.
    e.step(kFrame);  // the intro's first step: laps, rotation flags
    c->objectToBeRotated = item;
    c->startRotateFlag = true;
  }

  // A point on a circle around the item's centre at (0, 1): 90 degrees with radius 2 is (0, 3).
  // The lowest point is y = -1, above the panel strip, so a full circle is followed without a
  // break.
  glm::vec2 screenAt(float degrees, float radius = 2) {
    const float r = glm::radians(degrees);
    return camera->worldToScreen({radius * std::cos(r), 1 + radius * std::sin(r), 0});
  }
  void frameAt(float degrees, bool held) {
    e.setPointer({screenAt(degrees), held});
    e.step(kFrame);
  }
  void frameAtWorld(glm::vec2 world, bool held) {
    e.setPointer({camera->worldToScreen({world.x, world.y, 0}), held});
    e.step(kFrame);
  }
  // The item's turn as a signed angle, counter-clockwise positive.
  float itemAngle() const {
    // Euler angles are folded into -180 to 180: 350 becomes -10.
    float z = item->transform().localEulerAngles().z;
    return z > 180 ? z - 360 : z;
  }

  engine::Engine e;
  engine::Camera* camera = nullptr;
  engine::Object* item = nullptr;
  decorationSceneScript* c = nullptr;
};

}  // namespace

TEST(SpinAngle, AngleBetweenPointsIsMeasuredCounterClockwiseFromPlusX) {
  struct Case {
    glm::vec2 from, to;
    float expected;
  };
  // Results run from 0 up to 360 and are not negative: just below the +x axis gives 359.94, not
  // -0.06. Two equal points have no direction and give 0.
  const Case cases[] = {
      {{0, 0}, {1, 0}, 0},     {{0, 0}, {0, 1}, 90},      {{0, 0}, {-1, 0}, 180},   {{0, 0}, {0, -1}, 270},
      {{0, 0}, {1, -1}, 315},  {{2, 3}, {3, 4}, 45},      {{2, 3}, {2, 3}, 0},      {{0, 0}, {-1, -1e-4f}, 180},
      {{-5, 5}, {-6, 4}, 225}, {{0, 0}, {1, -1e-3f}, 359.9427f},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(decorationSceneScript::angleBetweenPoints(k.from, k.to), k.expected, 2e-3)
        << "from (" << k.from.x << ", " << k.from.y << ") to (" << k.to.x << ", " << k.to.y << ")";
}

TEST_F(Spin, CrossingThePlusXAxisIsASmallStepNotAlmostAFullTurn) {
  frameAt(359, true);  // press: no turn
  EXPECT_FLOAT_EQ(c->glPrFltDeltaRotation, 0);
  // The step is the previous angle minus the new one. 359 - 1 = 358 is more than half a turn, so a
  // full turn is taken off, leaving -2.
  frameAt(1, true);
  EXPECT_NEAR(c->glPrFltDeltaRotation, -2, 1e-3);
  EXPECT_NEAR(itemAngle(), 2, 1e-3);  // a backward step turns it counter-clockwise
  // The other way round, 1 - 359 = -358 becomes +2, and the item returns to where it started.
  frameAt(359, true);
  EXPECT_NEAR(c->glPrFltDeltaRotation, 2, 1e-3);
  EXPECT_NEAR(itemAngle(), 0, 1e-3);
}

TEST_F(Spin, AJumpBeyondTheLimitTurnsByExactlyTheLimit) {
  c->glPlFltDeltaLimit = 10;
  frameAt(100, true);
  // 100 - 50 = 50 is cut to 10, and the item turns by minus the step, to -10.
  frameAt(50, true);  // 50 degrees clockwise in one frame
  EXPECT_FLOAT_EQ(c->glPrFltDeltaRotation, 10);
  EXPECT_NEAR(itemAngle(), -10, 1e-3);
  frameAt(120, true);  // 70 degrees back
  EXPECT_FLOAT_EQ(c->glPrFltDeltaRotation, -10);
  EXPECT_NEAR(itemAngle(), 0, 1e-3);
}

TEST_F(Spin, ThePressFrameNeverTurnsAndStopsACoastAtOnce) {
  // A step left over while the pointer is up is what makes the item coast.
  c->glPrFltDeltaRotation = 12;  // coasting
  // With the pointer up its angle does not matter: the item turns by the stored 12.
  frameAt(200, false);
  EXPECT_NEAR(itemAngle(), -12, 1e-3);
  const float before = itemAngle();
  frameAt(30, true);  // press
  EXPECT_FLOAT_EQ(c->glPrFltDeltaRotation, 0);
  // The press just records the finger's angle, so the next held frame has something to measure
  // from.
  EXPECT_FLOAT_EQ(c->glPrFltPreviousRotation, 30);
  EXPECT_NEAR(itemAngle(), before, 1e-4);
}

TEST_F(Spin, AfterReleaseTheItemCoastsAndTheStepDecaysAfterTheTurn) {
  frameAt(90, true);
  frameAt(80, true);  // step 10
  ASSERT_NEAR(c->glPrFltDeltaRotation, 10, 1e-3);
  // The share of the step lost per frame. At 1/60 s it is 0.05, so a step of 10 becomes 9.5 and
  // then 9.025.
  const float t = 3.0f * static_cast<float>(kFrame);
  // Starts from the measured values, so small errors from the drag do not add up in the
  // comparison.
  float expectedStep = c->glPrFltDeltaRotation, expectedAngle = itemAngle();
  for (int i = 0; i < 5; ++i) {
    frameAt(80, false);
    expectedAngle -= expectedStep;  // the turn uses the step before it is reduced
    expectedStep = expectedStep + (0 - expectedStep) * t;
    EXPECT_NEAR(itemAngle(), expectedAngle, 1e-3) << "coast frame " << i;
    EXPECT_NEAR(c->glPrFltDeltaRotation, expectedStep, 1e-4) << "coast frame " << i;
  }
}

TEST_F(Spin, ADecayOfOneOrMorePerFrameCoastsForOneFrameOnly) {
  // The share lost per frame is capped at 1. Without the cap, 500 at 1/60 s would be about 8.3 and
  // would turn a step of 7 into about -51, swinging the item back.
  for (float reduce : {60.0f, 500.0f}) {
    c->glPlFltDeltaReduce = reduce;
    c->glPrFltDeltaRotation = 7;
    const float before = itemAngle();
    frameAt(10, false);
    EXPECT_NEAR(itemAngle(), before - 7, 1e-3) << reduce;
    EXPECT_FLOAT_EQ(c->glPrFltDeltaRotation, 0) << reduce;
    frameAt(10, false);
    EXPECT_NEAR(itemAngle(), before - 7, 1e-3) << reduce;
  }
}

TEST_F(Spin, TheFingerInThePanelStripFreezesFollowingCoastAndCount) {
  // A screen point whose world y is exactly the line.
  glm::vec2 onLine = camera->worldToScreen({1, -2.19f, 0});
  while (camera->screenToWorld(onLine).y > -2.19f) onLine.y = std::nextafter(onLine.y, 1e9f);
  // Converting to screen and back can miss the line by a rounding error, so the loop above nudges
  // the point until it is no longer over it. This checks that it is still on it.
  ASSERT_FLOAT_EQ(camera->screenToWorld(onLine).y, -2.19f);

  c->glPrFltDeltaRotation = 5;
  const float before = itemAngle();
  // The line itself belongs to the strip, as does a point well below it.
  for (glm::vec2 screen : {onLine, camera->worldToScreen({1, -3.5f, 0})}) {
    e.setPointer({screen, false});
    e.step(kFrame);
    EXPECT_NEAR(itemAngle(), before, 1e-4) << screen.y;
    // The step is kept and not decayed, so the coast can pick up where it stopped.
    EXPECT_FLOAT_EQ(c->glPrFltDeltaRotation, 5) << screen.y;
    EXPECT_FLOAT_EQ(c->glPrFloatRotation, 0) << screen.y;
  }
  frameAtWorld({1, -2.17f}, false);  // just above the line: the coast resumes with the same step
  EXPECT_NEAR(itemAngle(), before - 5, 1e-3);
  EXPECT_FLOAT_EQ(c->glPrFloatRotation, 5 * (1 - 3.0f * static_cast<float>(kFrame)));  // counted after the decay
}

TEST_F(Spin, SwitchedOffTheControlDoesNothing) {
  c->startRotateFlag = false;
  // The step must stay at 5: switched off, the control neither turns the item nor slows it.
  c->glPrFltDeltaRotation = 5;
  frameAt(0, false);
  EXPECT_NEAR(itemAngle(), 0, 1e-4);
  EXPECT_FLOAT_EQ(c->glPrFltDeltaRotation, 5);
}

TEST_F(Spin, ACounterClockwiseCircleTurnsTheItemAroundAndCountsNothing) {
  frameAt(0, true);
  for (int a = 10; a <= 360; a += 10) {
    frameAt(static_cast<float>(a), true);
    if (a == 90) { EXPECT_NEAR(itemAngle(), 90, 1e-2); }
  }
  // After a full turn a rotation's w may be -1 instead of 1, and both mean the same orientation.
  EXPECT_NEAR(std::fabs(item->transform().localRotation().w), 1, 1e-5);  // a full turn, back at the start
  // Counter-clockwise steps are negative, and the lap count adds positive ones alone.
  EXPECT_FLOAT_EQ(c->glPrFloatRotation, 0);
  EXPECT_EQ(c->glPrIntCurrentLaps, 2);
}

TEST_F(Spin, ClockwiseLapsPauseTheControlAndItIsFreeForGood22SecondsLater) {
  frameAt(0, true);
  int frames = 0;
  float a = 0;
  // The frame limit keeps the test from hanging if the pause is never reached.
  while (c->glPlBoolCanRotate() && frames < 200) {
    // 25 stays under the limit of 30, so no step is cut and the sum is exact.
    a -= 25;
    frameAt(a, true);
    ++frames;
  }
  ASSERT_FALSE(c->glPlBoolCanRotate());
  // What is left of a lap carries over: 15 steps make 375, leaving 15, and 14 more make 365,
  // leaving 5.
  EXPECT_EQ(frames, 29);  // two laps of 25-degree steps: 725 degrees
  EXPECT_EQ(c->glPrIntCurrentLaps, 0);
  EXPECT_NEAR(c->glPrFloatRotation, 5, 1e-2);
  const double pausedAt = e.now();

  // Held and moving during the pause: the item only coasts to rest.
  c->glPlFltDeltaReduce = 1000;
  const float coastStart = itemAngle();
  frameAt(a - 20, true);
  const float afterCoast = itemAngle();
  EXPECT_NEAR(afterCoast, coastStart - 25, 1e-2);  // last step, then decayed to 0
  frameAt(a - 60, true);
  EXPECT_NEAR(itemAngle(), afterCoast, 1e-4);

  // Half a frame is taken off so that rounding in the summed time cannot add or drop a frame.
  while (e.now() < pausedAt + 22 - kFrame / 2) {
    EXPECT_FALSE(c->glPlBoolCanRotate());
    frameAt(a - 60, true);
  }
  EXPECT_TRUE(c->glPlBoolCanRotate());
  EXPECT_FALSE(c->boolCountRotations);
  // Follows again without a new press, from the angle of the last followed frame.
  const float resumed = itemAngle();
  frameAt(a - 70, true);
  // The angles a - 20 and a - 60 from the pause were not recorded, or the step here would be
  // smaller than 70 before the cap.
  EXPECT_FLOAT_EQ(c->glPrFltDeltaRotation, 30);  // from a to a - 70 is 70, capped at 30
  EXPECT_NEAR(itemAngle(), resumed - 30, 1e-2);
  const float gathered = c->glPrFloatRotation;
  // This step is 20 degrees clockwise and would have been counted before the pause.
  frameAt(a - 90, true);
  EXPECT_FLOAT_EQ(c->glPrFloatRotation, gathered);  // no longer counted
}

TEST_F(Spin, LapSettingsOfOneOrLessPauseAtTheEndOfTheFirstLap) {
  for (int laps : {1, 0, -3}) {
    c->glPlIntLapsBeforeStopping = laps;
    // The previous pass ended in a pause, so the state is put back by hand.
    c->glPrIntCurrentLaps = laps;
    c->glPrFloatRotation = 0;
    c->glPlBoolCanRotate(true);
    c->boolCountRotations = true;
    c->glPrFltDeltaRotation = 90;
    // Three calls gather 270 degrees; the fourth reaches 360 and ends the lap.
    for (int i = 0; i < 3; ++i) c->CountRotations();
    EXPECT_TRUE(c->glPlBoolCanRotate()) << laps;
    c->CountRotations();
    EXPECT_FALSE(c->glPlBoolCanRotate()) << laps;
    // One lap is taken off whatever the setting: 1, 0 and -3 become 0, -1 and -4, and a result of
    // zero or less pauses.
    EXPECT_EQ(c->glPrIntCurrentLaps, laps - 1);
  }
}

TEST_F(Spin, NegativeStepsAreNeitherAddedNorSubtracted) {
  c->glPrFloatRotation = 100;
  c->glPrFltDeltaRotation = -40;
  c->CountRotations();
  EXPECT_FLOAT_EQ(c->glPrFloatRotation, 100);
  c->glPrFltDeltaRotation = 0;
  c->CountRotations();
  EXPECT_FLOAT_EQ(c->glPrFloatRotation, 100);
}

TEST_F(Spin, PlaySoundSubtractsAQuarterTurnOnlyOnce) {
  struct Case {
    float gathered, step, expected;
  };
  // The size of the step is added whatever its sign, and 90 is taken off once if the sum has
  // reached it. 10 + 200 = 210 leaves 120, still above a quarter turn; exactly 90 leaves 0; 89.75
  // is untouched.
  const Case cases[] = {{80, -15, 5}, {10, 200, 120}, {0, 90, 0}, {89.5f, 0.25f, 89.75f}, {30, -400, 340}};
  for (const Case& k : cases) {
    c->glPrFltQuarterRotation = k.gathered;
    c->glPrFltDeltaRotation = k.step;
    c->PlaySound();
    EXPECT_FLOAT_EQ(c->glPrFltQuarterRotation, k.expected) << k.gathered << " + |" << k.step << "|";
  }
}
