// The engine's seam for parts outside the world (frame services) and its one timer queue:
// the world's delayed calls (step 8) and the services' deliveries (step 8b).
#include <gtest/gtest.h>

#include <memory>

#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/pointer.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60;
using Lines = std::vector<std::string>;

// Writes a line for each stage it is called in; the leading number is the engine step it belongs
// to. The frame line is written once per Noter, which keeps later steps of the same test free of
// it.
struct Noter : Component {
  Lines* out = nullptr;
  bool framed = false;
  void onFrame() override {
    if (!framed) out->push_back("4 frame");
    framed = true;
  }
  void onPointerPress() override { out->push_back("5 scene press"); }
  TimedSequence nextFrameNote() {
    co_await nextFrame();
    out->push_back("7 sequence");
  }
  // The text is captured by value because the call runs in a later step, after the argument is
  // gone.
  void note(double seconds, std::string what) {
    after(seconds, [this, what] { out->push_back(what); });
  }
};

// Notes the pointer only while it is down, though it may be asked without a press. Returning true
// from takePointer keeps the press from the scene's objects.
struct Service : FrameService {
  Lines* out = nullptr;
  bool take = false;
  bool takePointer(const FrameInput& input) override {
    if (input.pointerDown) out->push_back("5 service pointer");
    return take;
  }
  void afterDelayedCalls() override { out->push_back("8b service"); }
};

// The target's 15 x 10 collider fills the camera's view, so a press at the canvas origin reaches
// the Noter unless a service takes it.
struct Scene {
  Engine e;
  Lines out;
  Noter* noter = nullptr;
  Handled deliveries;  // the owner of the deliveries below
  Scene() {
    Object& cam = e.create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setLocalPosition({0, 0, -10});
    cam.add<Camera>();
    Object& target = e.create("target");
    target.add<BoxCollider>().size = {15, 10};
    noter = &target.add<Noter>();
    noter->out = &out;
  }
  void deliver(double delay, std::string what) {
    // The queue wants an absolute due time, hence the current time plus the delay; the component's
    // after takes the delay itself.
    e.timers().schedule(TimerLane::Deliveries, e.now() + delay, deliveries, [this, what] { out.push_back(what); });
  }
};

// One step passes through all the stages, and everything is registered out of order so that the
// order of the lines can only come from the engine.
TEST(FrameServices, AreAskedForThePointerInStep5AndActAfterTheDeliveriesOfStep8b) {
  for (bool take : {false, true}) {
    SCOPED_TRACE(take ? "taking the pointer" : "leaving the pointer");
    Scene s;
    Service service;
    service.out = &s.out;
    service.take = take;
    s.e.addFrameService(service);
    s.e.setPointer({s.e.pointer().screenFromCanvas({0, 0}), true});
    s.noter->start(s.noter->nextFrameNote());
    s.noter->note(0, "8 delayed call");
    s.deliver(0, "8b delivery");
    // Half a frame long, so the tween completes within the single step.
    TweenSpec tween = moveTo(1.0f, {}, {}, kFrame / 2);
    tween.onComplete = [&] { s.out.push_back("9 tween"); };
    s.e.tweens().start(s.noter->object(), tween);
    s.e.step(kFrame);
    Lines want{"4 frame", "5 service pointer", "5 scene press", "7 sequence", "8 delayed call", "8b delivery",
               "8b service", "9 tween"};
    // Taking the pointer removes the scene's press and nothing else; the order of the rest must
    // not move.
    if (take) std::erase(want, "5 scene press");
    EXPECT_EQ(s.out, want);
  }
}

TEST(FrameServices, ADestroyedServiceDropsOutAndTheOthersStayAsked) {
  Scene s;
  auto gone = std::make_unique<Service>();
  Service kept;
  gone->out = &s.out;
  kept.out = &s.out;
  // If the destroyed service were still asked, it would take the pointer and the scene press would
  // be missing from the list.
  gone->take = true;
  s.e.addFrameService(*gone);
  s.e.addFrameService(kept);
  gone.reset();
  s.e.setPointer({s.e.pointer().screenFromCanvas({0, 0}), true});
  s.e.step(kFrame);
  EXPECT_EQ(s.out, (Lines{"4 frame", "5 service pointer", "5 scene press", "8b service"}));
}

// The frame lasts about 16.7 ms, so all but the 20 ms call are due. The calls at 12 and 15 ms
// still come before the deliveries at 5 and 10 ms: the lane decides first, then the due time, and
// for the two at 5 ms the order of scheduling.
TEST(TimerQueue, DelayedCallsRunBeforeTheDeliveriesOfAFrameEachByDueTimeThenScheduling) {
  Scene s;
  s.deliver(0.010, "delivery at 10 ms");
  s.deliver(0.005, "delivery at 5 ms");
  s.deliver(0.005, "delivery at 5 ms, scheduled later");
  s.noter->note(0.015, "call at 15 ms");
  s.noter->note(0.012, "call at 12 ms");
  s.noter->note(0.02, "call at 20 ms");  // due after this frame
  s.e.step(kFrame);
  EXPECT_EQ(s.out, (Lines{"4 frame", "call at 12 ms", "call at 15 ms", "delivery at 5 ms",
                          "delivery at 5 ms, scheduled later", "delivery at 10 ms"}));
}

// New entries with no delay are already due, yet a lane does not pick up what it adds to itself,
// so a call that keeps rescheduling cannot hold up the frame. Only the delivery made by a call
// still runs in the same frame, as its lane has its turn later.
TEST(TimerQueue, WhatALaneSchedulesWhileItRunsWaitsForItsNextRun) {
  Scene s;
  s.noter->after(0, [&] {
    s.out.push_back("call");
    s.noter->note(0, "call from a call");
    s.deliver(0, "delivery from a call");  // the deliveries of this frame are still to run
  });
  s.e.timers().schedule(TimerLane::Deliveries, 0, s.deliveries, [&] {
    s.out.push_back("delivery");
    s.deliver(0, "delivery from a delivery");
    s.noter->note(0, "call from a delivery");
  });
  s.e.step(kFrame);
  EXPECT_EQ(s.out, (Lines{"4 frame", "call", "delivery", "delivery from a call"}));
  s.out.clear();
  s.e.step(kFrame);
  EXPECT_EQ(s.out, (Lines{"call from a call", "call from a delivery", "delivery from a delivery"}));
}

TEST(TimerQueue, ACallWhoseOwnerIsGoneNeverRuns) {
  Scene s;
  Noter& doomed = s.e.create("doomed").add<Noter>();
  doomed.out = &s.out;
  // Scheduled before the doomed component's own call and due at the same time, so it runs first
  // and destroys the owner in the middle of the lane's run.
  s.noter->after(0, [&] { s.e.destroy(doomed.object()); });
  doomed.note(0, "the destroyed component's call");
  {
    // This owner dies at the end of the block, before any step, which covers the other case: a
    // timer orphaned while it waits.
    Handled gone;
    s.e.timers().schedule(TimerLane::Deliveries, 0, gone, [&] { s.out.push_back("a gone owner's delivery"); });
  }
  s.e.step(kFrame);
  // One line from each of the two Noters, as both are alive when the frame begins.
  EXPECT_EQ(s.out, (Lines{"4 frame", "4 frame"}));
  // Entries whose owner has gone must also leave the queue, not just stay silent in it.
  EXPECT_EQ(s.e.timers().size(), 0u);
}

}  // namespace
