// The watch-a-video button: its first second, its availability across the three networks,
// the order it plays them in, the reward that asks for the next video, and its end.
#include "ads/Dravik_Rewarded_Canvas.h"
#include "ads_fixture.h"
#include "platform/ui.h"

using namespace ads_test;
using engine::ShowResult;
using salon::Dravik_Rewarded_Canvas;
using salon::DravikAds;

namespace {

// The ad ids are static members of DravikAds, so the constructor sets them before a test adds a
// button. Tests that reset the statics for an engine of their own must set them again.
class CanvasTest : public AdsTest {
 protected:
  CanvasTest() {
    DravikAds::rewarded_id = Ids::rewarded;
    DravikAds::marvo_rewarded_id = Ids::marvoRewarded;
  }

  // The button as a scene gives it: its own look until the component takes over.
  Dravik_Rewarded_Canvas& addButton(bool interactable = false, float alpha = 0.6f) {
    engine::Object& canvas = e.create("Canvas");
    canvas.add<engine::Canvas>();
    engine::Object& o = e.create("watchVideoBtn", &canvas);
    // The image and button are added before the component, which takes over their look later. The
    // pointers kept here let the tests read that look.
    image = &o.add<engine::Image>();
    image->color = engine::Color::white(alpha);
    button = &o.add<engine::Button>();
    button->interactable = interactable;
    return o.add<Dravik_Rewarded_Canvas>();
  }
  // Started (first frame) and a second on: initialised, its first videos asked for.
  Dravik_Rewarded_Canvas& initialised() {
    auto& c = addButton();
    // The extra frame is the one in which the button starts; its second counts from there. The
    // videos have been requested when this returns, but not loaded.
    run(1.0 + kFrame);
    return c;
  }

  // Both are null until addButton runs and then point to the parts of the button added last.
  engine::Image* image = nullptr;
  engine::Button* button = nullptr;
};

TEST_F(CanvasTest, DuringItsFirstSecondTheButtonKeepsTheLookTheSceneGaveIt) {
  for (bool interactable : {true, false}) {
    SCOPED_TRACE(interactable ? "interactable in the scene" : "not interactable in the scene");
    // Each round has its own engine, and the statics are reset so that nothing carries over from
    // the round before. The id set by the fixture is lost with them and is set again.
    engine::resetStatics();
    DravikAds::rewarded_id = Ids::rewarded;
    testing_support::TempData d;
    engine::Engine eng(engine::EngineConfig{d.path()});
    engine::Object& o = eng.create("watchVideoBtn");
    auto& img = o.add<engine::Image>();
    // The component uses 0.6 and 1.0 itself, so 0.3 can only be the value given here.
    img.color = engine::Color::white(0.3f);
    auto& b = o.add<engine::Button>();
    b.interactable = interactable;
    auto& c = o.add<Dravik_Rewarded_Canvas>();
    // Its scene starts in the first frame; a second later, in frame 61, it initialises.
    for (int f = 0; f < 61; ++f) eng.step(kFrame);
    EXPECT_EQ(b.interactable, interactable);
    EXPECT_FLOAT_EQ(img.color.a, 0.3f);
    EXPECT_FALSE(c.is_Video_Loaded()) << "requested, not loaded yet";
    eng.step(kFrame);
    EXPECT_FALSE(b.interactable) << "from the next frame on it follows the networks";
    EXPECT_FLOAT_EQ(img.color.a, 0.6f);
    // Thirty frames are half a second, the time the requested video needs to load.
    for (int f = 0; f < 30; ++f) eng.step(kFrame);
    EXPECT_TRUE(b.interactable);
    EXPECT_FLOAT_EQ(img.color.a, 1.0f);
  }
}

// Says which of the three networks can supply a video in a case.
struct Availability {
  bool primary, secondary, video;
};

class AvailabilityTest : public CanvasTest, public ::testing::WithParamInterface<Availability> {};

TEST_P(AvailabilityTest, TheButtonIsAvailableWhileAnyNetworkHasAVideo) {
  const Availability& a = GetParam();
  // The first two networks fill unless told not to. The video network works the other way round:
  // it has nothing here unless its placement is made ready by hand.
  if (!a.primary) ads().setFill(AdNetworkId::Primary, false);
  if (!a.secondary) ads().setFill(AdNetworkId::Secondary, false);
  if (a.video) ads().video().setReady("rewardedVideo", true);
  // The button starts out looking available, so a case without a video passes only if the
  // component really turns it off.
  auto& c = addButton(true, 1.0f);
  // The first second, half a second of loading and a few frames for the look to follow.
  run(1.6);
  const bool any = a.primary || a.secondary || a.video;
  EXPECT_EQ(c.is_Video_Loaded(), any);
  EXPECT_EQ(button->interactable, any);
  EXPECT_FLOAT_EQ(image->color.a, any ? 1.0f : 0.6f);
  EXPECT_FLOAT_EQ(image->color.r, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Networks, AvailabilityTest,
                         ::testing::Values(Availability{false, false, false}, Availability{true, false, false},
                                           Availability{false, true, false}, Availability{false, false, true},
                                           Availability{true, true, true}));

TEST_F(CanvasTest, TheSecondaryVideoPlaysFirstAndTheNextIsAskedForFiveSecondsLater) {
  viewer().setMode(ViewerMode::Manual);
  ads().video().setReady("rewardedVideo", true);
  auto& c = addButton();
  run(1.6);
  // Both videos are loaded and the third network is ready, so playing the secondary one is a real
  // choice of order.
  ASSERT_TRUE(ads().primary().rewardedVideo()->isLoaded());
  const double at = e.now();
  c.Show_Mediation_Rewarded_Ad();
  ASSERT_NE(viewer().fullScreen(), nullptr);
  EXPECT_EQ(viewer().fullScreen()->sender.network, "secondary");
  EXPECT_TRUE(ads().primary().rewardedVideo()->isLoaded()) << "the primary one is left for later";
  auto shown = c.secondaryVideo();
  // Five seconds until the next video is asked for, and half a second for it to load while the
  // first is still on screen.
  run(5.6);
  EXPECT_NEAR(tracedAt("secondary rewarded video #2") - at, 5.0, 1e-6) << traceDump();
  auto newer = c.secondaryVideo();
  ASSERT_NE(newer, shown);
  // The component already holds the newer video when the older one closes. The close must dispose
  // the one that was shown and leave the newer one loaded.
  closeAd();  // more than five seconds after the show
  frames(1);
  EXPECT_EQ(logs.count("Rewarded video ad did close."), 1u);
  EXPECT_TRUE(shown->disposed());
  EXPECT_FALSE(newer->disposed());
  c.Show_Mediation_Rewarded_Ad();
  ASSERT_NE(viewer().fullScreen(), nullptr);
  EXPECT_EQ(viewer().fullScreen()->sender.id, newer->sender().id) << "the one loaded meanwhile plays";
}

TEST_F(CanvasTest, WithoutASecondaryVideoThePrimaryPlaysAndOnlyTheRewardAsksForTheNext) {
  ads().setFill(AdNetworkId::Secondary, false);
  auto& c = addButton();
  run(1.6);
  const size_t loadsBefore = traced("primary rewarded video \"rewarded-A\": load");
  c.Show_Mediation_Rewarded_Ad();
  ASSERT_NE(viewer().fullScreen(), nullptr);
  EXPECT_EQ(viewer().fullScreen()->sender.network, "primary");
  EXPECT_EQ(traced("primary rewarded video \"rewarded-A\": load"), loadsBefore) << "no request at the show";
  // The viewer watches for one second, so the reward and the close both fall within this time.
  run(1.1);  // watched to the end: rewarded, then closed
  const double rewardedAt = tracedAt("event rewarded coins 10");
  ASSERT_GT(rewardedAt, 0);
  run(1.2);
  // The handler only sets the flag; the next frame step asks for a video a second later.
  double next = -1;
  // The loop keeps the last matching request after the reward. Its distance from the reward must
  // be one frame, in which the flag is seen, plus the one-second wait.
  for (auto& l : trace)
    if (l.time > rewardedAt && l.text == "primary rewarded video \"rewarded-A\": load, child-directed") next = l.time;
  EXPECT_NEAR(next - rewardedAt, kFrame + 1.0, 1e-6) << traceDump();

  // Closed without a reward: the button asks for nothing.
  viewer().setMode(ViewerMode::Manual);
  // Gives the video just asked for the time to finish loading, so that there is one to show.
  run(0.5);
  c.Show_Mediation_Rewarded_Ad();
  ASSERT_NE(viewer().fullScreen(), nullptr);
  closeAd();
  const size_t loads = traced("primary rewarded video \"rewarded-A\": load");
  // A request after a reward would come after a frame and a second, so three seconds are enough to
  // show that none follows.
  run(3);
  EXPECT_EQ(traced("primary rewarded video \"rewarded-A\": load"), loads);
}

TEST_F(CanvasTest, WithOnlyTheVideoNetworkReadyItsVideoPlaysInTheFirstStep) {
  ads().setFill(AdNetworkId::Primary, false);
  ads().setFill(AdNetworkId::Secondary, false);
  // Offline, the primary failure handler asks for nothing more, so only the video network can make
  // the button available.
  e.setReachability(engine::Reachability::None);
  auto& c = addButton();
  run(1.6);
  EXPECT_FALSE(c.is_Video_Loaded());
  ads().video().setReady("rewardedVideo", true);
  // No frame is stepped in between: the answer is read from the networks at the call.
  EXPECT_TRUE(c.is_Video_Loaded());
  for (ShowResult result : {ShowResult::Failed, ShowResult::Skipped, ShowResult::Finished}) {
    SCOPED_TRACE(engine::showResultName(result));
    ads().setVideoResult(result);
    ads().video().setReady("rewardedVideo", true);
    const size_t lines = logs.lines.size();
    c.Show_Mediation_Rewarded_Ad();
    // A Failed result never puts an ad on screen, so there is nothing to look at in that round.
    if (result != ShowResult::Failed) {
      ASSERT_NE(viewer().fullScreen(), nullptr) << "shown in the call, by the sequence's first step";
      EXPECT_EQ(viewer().fullScreen()->sender.unit, "rewardedVideo");
    }
    run(1.1);
    EXPECT_EQ(logs.lines.size(), lines) << "the result changes nothing";
    EXPECT_EQ(traced(std::string("event result ") + engine::showResultName(result)), 1u);
  }
}

TEST_F(CanvasTest, ShowingTheSecondaryVideoBeforeItLoadedSaysSoAndChangesNothing) {
  auto& c = initialised();
  const size_t creates = traced(": create");
  c.Show_Marvo_RewardedVideo();
  EXPECT_EQ(logs.count("Ad not loaded. Click load to request an ad."), 1u);
  EXPECT_EQ(viewer().fullScreen(), nullptr);
  // Longer than the five seconds after which a successful show would ask for the next video.
  run(6);
  EXPECT_EQ(traced(": create"), creates) << "no new video is asked for";
}

TEST_F(CanvasTest, ADestroyedButtonUnsubscribesAndItsHandlersNeverRunAgain) {
  auto& c = initialised();
  auto video = ads().primary().rewardedVideo();
  EXPECT_EQ(video->OnAdLoaded.held(), 1u);
  EXPECT_EQ(video->OnAdRewarded.held(), 1u);
  EXPECT_EQ(video->OnAdLeavingApplication.held(), 1u);
  e.destroy(c.object());
  for (size_t held : {video->OnAdLoaded.held(), video->OnAdFailedToLoad.held(), video->OnAdOpening.held(),
                      video->OnAdStarted.held(), video->OnAdRewarded.held(), video->OnAdClosed.held(),
                      video->OnAdLeavingApplication.held()})
    EXPECT_EQ(held, 0u) << "a subscription outlived the button";
  // The shared video object outlives the button. It is loaded, shown and watched to the end, so a
  // handler left behind would have the chance to write to the log.
  const size_t lines = logs.lines.size();
  video->load(engine::AdRequest{true}, "other");
  run(0.6);
  video->show();
  run(1.2);
  EXPECT_EQ(logs.lines.size(), lines) << logs.lines.back().text;
}

TEST_F(CanvasTest, TheComponentsOwnFailureHandlerRetriesOnlyWhileReachable) {
  for (auto reach : {engine::Reachability::None, engine::Reachability::Carrier}) {
    engine::resetStatics();
    DravikAds::rewarded_id = Ids::rewarded;
    testing_support::TempData d;
    engine::Engine eng(engine::EngineConfig{d.path()});
    eng.setReachability(reach);
    // With the fill off each load fails, online or not, so the two rounds differ only in whether
    // the handler may try again.
    eng.adNetworks().setFill(AdNetworkId::Primary, false);
    int loads = 0;
    eng.adNetworks().addTraceSink([&](const engine::AdTraceLine& l) {
      loads += l.text == "primary rewarded video \"rewarded-A\": load, child-directed";
    });
    engine::Object& o = eng.create("btn");
    o.add<engine::Image>();
    o.add<engine::Button>();
    o.add<Dravik_Rewarded_Canvas>();
    // Thirteen seconds hold the requests at 1, 6.5 and 12 s; the next would come at 17.5 s. That
    // makes three when reachable, and just the first one when offline.
    for (int f = 0; f < 60 * 13; ++f) eng.step(kFrame);
    // Asked at 1 s; each failure half a second later asks again 5 s on.
    EXPECT_EQ(loads, reach == engine::Reachability::None ? 1 : 3);
  }
}

}  // namespace
