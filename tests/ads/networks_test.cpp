// The three test networks on their own: latency, fill and failures, delivery through the
// frame loop, banners that show themselves, disposal, the one rewarded-video object, the
// video placements, the simulated viewer and the pointer while an ad is up.
#include <cmath>
#include <functional>

#include "ads_fixture.h"
#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/pointer.h"
#include "platform/registry.h"

using namespace ads_test;
using engine::AdEventArgs;
using engine::AdFailedToLoadEventArgs;
using engine::AdRequest;
using engine::AdSender;
using engine::BannerPlace;
using engine::BannerSize;
using engine::ShowResult;

namespace {

// Counts the presses that reach its object. The rewarded-video test also uses it as a plain
// component that can own a subscription.
struct PressCounter : engine::Component {
  int presses = 0;
  void onPointerPress() override { ++presses; }
};
SALON_COMPONENT(PressCounter);

class NetworkTest : public AdsTest {};

TEST_F(NetworkTest, ALoadCompletesAfterItsLatencyAndNeverInsideTheCall) {
  struct Case {
    double latency;
    int framesBefore;  // frames that still see nothing
  };
  // At 60 frames a second, 0.25 s is 15 frames, so 14 see nothing and the 15th delivers; 0.5 s
  // gives 29 and the 30th. Even with no latency the event waits for the next frame.
  for (const Case c : {Case{0.25, 14}, Case{0.5, 29}, Case{0, 0}}) {
    SCOPED_TRACE("latency " + std::to_string(c.latency));
    ads().setLatency(AdNetworkId::Primary, c.latency);
    auto ad = ads().primary().createInterstitial("unit");
    int loaded = 0;
    ad->OnAdLoaded.add([&](const AdSender&, const AdEventArgs&) { ++loaded; });
    ad->load(AdRequest{true});
    EXPECT_EQ(loaded, 0) << "delivered inside the load call";
    EXPECT_FALSE(ad->isLoaded());
    frames(c.framesBefore);
    EXPECT_EQ(loaded, 0);
    frames(1);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(ad->isLoaded());
  }
}

TEST_F(NetworkTest, FailMakesTheNextLoadFailAndFillOffFailsEveryLoad) {
  ads().failNextLoad(AdNetworkId::Primary, "Network error 3");
  // With no latency a load is settled by the next frame, which is why the helper below steps just
  // one.
  ads().setLatency(AdNetworkId::Primary, 0);
  std::vector<std::string> failures;
  // Each call makes a new ad, loads it and steps the frame that delivers its result. The counters
  // live outside the helper, so they add up over all four loads.
  int loaded = 0;
  auto load = [&] {
    auto ad = ads().primary().createInterstitial("unit");
    ad->OnAdFailedToLoad.add([&](const AdSender&, const AdFailedToLoadEventArgs& a) { failures.push_back(a.message); });
    ad->OnAdLoaded.add([&](const AdSender&, const AdEventArgs&) { ++loaded; });
    ad->load({});
    frames(1);
  };
  load();
  load();
  EXPECT_EQ(failures, std::vector<std::string>{"Network error 3"});
  EXPECT_EQ(loaded, 1);
  // Unlike the queued failure, which one load uses up, this setting stays: both loads after it
  // fail.
  ads().setFill(AdNetworkId::Primary, false);
  load();
  load();
  EXPECT_EQ(failures, (std::vector<std::string>{"Network error 3", "No fill", "No fill"}));
  // The other networks keep their own settings.
  engine::Object& holder = e.create("holder");
  // The secondary network keeps its default fill, so this banner must load although the primary
  // one has just been switched off. It is registered with a live object because otherwise its
  // events would not be delivered.
  auto banner = ads().secondary().createBanner("p");
  banner->registerWith(holder);
  bool secondaryLoaded = false;
  banner->onLoaded = [&] { secondaryLoaded = true; };
  banner->load(engine::AdRequest{true});
  run(0.5);
  EXPECT_TRUE(secondaryLoaded);
}

TEST_F(NetworkTest, OfflineEveryLoadFailsWithNoNetworkAndTheQueuedFailureWaits) {
  engine::Object& holder = e.create("holder");
  // Each kind of load, started; the result reports the failure message ("" when it filled).
  struct Case {
    const char* what;
    AdNetworkId network;
    // Calling start begins a load and returns a reader. The reader is called after some frames
    // have run and gives the outcome; it also holds the ad object, which keeps it alive until
    // then.
    std::function<std::function<std::string()>()> start;
  };
  const Case cases[] = {
      {"primary banner", AdNetworkId::Primary,
       [&] {
         auto view = ads().primary().createBanner("b", BannerSize::Standard, BannerPlace::Top);
         // The starting text equals none of the expected outcomes, so a load that never reports
         // fails the test. The string is shared because the handlers run after this function has
         // returned.
         auto failure = std::make_shared<std::string>("none yet");
         view->OnAdLoaded.add([=](const AdSender&, const AdEventArgs&) { *failure = ""; });
         view->OnAdFailedToLoad.add([=](const AdSender&, const AdFailedToLoadEventArgs& a) { *failure = a.message; });
         view->load({});
         return [view, failure] { return *failure; };
       }},
      {"primary interstitial", AdNetworkId::Primary,
       [&] {
         auto ad = ads().primary().createInterstitial("i");
         auto failure = std::make_shared<std::string>("none yet");
         ad->OnAdLoaded.add([=](const AdSender&, const AdEventArgs&) { *failure = ""; });
         ad->OnAdFailedToLoad.add([=](const AdSender&, const AdFailedToLoadEventArgs& a) { *failure = a.message; });
         ad->load({});
         return [ad, failure] { return *failure; };
       }},
      {"primary rewarded video", AdNetworkId::Primary,
       [&] {
         auto& video = ads().primary().rewardedVideo();
         auto failure = std::make_shared<std::string>("none yet");
         // The rewarded video is one object for all loads, so handlers would pile up from round to
         // round. The ids are kept for the reader to remove them once it has the outcome.
         const int loaded = video->OnAdLoaded.add([=](const AdSender&, const AdEventArgs&) { *failure = ""; });
         const int failed = video->OnAdFailedToLoad.add(
             [=](const AdSender&, const AdFailedToLoadEventArgs& a) { *failure = a.message; });
         video->load({}, "r");
         return [video, failure, loaded, failed] {
           video->unsubscribe(loaded);
           video->unsubscribe(failed);
           return *failure;
         };
       }},
      {"secondary banner", AdNetworkId::Secondary,
       [&] {
         auto view = ads().secondary().createBanner("p");
         view->registerWith(holder);
         auto failure = std::make_shared<std::string>("none yet");
         view->onLoaded = [=] { *failure = ""; };
         view->onFailed = [=](const std::string& error) { *failure = error; };
         view->load(engine::AdRequest{true});
         return [view, failure] { return *failure; };
       }},
      {"secondary rewarded video", AdNetworkId::Secondary,
       [&] {
         auto ad = ads().secondary().createRewardedVideo("p");
         ad->registerWith(holder);
         auto failure = std::make_shared<std::string>("none yet");
         ad->onLoaded = [=] { *failure = ""; };
         ad->onFailed = [=](const std::string& error) { *failure = error; };
         ad->load(engine::AdRequest{true});
         return [ad, failure] { return *failure; };
       }},
  };
  // Each kind of load is started three times. The failure is queued before going offline, so the
  // first load could take it but must report the missing network instead; the second takes it, and
  // the third finds the queue empty and fills.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ads().failNextLoad(c.network, "Network error 3");
    e.setReachability(engine::Reachability::None);
    auto offline = c.start();
    e.setReachability(engine::Reachability::Carrier);  // fixed when the load was asked for
    run(0.6);
    EXPECT_EQ(offline(), engine::AdNetworks::kNoNetwork);
    auto queued = c.start();
    run(0.6);
    EXPECT_EQ(queued(), "Network error 3") << "the queued failure is for the first load that reaches the network";
    auto filled = c.start();
    run(0.6);
    EXPECT_EQ(filled(), "");
  }

  // The video network's placements are not ready offline, and load once it is back.
  e.setReachability(engine::Reachability::None);
  // Initialising offline starts the placement loads, and they fail. Nothing in the test asks for
  // them again: once the network is back, the placements load by themselves within the 1.5 seconds
  // given.
  ads().video().initialize("g", false, engine::AdRequest{true});
  run(2);
  EXPECT_FALSE(ads().video().isReady("rewardedVideo"));
  EXPECT_EQ(traced("video placement \"rewardedVideo\": not ready, the load failed: No network connection"), 1u);
  e.setReachability(engine::Reachability::Local);
  run(1.5);
  EXPECT_TRUE(ads().video().isReady("rewardedVideo"));
}

TEST_F(NetworkTest, ABannerShowsItselfWhenLoadedUnlessItWasHiddenRightAfterTheRequest) {
  auto shown = ads().primary().createBanner("b", BannerSize::Standard, BannerPlace::BottomRight);
  auto hidden = ads().primary().createBanner("b", BannerSize::Standard, BannerPlace::TopLeft);
  shown->load({});
  hidden->load({});
  // Hiding between the request and the arrival does not cancel the load. The banner still becomes
  // loaded but stays off screen until show() is called.
  hidden->hide();
  EXPECT_FALSE(shown->visible());
  EXPECT_TRUE(viewer().banners().empty()) << "nothing shows before the ad arrives";
  run(0.5);
  EXPECT_TRUE(shown->visible());
  EXPECT_TRUE(hidden->loaded());
  EXPECT_FALSE(hidden->visible());
  ASSERT_EQ(viewer().banners().size(), 1u);
  EXPECT_EQ(viewer().banners()[0].sender.id, shown->sender().id);
  // The ad is already loaded, so showing it needs neither a new request nor a frame.
  hidden->show();
  EXPECT_EQ(viewer().banners().size(), 2u);
  shown->destroy();
  shown->destroy();  // harmless
  EXPECT_EQ(viewer().banners().size(), 1u);
  EXPECT_EQ(traced("destroy again, nothing to do"), 1u);
}

TEST_F(NetworkTest, ATapOnABannerOnScreenReachesItsNetworkAndOneOffScreenDoesNothing) {
  engine::Object& holder = e.create("holder");
  auto primary = ads().primary().createBanner("b", BannerSize::Standard, BannerPlace::BottomLeft);
  auto hidden = ads().primary().createBanner("h", BannerSize::Standard, BannerPlace::TopLeft);
  auto secondary = ads().secondary().createBanner("p");
  secondary->registerWith(holder);
  // A secondary banner is put on screen by its loaded handler here, which calls show with an edge;
  // the primary ones need no such call.
  secondary->onLoaded = [&] { secondary->show(engine::BannerEdge::Top); };
  int leaving = 0, clicked = 0;
  // Both primary views add to the same counter, so a total of one at the end also proves that the
  // tap on the hidden view was ignored.
  for (auto& view : {primary, hidden})
    view->OnAdLeavingApplication.add([&](const AdSender&, const AdEventArgs&) { ++leaving; });
  secondary->onClicked = [&] { ++clicked; };
  for (auto& view : {primary, hidden}) view->load({});
  hidden->hide();
  secondary->load(engine::AdRequest{true});
  // All three banners have loaded by now, but only two are on screen, since hidden was told to
  // hide before its ad arrived.
  run(0.6);
  ASSERT_EQ(viewer().banners().size(), 2u);
  viewer().clickBanner(hidden->sender());  // not on screen
  viewer().clickBanner(primary->sender());
  viewer().clickBanner(secondary->sender());
  // The taps are only queued at this point. The handlers run in the next frame, so game code is
  // never entered from inside a tap.
  EXPECT_EQ(leaving + clicked, 0) << "never inside the tap";
  frames(1);
  EXPECT_EQ(leaving, 1);
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(traced("viewer: clicks primary banner #1 \"b\""), 1u);
  EXPECT_EQ(traced("primary banner #1 \"b\": event leaving the application"), 1u);
  EXPECT_EQ(traced("secondary banner #1 \"p\": event clicked"), 1u);
  EXPECT_EQ(traced("\"h\": event leaving"), 0u);
  secondary->dispose();
  viewer().clickBanner(secondary->sender());
  // This frame gives a wrongly queued click the time to arrive before the count is checked.
  frames(1);
  EXPECT_EQ(clicked, 1) << "a disposed banner is not on screen";
}

TEST_F(NetworkTest, CentreAndSmartBannersShareTheirPlaceAndDifferInSize) {
  using engine::adlayout::primaryBanner;
  // Top and bottom are the centred places. A smart banner keeps the centre and height of the
  // standard one and only grows in width.
  for (BannerPlace place : {BannerPlace::Top, BannerPlace::Bottom}) {
    const auto standard = primaryBanner(BannerSize::Standard, place);
    const auto smart = primaryBanner(BannerSize::Smart, place);
    EXPECT_EQ(standard.center, smart.center);
    EXPECT_FLOAT_EQ(standard.size.y, smart.size.y);
    EXPECT_FLOAT_EQ(smart.size.x, 15.0f) << "a smart banner spans the screen";
    EXPECT_NEAR(standard.size.x / standard.size.y, 320.0 / 50.0, 1e-4);
  }
  // The corners sit at their corners of the screen.
  const auto topLeft = primaryBanner(BannerSize::Standard, BannerPlace::TopLeft);
  // The screen is 15 by 10 units with its origin in the middle, so its edges lie at -7.5 and 7.5
  // across and at -5 and 5 up and down. Adding or taking half the size from the centre gives the
  // banner's outer edge.
  EXPECT_FLOAT_EQ(topLeft.center.x - topLeft.size.x / 2, -7.5f);
  EXPECT_FLOAT_EQ(topLeft.center.y + topLeft.size.y / 2, 5.0f);
  const auto bottomRight = primaryBanner(BannerSize::Standard, BannerPlace::BottomRight);
  EXPECT_FLOAT_EQ(bottomRight.center.x + bottomRight.size.x / 2, 7.5f);
  EXPECT_FLOAT_EQ(bottomRight.center.y - bottomRight.size.y / 2, -5.0f);
}

TEST_F(NetworkTest, SecondaryEventsReachOnlyALiveRegisteredUndisposedAd) {
  engine::Object& holder = e.create("holder");
  // The first three flags say what is done to the ad around its load, and the last whether its
  // loaded event must arrive.
  struct Case {
    const char* what;
    bool registerIt;
    bool destroyHolder;
    bool disposeIt;
    bool delivered;
  };
  const Case cases[] = {
      {"registered", true, false, false, true},
      {"never registered", false, false, false, false},
      {"its object destroyed", true, true, false, false},
      {"disposed while loading", true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case that destroys its object gets one of its own, because the case after it still needs
    // the shared holder alive.
    engine::Object& o = c.destroyHolder ? e.create("doomed") : holder;
    auto view = ads().secondary().createBanner("p");
    if (c.registerIt) view->registerWith(o);
    bool loaded = false;
    view->onLoaded = [&] { loaded = true; };
    view->load(engine::AdRequest{true});
    // Destroying and disposing both happen after the request and before the ad arrives, so the
    // event is already on its way and has to be dropped at delivery.
    if (c.destroyHolder) e.destroy(o);
    if (c.disposeIt) view->dispose();
    run(0.6);
    EXPECT_EQ(loaded, c.delivered);
  }
}

TEST_F(NetworkTest, DisposingTwiceIsHarmless) {
  engine::Object& holder = e.create("holder");
  auto view = ads().secondary().createBanner("p");
  view->registerWith(holder);
  // The banner has to be on screen before it is disposed, so that the first dispose has something
  // to take down.
  view->onLoaded = [&] { view->show(engine::BannerEdge::Bottom); };
  view->load(engine::AdRequest{true});
  run(0.6);
  ASSERT_EQ(viewer().banners().size(), 1u);
  view->dispose();
  view->dispose();
  EXPECT_TRUE(viewer().banners().empty());
  EXPECT_FALSE(view->show(engine::BannerEdge::Top));
  // Both calls leave a trace line, and one of the two lines is the one that says there was nothing
  // to do.
  EXPECT_EQ(traced("\"p\": dispose"), 2u);
  EXPECT_EQ(traced("dispose again, nothing to do"), 1u);
}

TEST_F(NetworkTest, TheRewardedVideoObjectIsOneForAllAndDeadOwnersHearNothing) {
  auto& video = ads().primary().rewardedVideo();
  // The same object comes back on each request, so one user's load is also heard by the others who
  // subscribed.
  EXPECT_EQ(video, ads().primary().rewardedVideo());
  engine::Object& a = e.create("a");
  engine::Object& b = e.create("b");
  auto& ca = a.add<PressCounter>();
  auto& cb = b.add<PressCounter>();
  int heardA = 0, heardB = 0;
  // The last argument names the component that owns the handler. When that component is destroyed,
  // its handler goes with it and nobody has to unsubscribe.
  video->OnAdLoaded.add([&](const AdSender&, const AdEventArgs&) { ++heardA; }, &ca);
  video->OnAdLoaded.add([&](const AdSender&, const AdEventArgs&) { ++heardB; }, &cb);
  video->load(AdRequest{true}, "r");  // asked by one: heard by both
  run(0.5);
  EXPECT_EQ(heardA, 1);
  EXPECT_EQ(heardB, 1);
  e.destroy(b);
  // The handler of b is gone as soon as b is destroyed, before another event is sent.
  EXPECT_EQ(video->OnAdLoaded.size(), 1u);
  video->load(AdRequest{true}, "r");
  run(0.5);
  EXPECT_EQ(heardA, 2);
  EXPECT_EQ(heardB, 1) << "the handler of a destroyed owner ran";
}

TEST_F(NetworkTest, VideoPlacementsLoadOnceTheNetworkIsInitialisedAndAfterEachShow) {
  auto& video = ads().video();
  EXPECT_FALSE(video.isReady("video"));
  // A full second without initialize, twice the time a load is given below, shows that waiting
  // alone never makes a placement ready.
  run(1);
  EXPECT_FALSE(video.isReady("rewardedVideo")) << "not initialised: nothing loads";
  video.initialize("g", false, engine::AdRequest{true});
  EXPECT_FALSE(video.isReady("video"));
  run(0.5);
  EXPECT_TRUE(video.isReady("video"));
  EXPECT_TRUE(video.isReady("rewardedVideo"));
  EXPECT_FALSE(video.isReady("interstitial")) << "an unknown placement";
  EXPECT_EQ(video.placementContent("interstitial"), nullptr);
  auto content = video.placementContent("video");
  ASSERT_NE(content, nullptr);
  EXPECT_TRUE(content->isShowableAd());

  std::vector<ShowResult> results;
  // A show uses up the placement's ad: it is not ready while the ad is up, nor when the result
  // arrives, and half a second later the next ad has loaded without being asked for.
  video.show("rewardedVideo", [&](ShowResult r) { results.push_back(r); });
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(video.isReady("rewardedVideo")) << "not ready while it is on screen";
  run(1.0);  // the viewer watches it to the end; the result comes in the next frame
  EXPECT_TRUE(results.empty());
  frames(1);
  EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Finished});
  EXPECT_FALSE(video.isReady("rewardedVideo"));
  run(0.5);
  EXPECT_TRUE(video.isReady("rewardedVideo")) << "loads its next ad after a show";
}

TEST_F(NetworkTest, ReadyContentAndResultSettingsDecideWhatAShowGives) {
  auto& video = ads().video();
  struct Case {
    // The setting is the one thing a case changes from a ready placement that holds a showable ad
    // and finishes. With no ad on screen the result is still reported, as Failed.
    std::function<void()> setting;
    std::vector<ShowResult> results;
    bool onScreen;
  };
  const Case cases[] = {
      {[] {}, {ShowResult::Finished}, true},
      {[&] { ads().setVideoResult(ShowResult::Skipped); }, {ShowResult::Skipped}, true},
      {[&] { ads().setVideoResult(ShowResult::Failed); }, {ShowResult::Failed}, false},
      {[&] { video.setReady("rewardedVideo", false); }, {ShowResult::Failed}, false},
      {[&] { video.setContent("rewardedVideo", engine::PlacementContent::Kind::Other); }, {ShowResult::Failed}, false},
  };
  for (const Case& c : cases) {
    // Each case starts from the same state, since the one before may have left the placement
    // unready or the result changed. The reset must come before the case's own setting, or it
    // would undo it.
    video.setReady("rewardedVideo", true);
    video.setContent("rewardedVideo", engine::PlacementContent::Kind::ShowableAd);
    ads().setVideoResult(ShowResult::Finished);
    c.setting();
    std::vector<ShowResult> results;
    video.show("rewardedVideo", [&](ShowResult r) { results.push_back(r); });
    EXPECT_EQ(viewer().fullScreen() != nullptr, c.onScreen);
    EXPECT_TRUE(results.empty()) << "never inside the show call";
    // The viewer watches for one second and the result comes a frame later, so 1.1 seconds cover
    // both.
    run(1.1);
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(viewer().fullScreen(), nullptr);
  }
}

TEST_F(NetworkTest, TheViewerClosesAfterASecondManualWaitsAndCloseAfterTakesItsTime) {
  auto& video = ads().video();
  video.setReady("video", true);
  // Shows one video and returns the seconds until the viewer closed it. The placement is made
  // ready on each call because the previous show used up its ad.
  auto showAndTime = [&]() -> double {
    video.setReady("video", true);
    const double shownAt = e.now();
    video.show("video", [](ShowResult) {});
    EXPECT_NE(viewer().fullScreen(), nullptr);
    // The limit of 600 frames, ten seconds, keeps an ad that never closes from hanging the test;
    // the time returned is then far from the expected one.
    for (int i = 0; i < 600 && viewer().fullScreen(); ++i) e.step(kFrame);
    return e.now() - shownAt;
  };
  EXPECT_NEAR(showAndTime(), 1.0, 1e-6);
  viewer().setCloseAfter(2.5);
  EXPECT_NEAR(showAndTime(), 2.5, 1e-6);
  viewer().setMode(ViewerMode::Manual);
  video.setReady("video", true);
  video.show("video", [](ShowResult) {});
  // Thirty seconds is well past the 2.5 set above, so the closing time has no effect on a manual
  // viewer.
  run(30);
  ASSERT_NE(viewer().fullScreen(), nullptr) << "a manual viewer leaves the ad on screen";
  closeAd();
  EXPECT_EQ(viewer().fullScreen(), nullptr);
}

TEST_F(NetworkTest, ThePrimaryRewardedVideoRewardsBeforeItCloses) {
  auto& video = ads().primary().rewardedVideo();
  std::vector<std::string> events;
  // The three handlers write to one list, so comparing the list checks the order of the events as
  // well as their presence.
  video->OnAdRewarded.add([&](const AdSender&, const engine::Reward& r) {
    events.push_back("rewarded " + r.type + " " + std::to_string(r.amount));
  });
  video->OnAdClosed.add([&](const AdSender&, const AdEventArgs&) { events.push_back("closed"); });
  video->OnAdOpening.add([&](const AdSender&, const AdEventArgs&) { events.push_back("opening"); });
  // Loads, shows and watches the video once and returns the events of that round. The handlers are
  // subscribed once for all rounds, so the list is cleared first.
  auto watch = [&](const std::function<void()>& viewerAction) {
    events.clear();
    video->load(AdRequest{true}, "r");
    run(0.5);
    video->show();
    frames(1);
    // By now the opening event has been delivered. The first round passes an empty action, because
    // the automatic viewer closes the ad itself during the second that follows.
    viewerAction();
    run(1.0);
    return events;
  };
  EXPECT_EQ(watch([] {}), (std::vector<std::string>{"opening", "rewarded coins 10.000000", "closed"}));
  viewer().setMode(ViewerMode::Manual);
  // The amount is a fraction on purpose: it would show if it were cut to a whole number.
  // std::to_string prints six decimals, hence 2.500000.
  const engine::Reward stars{"stars", 2.5};
  EXPECT_EQ(watch([&] { viewer().endFullScreen({engine::AdEnding::How::WatchedToEnd, stars}); }),
            (std::vector<std::string>{"opening", "rewarded stars 2.500000", "closed"}));
  EXPECT_EQ(watch([&] { closeAd(); }), (std::vector<std::string>{"opening", "closed"})) << "closed early: no reward";
}

TEST_F(NetworkTest, WhileAFullScreenAdIsUpThePointerReachesOnlyTheAd) {
  engine::Object& cam = e.create("Main Camera");
  cam.setTag("MainCamera");
  cam.transform().setLocalPosition({0, 0, -10});
  cam.add<engine::Camera>();
  engine::Object& target = e.create("target");
  // The collider is as large as the screen, 15 by 10 units, so a press that got past the ad
  // anywhere would be counted.
  target.add<engine::BoxCollider>().size = {15, 10};
  auto& counter = target.add<PressCounter>();
  // Takes a point in canvas units and turns it into screen coordinates. The pointer is down for
  // one frame and up for the next, so one press lasts two frames and the following one is a new
  // press.
  auto press = [&](glm::vec2 canvas) {
    const glm::vec2 screen = e.pointer().screenFromCanvas(canvas);
    e.setPointer({screen, true});
    e.step(kFrame);
    e.setPointer({screen, false});
    e.step(kFrame);
  };
  // In this mode the viewer does nothing by itself: the ad reacts to the presses made below.
  viewer().setMode(ViewerMode::Player);
  ads().setLatency(AdNetworkId::Primary, 0);
  auto inter = ads().primary().createInterstitial("i");
  inter->load({});
  frames(1);
  inter->show();
  press({0, 0});  // on the card: a click on the ad, not on the game
  EXPECT_EQ(counter.presses, 0);
  EXPECT_NE(viewer().fullScreen(), nullptr);
  EXPECT_EQ(traced("viewer: clicks primary interstitial"), 1u);
  press(engine::adlayout::closeButton().center);
  EXPECT_EQ(viewer().fullScreen(), nullptr);
  // The same press now reaches the target. This shows that the earlier count of zero came from the
  // ad and not from a badly placed camera or collider.
  press({0, 0});
  EXPECT_EQ(counter.presses, 1);

  // A video in the window: a skip button, and the close button only at the end.
  ads().video().setReady("video", true);
  std::vector<ShowResult> results;
  ads().video().show("video", [&](ShowResult r) { results.push_back(r); });
  press(engine::adlayout::closeButton().center);
  EXPECT_NE(viewer().fullScreen(), nullptr) << "a running video has no close button";
  press(engine::adlayout::skipButton().center);
  EXPECT_EQ(viewer().fullScreen(), nullptr);
  frames(1);
  EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Skipped});
  ads().video().setReady("video", true);
  ads().video().show("video", [&](ShowResult r) { results.push_back(r); });
  // Runs the video to its end. From then on the buttons swap roles: skip does nothing, and close
  // ends the ad with Finished instead of Skipped.
  run(ads().videoLength());
  EXPECT_NE(viewer().fullScreen(), nullptr) << "the player closes it, not the clock";
  press(engine::adlayout::skipButton().center);
  EXPECT_NE(viewer().fullScreen(), nullptr) << "no skipping once it has ended";
  press(engine::adlayout::closeButton().center);
  frames(1);
  EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Skipped, ShowResult::Finished}));
  // Still the one press made between the ads: those on the skip and close buttons did not go
  // through to the game.
  EXPECT_EQ(counter.presses, 1);
}

TEST_F(NetworkTest, ASecondFullScreenAdIsRefusedWhileOneIsUp) {
  viewer().setMode(ViewerMode::Manual);
  ads().video().setReady("video", true);
  ads().video().setReady("rewardedVideo", true);
  std::vector<ShowResult> second;
  // The first video is shown without a callback. The second is refused with a Failed result in the
  // next frame, and the first stays on screen.
  ads().video().show("video");
  ads().video().show("rewardedVideo", [&](ShowResult r) { second.push_back(r); });
  frames(1);
  EXPECT_EQ(second, std::vector<ShowResult>{ShowResult::Failed});
  EXPECT_EQ(viewer().fullScreen()->sender.unit, "video");
}

TEST_F(NetworkTest, AnAdObjectOutlivingItsNetworksIsHarmless) {
  std::shared_ptr<engine::PrimaryInterstitial> kept;
  std::shared_ptr<engine::SecondaryBannerView> keptView;
  {
    // This engine ends with the block, while the shared pointers keep the two ad objects alive.
    // The load of the interstitial is still pending at that moment.
    engine::Engine other(engine::EngineConfig{data.path()});
    kept = other.adNetworks().primary().createInterstitial("i");
    keptView = other.adNetworks().secondary().createBanner("b");
    kept->load({});
  }
  // Each call must now do nothing, since there is no network left to serve it; neither the pending
  // load nor this one may turn the ad into a loaded one.
  kept->load({});
  kept->show();
  keptView->load(engine::AdRequest{true});
  keptView->dispose();
  EXPECT_FALSE(kept->isLoaded());
}

}  // namespace
