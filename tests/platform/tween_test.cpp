// Tweens: the ease curves against the published equations, and the tween runner
// driven through the engine's frame loop.
#include "platform/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "platform/engine.h"
#include "support/frame.h"

namespace engine {
namespace {

using testing_support::kFrame;
// Counts the curves from the last enumerator, which works while punch stays last and the values
// run from 0 without gaps. A curve added after punch would be left out of the loops and size
// checks below.
constexpr int kCurveCount = static_cast<int>(EaseCurve::punch) + 1;

// ---------------------------------------------------------------------------
// Ease curves

struct CurveCase {
  // One row holds one curve; unit[i] and offset[i] are its values at kPoints[i]. The two arrays
  // describe the same shape, since offset = 2 - 5 * unit: linear at 0.25 gives 2 - 1.25 = 0.75.
  EaseCurve curve;
  float unit[5];    // start 0, end 1
  float offset[5];  // start 2, end -3: catches curves that only work from 0 upwards
};
// The order is tied to the columns of kCurves, so changing a point means recomputing that column
// in both arrays. The spread matters for the piecewise curves: easeOutBounce changes formula near
// 0.364, 0.727 and 0.909, and these points land in all four of its parts. The in-out curves are
// sampled on both sides of their middle and at it.
constexpr float kPoints[5] = {0.1f, 0.25f, 0.5f, 0.8f, 0.95f};

// Values of the published equations in their (t, b, c, d) form, computed apart from the engine.
const CurveCase kCurves[] = {
    {EaseCurve::linear, {0.1, 0.25, 0.5, 0.8, 0.95}, {1.5, 0.75, -0.5, -2, -2.75}},
    {EaseCurve::easeInQuad, {0.01, 0.0625, 0.25, 0.64, 0.9025}, {1.95, 1.6875, 0.75, -1.2, -2.5125}},
    {EaseCurve::easeOutQuad, {0.19, 0.4375, 0.75, 0.96, 0.9975}, {1.05, -0.1875, -1.75, -2.8, -2.9875}},
    {EaseCurve::easeInOutQuad, {0.02, 0.125, 0.5, 0.92, 0.995}, {1.9, 1.375, -0.5, -2.6, -2.975}},
    {EaseCurve::easeInCubic, {0.001, 0.015625, 0.125, 0.512, 0.857375}, {1.995, 1.921875, 1.375, -0.56, -2.286875}},
    {EaseCurve::easeOutCubic, {0.271, 0.578125, 0.875, 0.992, 0.999875}, {0.645, -0.890625, -2.375, -2.96, -2.999375}},
    {EaseCurve::easeInOutCubic, {0.004, 0.0625, 0.5, 0.968, 0.9995}, {1.98, 1.6875, -0.5, -2.84, -2.9975}},
    {EaseCurve::easeInQuart, {0.0001, 0.00390625, 0.0625, 0.4096, 0.8145062}, {1.9995, 1.980469, 1.6875, -0.048, -2.072531}},
    {EaseCurve::easeOutQuart, {0.3439, 0.6835938, 0.9375, 0.9984, 0.9999938}, {0.2805, -1.417969, -2.6875, -2.992, -2.999969}},
    {EaseCurve::easeInOutQuart, {0.0008, 0.03125, 0.5, 0.9872, 0.99995}, {1.996, 1.84375, -0.5, -2.936, -2.99975}},
    {EaseCurve::easeInQuint, {1e-05, 0.0009765625, 0.03125, 0.32768, 0.7737809}, {1.99995, 1.995117, 1.84375, 0.3616, -1.868905}},
    {EaseCurve::easeOutQuint, {0.40951, 0.7626953, 0.96875, 0.99968, 0.9999997}, {-0.04755, -1.813477, -2.84375, -2.9984, -2.999998}},
    {EaseCurve::easeInOutQuint, {0.00016, 0.015625, 0.5, 0.99488, 0.999995}, {1.9992, 1.921875, -0.5, -2.9744, -2.999975}},
    {EaseCurve::easeInSine, {0.01231166, 0.07612047, 0.2928932, 0.690983, 0.9215409}, {1.938442, 1.619398, 0.5355339, -1.454915, -2.607705}},
    {EaseCurve::easeOutSine, {0.1564345, 0.3826834, 0.7071068, 0.9510565, 0.9969173}, {1.217828, 0.08658284, -1.535534, -2.755283, -2.984587}},
    {EaseCurve::easeInOutSine, {0.02447174, 0.1464466, 0.5, 0.9045085, 0.9938442}, {1.877641, 1.267767, -0.5, -2.522542, -2.969221}},
    {EaseCurve::easeInExpo, {0.001953125, 0.005524272, 0.03125, 0.25, 0.7071068}, {1.990234, 1.972379, 1.84375, 0.75, -1.535534}},
    {EaseCurve::easeOutExpo, {0.5, 0.8232233, 0.96875, 0.9960938, 0.9986189}, {-0.5, -2.116117, -2.84375, -2.980469, -2.993095}},
    {EaseCurve::easeInOutExpo, {0.001953125, 0.015625, 0.5, 0.9921875, 0.9990234}, {1.990234, 1.921875, -0.5, -2.960938, -2.995117}},
    {EaseCurve::easeInCirc, {0.005012563, 0.03175416, 0.1339746, 0.4, 0.6877501}, {1.974937, 1.841229, 1.330127, -8.881784e-16, -1.438751}},
    {EaseCurve::easeOutCirc, {0.4358899, 0.6614378, 0.8660254, 0.9797959, 0.9987492}, {-0.1794495, -1.307189, -2.330127, -2.898979, -2.993746}},
    {EaseCurve::easeInOutCirc, {0.01010205, 0.0669873, 0.5, 0.9582576, 0.9974937}, {1.94949, 1.665064, -0.5, -2.791288, -2.987469}},
    {EaseCurve::easeInBounce, {0.011875, 0.02734375, 0.234375, 0.6975, 0.9810937}, {1.940625, 1.863281, 0.828125, -1.4875, -2.905469}},
    {EaseCurve::easeOutBounce, {0.075625, 0.4726562, 0.765625, 0.94, 0.9845312}, {1.621875, -0.3632812, -1.828125, -2.7, -2.922656}},
    {EaseCurve::easeInOutBounce, {0.03, 0.1171875, 0.5, 0.88625, 0.9940625}, {1.85, 1.414062, -0.5, -2.43125, -2.970312}},
    {EaseCurve::easeInBack, {-0.01431422, -0.06413656, -0.0876975, 0.2941978, 0.7805912}, {2.071571, 2.320683, 2.438488, 0.5290112, -1.902956}},
    {EaseCurve::easeOutBack, {0.408828, 0.8174097, 1.087697, 1.046451, 1.003916}, {-0.0441399, -2.087048, -3.438487, -3.232253, -3.019581}},
    {EaseCurve::easeInOutBack, {-0.03751855, -0.09968184, 0.5, 1.092556, 1.011177}, {2.187593, 2.498409, -0.5, -3.462778, -3.055885}},
    {EaseCurve::easeInElastic, {0.001953125, -0.005524272, -0.015625, -0.125, 0.3535534}, {1.990234, 2.027621, 2.078125, 2.625, 0.232233}},
    {EaseCurve::easeOutElastic, {1.25, 0.9116117, 1.015625, 1.001953, 0.9993095}, {-4.25, -2.558058, -3.078125, -3.009766, -2.996547}},
    {EaseCurve::easeInOutElastic, {0.0003391566, 0.01196944, 0.5, 1.003906, 0.9990234}, {1.998304, 1.940153, -0.5, -3.019531, -2.995117}},
    {EaseCurve::spring, {0.3128766, 0.6633367, 1.051016, 0.9723576, 1.00795}, {0.4356168, -1.316684, -3.255079, -2.861788, -3.039749}},
    {EaseCurve::punch, {0.4330127, -0.1530931, -0.02706329, -0.003382912, 0.00119604}, {-0.1650635, 2.765466, 2.135316, 2.016915, 1.99402}},
};

// Runs each row over both ranges. The second range is five times as long as the first, so its
// tolerance is five times as wide too: 2e-6 for a span of 1, 1e-5 for a span of 5.
TEST(EaseCurves, MatchThePublishedEquations) {
  std::set<EaseCurve> seen;
  for (const CurveCase& c : kCurves) {
    // A set, so that a curve entered twice counts once and cannot make up for one that has no row.
    seen.insert(c.curve);
    for (int i = 0; i < 5; ++i) {
      // The assertion lines are shared by all rows, so a failure would not say which curve or
      // point it belongs to without this trace.
      SCOPED_TRACE(testing::Message() << "curve " << static_cast<int>(c.curve) << " t=" << kPoints[i]);
      EXPECT_NEAR(ease(c.curve, 0.0f, 1.0f, kPoints[i]), c.unit[i], 2e-6f);
      EXPECT_NEAR(ease(c.curve, 2.0f, -3.0f, kPoints[i]), c.offset[i], 1e-5f);
    }
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kCurveCount)) << "every curve has a row";
}

// Compares with EXPECT_EQ on purpose: a tween has to finish on the very float it was given, not on
// one a rounding step away. Times below 0 and above 1 must act like the nearest endpoint.
TEST(EaseCurves, EndpointsAreExact) {
  // Values whose difference does not round-trip in float: start + (end - start) * 1 != end.
  const std::pair<float, float> ranges[] = {{0.1f, 0.3f}, {-3.67f, 8.32f}, {359.7f, 0.2f}, {5.0f, 5.0f}};
  // Walks the enum by number instead of through kCurves, so the endpoints are checked for a new
  // curve even before it has a row.
  for (int i = 0; i < kCurveCount; ++i) {
    const auto curve = static_cast<EaseCurve>(i);
    for (auto [start, end] : ranges) {
      SCOPED_TRACE(testing::Message() << "curve " << i << " " << start << " -> " << end);
      EXPECT_EQ(ease(curve, start, end, 0.0f), start);
      EXPECT_EQ(ease(curve, start, end, -0.5f), start);
      // Punch shakes and comes back to where it started.
      const float rest = curve == EaseCurve::punch ? start : end;
      EXPECT_EQ(ease(curve, start, end, 1.0f), rest);
      EXPECT_EQ(ease(curve, start, end, 1.5f), rest);
    }
  }
  // NaN fails every ordered comparison, so a plain t <= 0 or t >= 1 test lets it through into the
  // equation. The expected result is the start value, which keeps NaN out of a transform.
  EXPECT_EQ(ease(EaseCurve::easeOutQuad, 1.0f, 2.0f, std::nanf("")), 1.0f);
}

// Probes a thousandth away from the ends, where a curve that snaps too early would show. At t =
// 0.001 easeInExpo is 2^(10 * (0.001 - 1)) = 2^-9.99, about 0.000983, and not yet 0.
TEST(EaseCurves, ExpoAndElasticNearTheEnds) {
  // Expo only jumps at the exact endpoints; just inside, the published equation holds.
  EXPECT_NEAR(ease(EaseCurve::easeInExpo, 0, 1, 0.001f), 0.000983355f, 1e-8f);
  // Results close to 1 get a wider tolerance than those close to 0, because floats just below 1
  // are about 6e-8 apart and could not meet 1e-8 reliably.
  EXPECT_NEAR(ease(EaseCurve::easeOutExpo, 0, 1, 0.999f), 0.999016645f, 1e-6f);
  // Elastic keeps swinging until the very end instead of snapping to it.
  EXPECT_NEAR(ease(EaseCurve::easeOutElastic, 0, 1, 0.999f), 1.000473735f, 1e-6f);
  EXPECT_NE(ease(EaseCurve::easeOutElastic, 0, 1, 0.999f), 1.0f);
  // The in curve is the out curve turned around, in(t) = 1 - out(1 - t). The overshoot of
  // 0.000473735 above 1 at 0.999 therefore comes back as the same amount below 0 at 0.001.
  EXPECT_NEAR(ease(EaseCurve::easeInElastic, 0, 1, 0.001f), -0.000473735f, 1e-7f);
  EXPECT_NEAR(ease(EaseCurve::easeInOutElastic, 0, 1, 0.999f), 0.99990045f, 1e-6f);
  // Pairs with the line above in the same way: 1 - 0.99990045 is 0.00009955, so the two halves of
  // the curve have to mirror each other.
  EXPECT_NEAR(ease(EaseCurve::easeInOutElastic, 0, 1, 0.001f), 9.9553e-05f, 1e-8f);
}

// Checks the name table in two ways: the sizes reveal a missing curve or a name used twice, and
// the samples reveal names attached to the wrong curve, which sizes alone cannot show.
TEST(EaseCurves, NamesCoverEveryValueOnce) {
  std::set<int> values;
  std::set<std::string> names;
  for (auto& [value, name] : EnumNames<EaseCurve>::names) {
    values.insert(static_cast<int>(value));
    names.insert(name);
  }
  // Relies on kCurveCount, so it compares the table with the enum itself and not with another
  // hand-written list.
  EXPECT_EQ(values.size(), static_cast<size_t>(kCurveCount));
  EXPECT_EQ(names.size(), EnumNames<EaseCurve>::names.size());
  auto nameOf = [](EaseCurve c) -> std::string {
    for (auto& [value, name] : EnumNames<EaseCurve>::names)
      if (value == c) return name;
    return "";
  };
  EXPECT_EQ(nameOf(EaseCurve::linear), "linear");
  EXPECT_EQ(nameOf(EaseCurve::easeOutElastic), "easeOutElastic");
  EXPECT_EQ(nameOf(EaseCurve::easeInOutQuad), "easeInOutQuad");
  EXPECT_EQ(nameOf(EaseCurve::easeInBounce), "easeInBounce");
  EXPECT_EQ(nameOf(EaseCurve::spring), "spring");
  EXPECT_EQ(nameOf(EaseCurve::punch), "punch");

  // Copied into a vector and compared as a whole, so a missing mode, an extra one, a changed
  // spelling or a different order in the table all fail.
  std::vector<std::pair<LoopMode, std::string>> loops;
  for (auto& [value, name] : EnumNames<LoopMode>::names) loops.emplace_back(value, name);
  const std::vector<std::pair<LoopMode, std::string>> expected = {
      {LoopMode::none, "none"}, {LoopMode::loop, "loop"}, {LoopMode::pingPong, "pingPong"}};
  EXPECT_EQ(loops, expected);
}

// ---------------------------------------------------------------------------
// Tweens through the frame loop

class TweenTest : public testing::Test {
 protected:
  // Advances the whole engine and not just the tween runner, so the tests also cover where tweens
  // sit in the frame. Frame numbers in the tests convert to time at 60 per second: frames(30) is
  // half a second.
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(kFrame);
  }
  Tweens& tweens() { return engine.tweens(); }
  // Reads the world position. Tests about local moves read localPosition() themselves, since the
  // two differ under a parent.
  static float x(Object& o) { return o.transform().position().x; }

  // Must be declared before box: members are initialised in declaration order, and box is bound to
  // an object this engine creates. Each test gets a new fixture, so no tween or object carries
  // over to the next.
  Engine engine;
  Object& box = engine.create("box");
};

// Follows one move of a second frame by frame: first write, middle, last frame still running, end.
// The start of 0.1 and target of 0.3 are values where start + (end - start) may miss the end by a
// rounding step, which the exact comparisons would catch.
TEST_F(TweenTest, DurationEndsExactlyOnTargetThenCallsBack) {
  box.transform().setPosition({0.1f, 2, 3});
  int completed = 0;
  // An axis given as {} is left alone, and the last argument is the duration in seconds. With no
  // curve named the move is linear, which the values at frames 1 and 30 depend on.
  TweenSpec spec = moveTo(0.3f, {}, {}, 1.0);
  // Checking the position inside the callback is what proves the order; after frames() returns, a
  // callback made before the final write would look the same.
  spec.onComplete = [&] {
    ++completed;
    EXPECT_EQ(box.transform().position().x, 0.3f) << "called after the last write";
  };
  tweens().start(box, spec);
  EXPECT_EQ(x(box), 0.1f) << "nothing is written before the first step";
  frames(1);  // the first step comes in the same frame
  EXPECT_NEAR(x(box), 0.1f + 0.2f / 60, 1e-6f);
  frames(29);
  EXPECT_NEAR(x(box), 0.2f, 1e-6f);
  frames(29);
  // Frame 59 of 60. Together with the next step this pins the end to one exact frame, so a clock
  // that rounds a frame early or late fails here.
  EXPECT_TRUE(tweens().isTweening(box));
  EXPECT_EQ(completed, 0);
  frames(1);  // 60 frames of 1/60 s make the second
  EXPECT_EQ(box.transform().position(), glm::vec3(0.3f, 2, 3)) << "other axes keep their value";
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(tweens().isTweening(box));
  EXPECT_EQ(tweens().count(), 0u);
  // Keeps stepping after the end to show that a finished tween is gone and does not report
  // completion again.
  frames(5);
  EXPECT_EQ(completed, 1);
}

// With a speed set, the duration becomes distance / speed, measured over the axes that have a
// target. Each case checks the frame before the end as well as the end, so being one frame off in
// either direction fails.
TEST_F(TweenTest, SpeedGivesDistanceOverSpeed) {
  struct Case {
    TweenSpec spec;
    int frames;  // first frame at which the tween has ended
  };
  // From (0, 0) to (3, 4) is 5 units, and 5 / 2.5 = 2 s, or 120 frames. Had the time of 99 been
  // used, the move would still be running.
  TweenSpec move = moveTo(3, 4, {}, 0);  // distance 5
  move.speed = 2.5;
  move.time = 99;  // speed wins
  // 6 units at speed 3 also take 2 s. The distance has no sign, so a negative target must not give
  // a negative duration.
  TweenSpec onlyX = moveTo(-6, {}, {}, 0);
  onlyX.speed = 3;  // y and z are not part of the distance
  TweenSpec scale = scaleTo(1.5f, 1.5f, {}, 0);  // from 1: sqrt(0.5) / 0.7 = 1.0102 s
  // 1.0102 s is 60.6 frames, so frame 60 is still short of the end and frame 61 is the first past
  // it.
  scale.speed = 0.7;
  const Case cases[] = {{move, 120}, {onlyX, 120}, {scale, 61}};
  for (const Case& c : cases) {
    Object& o = engine.create("speedy");
    o.transform().setPosition({0, 0, 7});
    tweens().start(o, c.spec);
    frames(c.frames - 1);
    EXPECT_TRUE(tweens().isTweening(o)) << "still running at frame " << c.frames - 1;
    frames(1);
    EXPECT_FALSE(tweens().isTweening(o)) << "ended at frame " << c.frames;
  }
  // All three objects are called "speedy", and the expected position is that of the first one
  // created. Its z of 7 shows that the axis without a target was kept.
  EXPECT_EQ(engine.find("speedy")->transform().position(), glm::vec3(3, 4, 7));
}

// Covers the two ways to a duration of zero: a distance of 0 divided by a speed, and a time of 0.
// Neither may divide by the duration, and both still go through a step, so the target is written
// and the callback runs. The tweens can share box because one scales and the other moves.
TEST_F(TweenTest, ZeroDistanceOrZeroTimeEndsAtTheFirstStep) {
  box.transform().setLocalScale({2, 2, 1});
  TweenSpec still = scaleTo(2, 2, {}, 0);
  still.speed = 1;
  int completed = 0;
  still.onComplete = [&] { ++completed; };
  tweens().start(box, still);
  TweenSpec instant = moveTo(4, {}, {}, 0);
  tweens().start(box, instant);
  frames(1);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(x(box), 4);
  EXPECT_EQ(tweens().count(), 0u);
}

// A negative duration and a NaN delay are each reported once and then replaced by zero, so the
// request still runs and reaches its target in one frame. Without this a NaN delay could keep a
// tween waiting forever.
TEST_F(TweenTest, UnusableNumbersAreLoggedAndTakenAsZero) {
  std::vector<std::string> errors;
  engine.log().addSink([&](const LogLine& l) {
    if (l.level == LogLevel::Error) errors.push_back(l.text);
  });
  TweenSpec spec = moveTo(1, {}, {}, -2);
  spec.delay = std::nan("");
  tweens().start(box, spec);
  // An ASSERT because the next line indexes errors[0], which must not happen on an empty list.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("box"), std::string::npos);
  frames(1);
  EXPECT_EQ(x(box), 1);
}

// The start value is stored when start() is called, not when the delay runs out. The delay is 30
// frames and the move 60, so the end falls on frame 90.
TEST_F(TweenTest, DelayWaitsButStartValuesAreTakenAtTheRequest) {
  TweenSpec spec = moveTo(3, {}, {}, 1.0);
  spec.delay = 0.5;
  tweens().start(box, spec);
  frames(1);
  box.transform().setPosition({10, 0, 0});  // moved while the tween waits
  frames(28);
  EXPECT_EQ(x(box), 10) << "nothing written during the delay";
  // Frame 30, where the delay has just been used up. The tween writes its start value of 0 here
  // and so overrides the 10 set meanwhile.
  frames(1);
  EXPECT_EQ(x(box), 0) << "starts from where the object stood at the request";
  frames(1);
  EXPECT_NEAR(x(box), 3.0f / 60, 1e-5f);
  frames(58);
  EXPECT_TRUE(tweens().isTweening(box));
  frames(1);
  EXPECT_EQ(x(box), 3);
  EXPECT_FALSE(tweens().isTweening(box));
}

// Both tweens share target and duration, so one table can compare them. The looper jumps back
// after each second, while the bouncer needs two seconds for a round trip.
TEST_F(TweenTest, LoopRestartsAndPingPongGoesBack) {
  Object& looper = engine.create("looper");
  Object& bouncer = engine.create("bouncer");
  bool completed = false;
  TweenSpec loop = moveTo(3, {}, {}, 1.0);
  loop.loop = LoopMode::loop;
  loop.onComplete = [&] { completed = true; };
  // Copies the callback along with the target, so the one completed flag watches both tweens.
  TweenSpec pingPong = loop;
  pingPong.loop = LoopMode::pingPong;
  tweens().start(looper, loop);
  tweens().start(bouncer, pingPong);

  struct Expect {
    int frame;
    float looper, bouncer;
  };
  // The end of a round shows the target and not the next start: at frame 60 both stand at 3, and
  // at frame 61 the looper is at 3 / 60 = 0.05 and the bouncer at 2.95. Frame 6015 is 100 rounds
  // of 60 plus 15 frames, or 50 round trips plus 15, so both must be a quarter of the way, at
  // 0.75.
  const Expect expected[] = {
      {30, 1.5f, 1.5f},  {60, 3, 3},       {61, 0.05f, 2.95f}, {75, 0.75f, 2.25f},
      {120, 3, 0},       {135, 0.75f, 0.75f}, {180, 3, 3},     {240, 3, 0},
      {6015, 0.75f, 0.75f},  // a hundred rounds later the clock has not drifted
  };
  int at = 0;
  for (const Expect& e : expected) {
    // Rows hold absolute frames, so just the difference is stepped; they have to stay in ascending
    // order.
    frames(e.frame - at);
    at = e.frame;
    SCOPED_TRACE(testing::Message() << "frame " << e.frame);
    EXPECT_NEAR(x(looper), e.looper, 1e-4f);
    EXPECT_NEAR(x(bouncer), e.bouncer, 1e-4f);
  }
  EXPECT_EQ(tweens().count(), 2u);
  EXPECT_FALSE(completed) << "loops never complete";
}

// Needs an uneven curve, because a linear one looks the same both ways. At frame 75 the way back
// has used 15 frames, so the curve is read at 0.75 and gives 0.5625. Starting the curve afresh
// from 1 to 0 would give 1 - 0.0625 = 0.9375 instead.
TEST_F(TweenTest, PingPongRunsTheCurveBackwardsOnTheWayBack) {
  TweenSpec spec = moveTo(1, {}, {}, 1.0, EaseCurve::easeInQuad);
  spec.loop = LoopMode::pingPong;
  tweens().start(box, spec);
  frames(15);
  EXPECT_NEAR(x(box), ease(EaseCurve::easeInQuad, 0, 1, 0.25f), 1e-5f);
  frames(60);  // a quarter of the way back mirrors the first three quarters
  EXPECT_NEAR(x(box), ease(EaseCurve::easeInQuad, 0, 1, 0.75f), 1e-5f);
}

// A running move is replaced by a new move even if the two have no axis in common, while the scale
// tween goes on. The old move stops at x = 1.5 after 30 frames, and neither finishing nor being
// replaced brings it back to 3 or calls its callback.
TEST_F(TweenTest, NewRequestReplacesOnlyItsOwnKind) {
  int firstMoveDone = 0, scaleDone = 0;
  TweenSpec first = moveTo(3, {}, {}, 1.0);
  first.onComplete = [&] { ++firstMoveDone; };
  TweenSpec grow = scaleTo(2, 2, {}, 1.0);
  grow.onComplete = [&] { ++scaleDone; };
  tweens().start(box, first);
  tweens().start(box, grow);
  frames(30);
  tweens().start(box, moveTo({}, 5, {}, 1.0));
  // The scale and the new move; a count of 3 would mean both moves were running side by side.
  EXPECT_EQ(tweens().count(), 2u);
  frames(30);
  EXPECT_EQ(box.transform().localScale(), glm::vec3(2, 2, 1)) << "the scale tween kept running";
  EXPECT_EQ(scaleDone, 1);
  EXPECT_NEAR(x(box), 1.5f, 1e-5f) << "the first move stopped where it was";
  frames(30);
  EXPECT_EQ(box.transform().position(), glm::vec3(1.5f, 5, 0));
  frames(30);
  EXPECT_NEAR(x(box), 1.5f, 1e-5f);
  EXPECT_EQ(firstMoveDone, 0) << "a replaced tween never completes";
}

// Stops a move, a scale and a rotation still in its delay with one call, and leaves the object
// where it stood. The 200 further frames run beyond frame 180, when the rotation would have ended
// after 2 s of delay and 1 s of turning.
TEST_F(TweenTest, StopCancelsEveryTweenOfTheObjectOnly) {
  Object& other = engine.create("other");
  bool called = false;
  TweenSpec move = moveTo(3, {}, {}, 1.0);
  move.onComplete = [&] { called = true; };
  TweenSpec delayed = rotateTo({}, {}, 90, 1.0);
  delayed.delay = 2;
  tweens().start(box, move);
  tweens().start(box, scaleTo(2, {}, {}, 1.0));
  tweens().start(box, delayed);
  tweens().start(other, moveTo(3, {}, {}, 1.0));
  frames(30);
  tweens().stop(box);
  EXPECT_FALSE(tweens().isTweening(box));
  EXPECT_TRUE(tweens().isTweening(other));
  const glm::vec3 position = box.transform().position(), scale = box.transform().localScale();
  frames(200);
  EXPECT_EQ(box.transform().position(), position);
  EXPECT_EQ(box.transform().localScale(), scale);
  EXPECT_EQ(box.transform().localEulerAngles().z, 0) << "the delayed rotation never started";
  EXPECT_FALSE(called);
  EXPECT_EQ(x(other), 3);
}

// The parent doubles x and stands at 10, so local x = 1 is world x = 12. Moving the parent halfway
// through separates the two kinds of tween: one keeps its world path, the other its local path.
TEST_F(TweenTest, WorldAndLocalMovesUnderAMovingParent) {
  Object& parent = engine.create("parent");
  parent.transform().setPosition({10, 0, 0});
  parent.transform().setLocalScale({2, 2, 1});
  Object& world = engine.create("world", &parent);
  Object& local = engine.create("local", &parent);
  tweens().start(world, moveTo(12, {}, {}, 1.0));
  TweenSpec spec = moveTo(2, {}, {}, 1.0);
  spec.local = true;
  tweens().start(local, spec);
  frames(30);
  EXPECT_NEAR(x(world), 11, 1e-5f);
  EXPECT_NEAR(local.transform().localPosition().x, 1, 1e-5f);
  EXPECT_NEAR(x(local), 12, 1e-5f);
  // With the parent at 20, world x = 12 needs a local x of (12 - 20) / 2 = -4, and local x = 2
  // lies at 20 + 2 * 2 = 24 in the world.
  parent.transform().setPosition({20, 0, 0});
  frames(30);
  EXPECT_NEAR(x(world), 12, 1e-5f) << "a world move ends on its world target";
  EXPECT_NEAR(world.transform().localPosition().x, -4, 1e-5f);
  EXPECT_EQ(local.transform().localPosition().x, 2) << "a local move ends on its local target";
  EXPECT_NEAR(x(local), 24, 1e-5f);
}

// Smallest angle between two directions, from 0 to 180, with full turns ignored: 350 and 10 give
// 340, then 20. Needed because a rotation may read back as 350 where the test wrote -10.
float angleBetween(float a, float b) {
  float d = std::fmod(std::abs(a - b), 360.0f);
  return d > 180 ? 360 - d : d;
}

// Each axis turns by at most 180 degrees. From 0 to 270 that means 90 degrees backwards, so
// halfway is 315 and not 135; 765 is two full turns plus 45, and just the 45 is turned.
TEST_F(TweenTest, RotationTakesTheShortestWayPerAxis) {
  struct Case {
    float from, to, halfway;
  };
  const Case cases[] = {
      {350, 10, 0}, {10, 350, 0}, {0, 270, 315}, {30, 200, 115}, {200, 30, 115}, {0, 765, 22.5f}, {20, -30, 355},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    Object& o = engine.create("spinner");
    o.transform().setLocalEulerAngles({0, 0, c.from});
    TweenSpec spec = rotateTo({}, {}, c.to, 1.0);
    spec.local = true;
    tweens().start(o, spec);
    const float way = angleBetween(c.from, c.to);
    for (int f = 1; f <= 60; ++f) {
      frames(1);
      const float z = o.transform().localEulerAngles().z;
      // Both distances have to stay within the short arc. Going the wrong way raises the distance
      // to the target at once: from 350 to 10 the first frame of the long way would make it about
      // 25.7 instead of less than 20. ASSERT stops at the first bad frame.
      ASSERT_LE(angleBetween(z, c.from), way + 1e-3f) << "frame " << f << " left the short arc at " << z;
      ASSERT_LE(angleBetween(z, c.to), way + 1e-3f) << "frame " << f << " left the short arc at " << z;
      if (f == 30) {
        EXPECT_NEAR(angleBetween(z, c.halfway), 0, 1e-3f);
      }
    }
    EXPECT_NEAR(angleBetween(o.transform().localEulerAngles().z, c.to), 0, 1e-3f);
    EXPECT_NEAR(o.transform().localEulerAngles().x, 0, 1e-3f);
    EXPECT_NEAR(angleBetween(o.transform().localEulerAngles().y, 0), 0, 1e-3f);
  }
}

// The target of a rotation without local is a world angle. The child turns from 100 to 80 in the
// world, passing 90 halfway, and its own angle ends at 80 - 90 = -10.
TEST_F(TweenTest, WorldRotationOfAChildAndUntouchedAxes) {
  Object& parent = engine.create("parent");
  parent.transform().setLocalEulerAngles({0, 0, 90});
  Object& child = engine.create("child", &parent);
  child.transform().setLocalEulerAngles({0, 0, 10});  // world z = 100
  tweens().start(child, rotateTo({}, {}, 80, 1.0));
  frames(30);
  EXPECT_NEAR(child.transform().eulerAngles().z, 90, 1e-3f);
  frames(30);
  EXPECT_NEAR(child.transform().eulerAngles().z, 80, 1e-3f);
  EXPECT_NEAR(angleBetween(child.transform().localEulerAngles().z, -10), 0, 1e-3f);

  // An x turn past 90 must not disturb the other axes even though the rotation then
  // reads back with other angles.
  box.transform().setLocalEulerAngles({0, 0, 30});
  TweenSpec tilt = rotateTo(150, {}, {}, 1.0);
  tilt.local = true;
  tweens().start(box, tilt);
  frames(60);
  const glm::quat expected = Transform::quatFromEuler({150, 0, 30});
  // Compares rotations instead of angles, since several sets of angles describe the same rotation.
  // The absolute value is needed because q and -q are the same rotation too, with a dot product of
  // 1 or -1.
  EXPECT_NEAR(std::abs(glm::dot(box.transform().localRotation(), expected)), 1, 1e-5f);
}

// The factor 0.4330127 is the punch value for t = 0.1 from kCurves, applied to a distance of 1.
// The end has to be exactly 1, the start, although the target is 2.
TEST_F(TweenTest, PunchShakesAndReturnsToStart) {
  box.transform().setPosition({1, 0, 0});
  tweens().start(box, moveTo(2, {}, {}, 1.0, EaseCurve::punch));
  frames(6);  // t = 0.1: the first swing goes most of the way towards the target
  EXPECT_NEAR(x(box), 1 + 0.4330127f, 1e-5f);
  frames(54);
  EXPECT_EQ(x(box), 1);
  EXPECT_FALSE(tweens().isTweening(box));
}

// The callback adds a tween while the runner is still in its step. The new one must wait for the
// next frame: at frame 31 it has moved 1 / 30, and it ends on frame 60, 30 frames after the first.
TEST_F(TweenTest, TweenChainedFromCompletionStartsNextFrame) {
  TweenSpec first = moveTo(1, {}, {}, 0.5);
  first.onComplete = [&] { tweens().start(box, moveTo(2, {}, {}, 0.5)); };
  tweens().start(box, first);
  frames(30);
  EXPECT_EQ(x(box), 1) << "the end of the first is shown for a frame";
  frames(1);
  EXPECT_NEAR(x(box), 1 + 1.0f / 30, 1e-5f);
  frames(29);
  EXPECT_EQ(x(box), 2);
}

// A callback may also remove tweens during the step. The position reached by other at frame 30 is
// not fixed here, just that it stays put; left running, it would have arrived at 5 by frame 60.
TEST_F(TweenTest, StopFromCompletionOfAnotherTween) {
  Object& other = engine.create("other");
  TweenSpec first = moveTo(1, {}, {}, 0.5);
  first.onComplete = [&] { tweens().stop(other); };
  tweens().start(box, first);
  tweens().start(other, moveTo(5, {}, {}, 1.0));
  frames(30);
  const float stoppedAt = x(other);
  frames(40);
  EXPECT_EQ(x(other), stoppedAt);
  EXPECT_EQ(tweens().count(), 0u);
}

// Covers destruction between frames and destruction in the middle of a step. In both cases the
// tweens vanish without calling their callbacks.
TEST_F(TweenTest, DestroyedObjectDropsItsTweens) {
  Object& doomed = engine.create("doomed");
  Object& later = engine.create("later");
  bool doomedDone = false, laterDone = false;
  TweenSpec a = moveTo(3, {}, {}, 1.0);
  a.onComplete = [&] { doomedDone = true; };
  tweens().start(doomed, a);
  tweens().start(doomed, scaleTo(2, {}, {}, 1.0));
  // Destroyed by a callback earlier in the same step as its own last step.
  TweenSpec killer = moveTo(1, {}, {}, 0.5);
  // Both half-second tweens end in frame 30, and this one was started first. When its callback
  // returns, the runner still has the tween of the destroyed object ahead of it and must skip it.
  killer.onComplete = [&] { engine.destroy(later); };
  tweens().start(box, killer);
  TweenSpec b = moveTo(1, {}, {}, 0.5);
  b.onComplete = [&] { laterDone = true; };
  tweens().start(later, b);

  frames(10);
  engine.destroy(doomed);
  EXPECT_FALSE(tweens().isTweening(doomed));
  frames(100);  // under the sanitizer build any touch of a freed object fails here
  EXPECT_FALSE(doomedDone);
  EXPECT_FALSE(laterDone);
  EXPECT_EQ(tweens().count(), 0u);
  EXPECT_EQ(x(box), 1);

  // A request on an object already destroyed is ignored.
  Object& gone = engine.create("gone");
  engine.destroy(gone);
  tweens().start(gone, moveTo(1, {}, {}, 1.0));
  EXPECT_EQ(tweens().count(), 0u);
}

// A ping-pong tween has no end of its own, so a count of 0 can just come from its object being
// destroyed. The test reads nothing from box after clearScene().
TEST_F(TweenTest, TweensEndWithTheScene) {
  // Objects of a scene are destroyed by a load; their looping tweens go with them.
  TweenSpec spin = rotateTo({}, {}, 5, 1.0);
  spin.loop = LoopMode::pingPong;
  tweens().start(box, spin);
  engine.world().clearScene();
  frames(3);
  EXPECT_EQ(tweens().count(), 0u);
}

}  // namespace
}  // namespace engine
