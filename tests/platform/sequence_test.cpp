// Timed sequences and delayed calls against the frame clock.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "support/frame.h"

using namespace engine;

namespace {

using testing_support::kFrame;

// Records the value and frame of each step in members, so a test can read them after the coroutine
// has moved on or ended.
struct Soak : Component {
  std::vector<float> values;
  std::vector<uint64_t> frames;
  bool finished = false;
  TimedSequence fade() {
    // Adding 0.05f gathers rounding: the sum after 0.95 lands just above 1, so the loop ends after
    // twenty values and never records 1.
    for (float a = 0; a <= 1; a += 0.05f) {
      values.push_back(a);
      frames.push_back(engine().frame());
      co_await seconds(0.05);
    }
    finished = true;
  }
};

struct Starter : Component {
  std::vector<std::string> log;
  bool started = false;
  TimedSequence steps() {
    log.push_back("first");
    co_await nextFrame();
    log.push_back("second");
    co_await seconds(0.5);
    log.push_back("third");
  }
  void onFrame() override {
    // Without this guard each later frame would start another copy of the sequence.
    if (started) return;
    started = true;
    // start runs steps up to its first co_await before it returns, so "first" is logged ahead of
    // "after start".
    start(steps());
    log.push_back("after start");
  }
};

}  // namespace

TEST(Sequences, FloatLoopOfSmallWaitsMakesTwentyStepsEndingAtPointNineFive) {
  Engine e;
  auto& soak = e.create("cotton").add<Soak>();
  soak.start(soak.fade());
  // Twenty waits of three frames take 60 frames; the other ten are slack.
  for (int i = 0; i < 70; ++i) e.step(kFrame);
  ASSERT_EQ(soak.values.size(), 20u);
  EXPECT_FLOAT_EQ(soak.values.back(), 0.95f);
  EXPECT_TRUE(soak.finished);
  // Each 0.05 s wait is exactly three frames of 1/60 s, not four.
  for (size_t i = 1; i < soak.frames.size(); ++i) EXPECT_EQ(soak.frames[i] - soak.frames[i - 1], 3u) << i;
}

TEST(Sequences, StartRunsTheFirstStepAtOnceThenWaitsFrameAndSeconds) {
  Engine e;
  auto& s = e.create("o").add<Starter>();
  e.step(kFrame);  // frame 1: started from the frame step
  EXPECT_EQ(s.log, (std::vector<std::string>{"first", "after start"}));
  e.step(kFrame);  // frame 2: the next frame
  EXPECT_EQ(s.log.back(), "second");
  // The wait began in frame 2; 29 frames make about 0.483 s, still short of 0.5.
  for (int i = 0; i < 29; ++i) e.step(kFrame);
  EXPECT_EQ(s.log.back(), "second");
  e.step(kFrame);  // 30 frames of 1/60 s make the 0.5 s wait
  EXPECT_EQ(s.log.back(), "third");
}

TEST(Sequences, DestroyingTheOwnerEndsSequencesAndDropsDelayedCalls) {
  Engine e;
  Object& o = e.create("o");
  auto& soak = o.add<Soak>();
  soak.start(soak.fade());
  int calls = 0;
  soak.after(0.1, [&] { ++calls; });
  e.step(kFrame);
  Object& other = e.create("other");
  auto& keeper = other.add<Soak>();
  // The surviving owner's call adds 100, so the total tells the two apart: 100 means only this one
  // ran, 101 that the dropped one did too.
  keeper.after(0.1, [&] { calls += 100; });
  e.destroy(o);
  for (int i = 0; i < 120; ++i) e.step(kFrame);
  EXPECT_EQ(calls, 100);
  EXPECT_EQ(e.world().liveObjectCount(), 1u);
}

TEST(DelayedCalls, RunOnceWhenDueInOrderAndSeveralMayBePending) {
  Engine e;
  auto& c = e.create("o").add<Soak>();
  std::vector<std::string> order;
  // Scheduled first but due last: calls run by due time, and the two due at 0.5 s run in the order
  // they were added.
  c.after(1.0, [&] { order.push_back("late"); });
  c.after(0.5, [&] { order.push_back("early"); });
  c.after(0.5, [&] { order.push_back("early too"); });
  c.after(0, [&] { order.push_back("now"); });
  e.step(kFrame);
  EXPECT_EQ(order, (std::vector<std::string>{"now"}));
  for (int i = 0; i < 29; ++i) e.step(kFrame);
  EXPECT_EQ(order, (std::vector<std::string>{"now", "early", "early too"}));
  for (int i = 0; i < 40; ++i) e.step(kFrame);
  EXPECT_EQ(order, (std::vector<std::string>{"now", "early", "early too", "late"}));
}
