// The ad manager on the test networks: start-up, banners, interstitials with their retries
// and delays, the video network's ad, the mediation order and the primary rewarded video.
#include "ads_fixture.h"

using namespace ads_test;
using engine::BannerPlace;
using engine::BannerSize;
using salon::AdsManager;
using salon::BannerPosition;
using salon::DravikAds;

namespace {

// Runs the ad manager and its facade on the test networks in simulated time, and judges them by
// the trace, the log and what the viewer has on screen. The usual path is to create the ad object,
// run the first frame, which sends the start-up requests, run past the 0.5 s load latency, then
// call an operation and look at the result. Current views and published identifiers are partly
// static, so tests reach them through the classes as well as through the manager. Two
// parameterised suites build on the same fixture, one for retries and one for the mediation order;
// both set the networks' fill before start-up.
class AdsManagerTest : public AdsTest {
 protected:
  // The ad object, started (its first frame has run).
  AdsManager& started() {
    AdsManager& m = addAdObject();
    frames(1);
    return m;
  }
  // Gives the full texts in order for exact comparison, where the fixture's traced() just counts
  // the lines that contain a text.
  std::vector<std::string> traceTexts(size_t from = 0) const {
    std::vector<std::string> out;
    for (size_t i = from; i < trace.size(); ++i) out.push_back(trace[i].text);
    return out;
  }
};

TEST_F(AdsManagerTest, StartUpRequestsInOrderAndKeepsTheFirstBannerHidden) {
  addAdObject();
  EXPECT_TRUE(trace.empty()) << "nothing is requested before the ad object's first frame";
  frames(1);
  // The list is complete, so an added, missing or reordered request fails. Numbers run per network
  // across kinds of ad: the primary interstitial takes #1 and the banner #2, while the secondary
  // network starts at its own #1.
  EXPECT_EQ(traceTexts(), (std::vector<std::string>{
                              "primary: initialise, app \"app-A\"",
                              "video: initialise, game \"game-T\", test mode off, child-directed",
                              "primary interstitial #1 \"inter-A\": create",
                              "primary interstitial #1 \"inter-A\": load, child-directed",
                              "secondary interstitial #1 \"m-inter\": create",
                              "secondary interstitial #1 \"m-inter\": register with \"AdObject\"",
                              "secondary interstitial #1 \"m-inter\": load, child-directed",
                              "primary banner #2 \"banner-A\": create standard at top-left",
                              "primary banner #2 \"banner-A\": load, child-directed",
                              "primary banner #2 \"banner-A\": hide",
                          }));
  // Both must be the same object: the network has one rewarded video, which the manager refers to
  // before anything is loaded into it.
  EXPECT_EQ(AdsManager::rewardBasedVideo, ads().primary().rewardedVideo());
  EXPECT_FALSE(ads().primary().rewardedVideo()->isLoaded());
  run(2);
  EXPECT_EQ(traced("primary rewarded video"), 0u) << "no rewarded video is requested at start-up";
  // The hide came while the banner was still loading, and it must still hold when the load
  // completes.
  EXPECT_EQ(traced("primary banner #2 \"banner-A\": event loaded, kept hidden"), 1u);
  EXPECT_TRUE(viewer().banners().empty());
  EXPECT_EQ(logs.count("HandleAdLoaded event received"), 1u);
  EXPECT_EQ(logs.count("Interstitial ad loaded."), 1u);
  EXPECT_TRUE(AdsManager::instance->isLoaded);
}

TEST_F(AdsManagerTest, ADuplicateAdObjectPublishesItsIdentifiersInEitherOrderThenGoesAndRequestsNothing) {
  AdsManager& first = started();
  DravikAds* facade = DravikAds::instance.get();
  // Lets the first object's loads finish, so that their events fall before the mark and the trace
  // after it belongs to the duplicate alone.
  run(1);
  struct Case {
    bool managerFirst;
    const char* suffix;
  };
  // Both orders of adding the two components are tried, because the identifiers must be published
  // whichever of them is created first.
  for (const Case c : {Case{false, "-B"}, Case{true, "-C"}}) {
    SCOPED_TRACE(c.managerFirst ? "the manager created first" : "the facade created first");
    const size_t mark = trace.size();
    // The suffix tells the duplicate's identifiers from the first object's: "banner-A" becomes
    // "banner-A-B" in the first pass and "banner-A-C" in the second.
    addAdObject("AdObject", c.managerFirst, c.suffix);
    frames(2);
    // The duplicate leaves its identifiers behind but does not take over: both instances still
    // refer to the first object's components.
    EXPECT_EQ(AdsManager::instance.get(), &first);
    EXPECT_EQ(DravikAds::instance.get(), facade);
    EXPECT_EQ(e.world().countNamed("AdObject"), 1u);
    EXPECT_EQ(traceTexts(mark), std::vector<std::string>{}) << traceDump();
    // The pairs hold references to the static strings, so the loop below reads their present
    // values.
    const std::pair<const std::string&, const char*> published[] = {
        {DravikAds::app_id, Ids::app},
        {DravikAds::banner_id, Ids::banner},
        {DravikAds::interstatial_id, Ids::interstitial},
        {DravikAds::rewarded_id, Ids::rewarded},
        {DravikAds::marvo_banner_id, Ids::marvoBanner},
        {DravikAds::marvo_interstatial_id, Ids::marvoInterstitial},
        {DravikAds::marvo_rewarded_id, Ids::marvoRewarded},
        {DravikAds::tessu_ad_id, Ids::game},
    };
    for (auto& [value, id] : published) EXPECT_EQ(value, std::string(id) + c.suffix);
  }
}

TEST_F(AdsManagerTest, HidingBeforeStartUpDoesNothing) {
  AdsManager& m = addAdObject();  // created; its start-up waits for the first frame
  // No banner of either network exists yet, so each hide has to cope with an empty reference, and
  // do so without a log line.
  m.Hide_Banner();
  m.Hide_Marvo_Banner();
  DravikAds::instance->Default_Hide_Banner();
  EXPECT_TRUE(trace.empty());
  EXPECT_TRUE(logs.lines.empty());
  // This view is static, so the check also needs that no earlier test in the same process has left
  // one in it.
  EXPECT_FALSE(AdsManager::bannerView);
  EXPECT_FALSE(m.adView);
}

TEST_F(AdsManagerTest, EachPlacedBannerReplacesTheCurrentOneAtItsPlaceAndSize) {
  AdsManager& m = started();
  struct Case {
    void (AdsManager::*op)();
    BannerSize size;
    BannerPlace place;
  };
  // Centre operations map to the plain Top and Bottom places, which the smart banners use too;
  // there the size is what tells them apart.
  const Case cases[] = {
      {&AdsManager::Banner_Top_Smart, BannerSize::Smart, BannerPlace::Top},
      {&AdsManager::Banner_Bottom_Smart, BannerSize::Smart, BannerPlace::Bottom},
      {&AdsManager::Banner_Top_Left, BannerSize::Standard, BannerPlace::TopLeft},
      {&AdsManager::Banner_Top_Center, BannerSize::Standard, BannerPlace::Top},
      {&AdsManager::Banner_Top_Right, BannerSize::Standard, BannerPlace::TopRight},
      {&AdsManager::Banner_Bottom_Left, BannerSize::Standard, BannerPlace::BottomLeft},
      {&AdsManager::Banner_Bottom_Center, BannerSize::Standard, BannerPlace::Bottom},
      {&AdsManager::Banner_Bottom_Right, BannerSize::Standard, BannerPlace::BottomRight},
  };
  for (const Case& c : cases) {
    // Keeps the previous view at hand once the static refers to the new one. In the first pass it
    // is the hidden start-up banner.
    auto before = AdsManager::bannerView;
    (m.*c.op)();
    ASSERT_NE(AdsManager::bannerView, before);
    EXPECT_TRUE(before->hidden()) << "the previous banner is hidden first";
    EXPECT_TRUE(viewer().banners().empty()) << "nothing until the new one has loaded";
    // Just the load latency, counted from the call, so the new banner must be up at the end of it.
    run(0.5);
    auto on = viewer().banners();
    ASSERT_EQ(on.size(), 1u) << engine::bannerPlaceName(c.place);
    // The expected box comes from the layout function, so the test checks which size and place
    // were asked for and not the layout's own numbers.
    const auto box = engine::adlayout::primaryBanner(c.size, c.place);
    EXPECT_EQ(on[0].center, box.center) << engine::bannerPlaceName(c.place);
    EXPECT_EQ(on[0].size, box.size) << engine::bannerPlaceName(c.place);
  }
  m.Hide_Banner();
  m.Hide_Banner();  // the view stays current: hidden again
  EXPECT_TRUE(viewer().banners().empty());
  // Hiding takes the banner off the screen but does not drop the view, which is why a second hide
  // still has something to act on.
  EXPECT_TRUE(AdsManager::bannerView);
}

TEST_F(AdsManagerTest, TheHandSelectionAsksForTheStandardBannerAtTheTopLeft) {
  started();
  run(1);
  DravikAds::instance->ShowBanner(BannerPosition::TopLeft);
  run(0.5);
  auto on = viewer().banners();
  ASSERT_EQ(on.size(), 1u);
  EXPECT_EQ(on[0].center, engine::adlayout::primaryBanner(BannerSize::Standard, BannerPlace::TopLeft).center);
  EXPECT_EQ(on[0].sender.id, AdsManager::bannerView->sender().id);
  // The start-up banner sits at the same place with the same size, so the position cannot tell the
  // two apart. Its number can: it was #2, after the interstitial's #1.
  EXPECT_NE(on[0].sender.id, 2) << "not the hidden start-up banner";
}

TEST_F(AdsManagerTest, ASecondaryBannerReplacesOneStillLoadingAndDisposingTwiceIsHarmless) {
  AdsManager& m = started();
  m.Hide_Marvo_Banner();  // none yet: nothing
  m.ShowMediationBanner_Top();
  auto first = m.adView;
  // Three frames are 0.05 s, far short of the 0.5 s load, so the first banner is replaced before
  // it can arrive.
  frames(3);
  m.ShowMediationBanner_Bottom();  // the first is still loading
  EXPECT_TRUE(first->disposed());
  // Long enough for both loads: the first would have ended about 0.45 s from here. A single loaded
  // line therefore shows that the disposed view stayed silent.
  run(0.6);
  EXPECT_EQ(logs.count("Banner loaded."), 1u) << "the disposed one delivers nothing";
  EXPECT_EQ(logs.count("Banner logged impression."), 1u);
  auto on = viewer().banners();
  ASSERT_EQ(on.size(), 1u);
  EXPECT_EQ(on[0].center, engine::adlayout::secondaryBanner(engine::BannerEdge::Bottom).center);
  auto current = m.adView;
  m.Hide_Marvo_Banner();
  m.Hide_Marvo_Banner();
  EXPECT_TRUE(viewer().banners().empty());
  EXPECT_EQ(m.adView, current) << "the reference stays after disposal";
  // The second hide reaches the view that the first one disposed, and the network traces it as
  // having nothing to do.
  EXPECT_EQ(traced("dispose again, nothing to do"), 1u);
  // A primary banner and a secondary one can be up together: only the facade keeps them apart.
  m.Banner_Top_Left();
  m.Marvo_Banner_Bottom();
  run(0.6);
  EXPECT_EQ(viewer().banners().size(), 2u);
  // The facade's call has to remove the secondary banner as well as replace the primary one, so
  // two banners become one.
  DravikAds::instance->ShowBanner(BannerPosition::TopRight);
  run(0.6);
  ASSERT_EQ(viewer().banners().size(), 1u);
  EXPECT_EQ(viewer().banners()[0].sender.network, "primary");
}

TEST_F(AdsManagerTest, EveryRequestToThePrimaryNetworkIsTaggedChildDirected) {
  AdsManager& m = started();
  run(1);
  m.Banner_Bottom_Smart();
  m.Show_Kelno_Interstatial();
  // The rewarded video has to be asked for here, since start-up does not request it.
  m.Load_RewardBasedVideo();
  run(2);
  m.Show_Rewarded_Video();
  run(2);
  // Keeps the equality below from passing on too few requests. The six are the start-up
  // interstitial and banner, the smart banner, the interstitial that follows the shown one, the
  // rewarded load, and the load that follows its show.
  EXPECT_GE(ads().primary().requests(), 6);
  EXPECT_EQ(ads().primary().childDirectedRequests(), ads().primary().requests());
  EXPECT_EQ(traced("plain request"), 0u);
}

TEST_F(AdsManagerTest, TheInterstitialIsShownOnlyWhenLoadedAndTheNextIsAskedForASecondLater) {
  AdsManager& m = started();
  m.Show_Kelno_Interstatial();  // still loading
  EXPECT_EQ(viewer().fullScreen(), nullptr);
  run(2);
  // Start-up used #1 and #2, so #3 would be the next primary ad. A show that finds nothing loaded
  // must not ask for one.
  EXPECT_EQ(traced("primary interstitial #3"), 0u) << "nothing new is asked for";
  const double shownAt = e.now();
  DravikAds::instance->Show_Interstatial();
  ASSERT_NE(viewer().fullScreen(), nullptr);
  EXPECT_EQ(viewer().fullScreen()->sender.label(), "primary interstitial #1 \"inter-A\"");
  run(1.5);
  // The next interstitial is created one second after the show, not after the close.
  EXPECT_NEAR(tracedAt("primary interstitial #3 \"inter-A\": create") - shownAt, 1.0, 1e-6);
  EXPECT_EQ(logs.count("HandleAdOpened event received"), 1u);
  EXPECT_EQ(logs.count("HandleAdClosed event received"), 1u);
  // Created at 1 s and loaded by 1.5 s, the next interstitial is ready at the 2 s reached here.
  run(0.5);
  EXPECT_TRUE(AdsManager::interstitial->isLoaded());
}

// One reachability with the outcome that all three kinds of ad must share under it.
struct RetryCase {
  engine::Reachability reach;
  size_t loads;         // of each kind in 21 s: the first and the retries every 5 s (+ 0.5 s latency)
  const char* failure;  // what each load fails with
};

// Named by its reachability: the default name would print the case's bytes, padding too.
void PrintTo(const RetryCase& c, std::ostream* os) { *os << engine::reachabilityName(c.reach); }

// Takes the start-up helpers from the manager's fixture and the case from the parameter interface.
class RetryTest : public AdsManagerTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(RetryTest, FailedLoadsAreRetriedEveryFiveSecondsOnlyWhileReachable) {
  const RetryCase& c = GetParam();
  // Reachability and fill are set before started(), because its first frame already sends the
  // first loads.
  e.setReachability(c.reach);
  ads().setFill(AdNetworkId::Primary, false);
  ads().setFill(AdNetworkId::Secondary, false);
  started().Load_RewardBasedVideo();  // the ad manager listens from its first request on
  run(21);
  struct Kind {
    const char* what;
    std::string traced;  // the trace line that starts each load
    std::string logged;  // the log line of each failure, without the message
  };
  // An interstitial is created anew for each load, so its create line marks one. The rewarded
  // video is a single reused object, so its load line has to serve.
  const Kind kinds[] = {
      {"primary interstitial", ": create", "HandleFailedToReceiveAd event received with message: "},
      {"secondary interstitial", ": create", "Interstitial ad failed to load with error: "},
      {"primary rewarded video", ": load, child-directed",
       "HandleRewardBasedVideoFailedToLoad event received with message: "},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    std::vector<double> loads;
    for (auto& l : trace)
      if (l.text.starts_with(k.what) && l.text.ends_with(k.traced)) loads.push_back(l.time);
    // While reachable, loads start at 0, 5.5, 11 and 16.5 s; the fifth would come at 22 s, after
    // the 21 s run. Without a network the first failure is the end of it.
    EXPECT_EQ(loads.size(), c.loads) << traceDump();
    // The gap is 0.5 s until the load fails plus the 5 s wait. With a single load there is no gap
    // to check.
    for (size_t i = 1; i < loads.size(); ++i) EXPECT_NEAR(loads[i] - loads[i - 1], 5.5, 1e-6);
    // As many failures as loads: even the load at 16.5 s has failed by 17 s, within the run.
    EXPECT_EQ(logs.count(k.logged + c.failure), c.loads);
  }
}

// Carrier and local networks both count as reachable and share their numbers. With no network the
// load fails for that reason, although fill is off as well.
INSTANTIATE_TEST_SUITE_P(Reachability, RetryTest,
                         ::testing::Values(RetryCase{engine::Reachability::None, 1, "No network connection"},
                                           RetryCase{engine::Reachability::Carrier, 4, "No fill"},
                                           RetryCase{engine::Reachability::Local, 4, "No fill"}),
                         [](const ::testing::TestParamInfo<RetryCase>& i) {
                           // Used as part of the test's name, so it must differ between the cases.
                           return std::string(engine::reachabilityName(i.param.reach));
                         });

TEST_F(AdsManagerTest, TheClosedSecondaryInterstitialIsDisposedWhileTheNewerOneStaysCurrent) {
  // The first interstitial has to stay up while the newer one loads behind it, so nothing may
  // close it by itself.
  viewer().setMode(ViewerMode::Manual);
  AdsManager& m = started();
  run(0.6);
  ASSERT_TRUE(m.isLoaded);
  auto shown = m.interstitialAd;
  m.Marvo_ShowInterstitial();
  // The flag speaks for the current interstitial, which is now the newer one and still loading,
  // not for the one on screen.
  EXPECT_FALSE(m.isLoaded);
  ASSERT_NE(m.interstitialAd, shown) << "a new one is asked for at once";
  auto newer = m.interstitialAd;
  run(0.6);
  EXPECT_TRUE(m.isLoaded) << "the newer one loaded while the first is on screen";
  closeAd();
  frames(1);
  EXPECT_EQ(logs.count("Interstitial ad did close."), 1u);
  EXPECT_TRUE(m.didClose);
  // By the time of the close, interstitialAd already refers to the newer ad. The close must
  // dispose the ad it belongs to, not whichever is current.
  EXPECT_TRUE(shown->disposed());
  EXPECT_FALSE(newer->disposed());
  EXPECT_EQ(m.interstitialAd, newer);
  EXPECT_EQ(logs.count("Interstitial activity destroyed without being closed first."), 0u);
  m.Marvo_ShowInterstitial();
  ASSERT_NE(viewer().fullScreen(), nullptr);
  // The second show brings up the very ad that loaded behind the first, without another wait.
  EXPECT_EQ(viewer().fullScreen()->sender.id, newer->sender().id);
}

TEST_F(AdsManagerTest, TheSecondaryScreenGoneWithoutACloseWritesTwoLinesAndChangesNothingElse) {
  viewer().setMode(ViewerMode::Manual);
  AdsManager& m = started();
  run(0.6);
  m.Marvo_ShowInterstitial();
  // A copy, because its number is needed below after the ad has left the screen.
  auto shown = viewer().fullScreen()->sender;
  // Lets the newer interstitial load before the log is marked, so that its loaded line is not
  // among the two expected ones.
  run(0.6);
  const size_t before = logs.lines.size();
  ASSERT_EQ(viewer().fullScreen()->sender.network, "secondary");
  viewer().endFullScreen({engine::AdEnding::How::ScreenGone, std::nullopt});
  frames(1);
  std::vector<std::string> texts;
  for (size_t i = before; i < logs.lines.size(); ++i) texts.push_back(logs.lines[i].text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Interstitial activity destroyed without being closed first.",
                                             "Game should resume."}));
  EXPECT_FALSE(m.didClose);
  EXPECT_TRUE(m.isLoaded) << "the newer interstitial is still loaded";
  // Here the shown ad is left undisposed, unlike after a proper close, where the previous test
  // expects it disposed.
  EXPECT_EQ(traced("secondary interstitial #" + std::to_string(shown.id) + " \"m-inter\": dispose"), 0u);
}

// The flags say which networks fill their loads, and so which have an ad ready when mediation is
// asked for one.
struct MediationCase {
  bool secondary, primary, video;
  const char* shown;  // the network whose ad comes up, or null
};

class MediationTest : public AdsManagerTest, public ::testing::WithParamInterface<MediationCase> {};

TEST_P(MediationTest, TheFirstReadyOfSecondaryPrimaryAndVideoIsShown) {
  const MediationCase& c = GetParam();
  // The ad has to stay up through the 1.5 s run, since the video case reads it again at the end.
  viewer().setMode(ViewerMode::Manual);
  if (!c.secondary) ads().setFill(AdNetworkId::Secondary, false);
  if (!c.primary) ads().setFill(AdNetworkId::Primary, false);
  if (!c.video) ads().setFill(AdNetworkId::Video, false);
  AdsManager& m = started();
  // Loads already under way still complete, and the request that follows a show is still made:
  // reachability holds back the retries after failures.
  e.setReachability(engine::Reachability::None);  // once the loads are asked for: no retries in the way
  run(1);
  const double at = e.now();
  DravikAds::instance->Show_Mediation_Interstatial();
  // Returns early because the code below builds strings from the network's name, which is null in
  // this case.
  if (!c.shown) {
    EXPECT_EQ(viewer().fullScreen(), nullptr);
    return;
  }
  ASSERT_NE(viewer().fullScreen(), nullptr);
  EXPECT_EQ(viewer().fullScreen()->sender.network, c.shown);
  run(1.5);
  const std::string next = std::string(c.shown) + " interstitial #";
  if (std::string(c.shown) != "video") {
    // The network shown asks for its next interstitial a second later.
    double created = -1;
    // Counts creations after the show, so the start-up one is left out. If there is none, created
    // stays at -1 and the check below fails.
    for (auto& l : trace)
      if (l.time > at && l.text.starts_with(next) && l.text.ends_with(": create")) created = l.time;
    // Both networks wait a second on this path, although Marvo_ShowInterstitial by itself asks for
    // the next secondary ad at once.
    EXPECT_NEAR(created - at, 1.0, 1e-6) << traceDump();
  } else {
    EXPECT_EQ(viewer().fullScreen()->sender.unit, m.placementId);
  }
}

// Each network but the last is tried with a later one also ready, which proves the order; the
// secondary one is also tried alone. The last case has nothing to show.
INSTANTIATE_TEST_SUITE_P(Order, MediationTest,
                         ::testing::Values(MediationCase{true, true, true, "secondary"},
                                           MediationCase{true, false, false, "secondary"},
                                           MediationCase{false, true, true, "primary"},
                                           MediationCase{false, false, true, "video"},
                                           MediationCase{false, false, false, nullptr}));

TEST_F(AdsManagerTest, TheVideoAdIsShownOnlyWhenReadyAndOnlyAShowableAd) {
  AdsManager& m = started();
  DravikAds::instance->Show_Tessu_video_Ad();  // not ready yet
  EXPECT_EQ(viewer().fullScreen(), nullptr);
  run(0.6);
  ads().video().setContent("video", engine::PlacementContent::Kind::Other);
  // The placement still counts as ready with the other content, so the refusal below must come
  // from the content and not from readiness.
  ASSERT_TRUE(ads().video().isReady("video"));
  m.Show_Tessu_Video_Ad();
  EXPECT_EQ(viewer().fullScreen(), nullptr) << "content that is not an ad is never shown";
  // The manager has to decide before calling the network, so not even a show request may be
  // traced.
  EXPECT_EQ(traced("video placement \"video\": show"), 0u);
  ads().video().setContent("video", engine::PlacementContent::Kind::ShowableAd);
  m.Show_Tessu_Video_Ad();
  ASSERT_NE(viewer().fullScreen(), nullptr);
  EXPECT_EQ(viewer().fullScreen()->look, engine::FullScreenAd::Look::Video);
}

TEST_F(AdsManagerTest, TheManagerSubscribesEachRewardHandlerOnceAndEachFailureAsksOnce) {
  ads().setFill(AdNetworkId::Primary, false);
  AdsManager& m = started();
  auto& video = *ads().primary().rewardedVideo();
  m.Load_RewardBasedVideo();
  m.Load_RewardBasedVideo();
  m.Load_RewardBasedVideo();
  // Three requests must leave one handler per event. With three failure handlers, each failure
  // would ask for three retries instead of one.
  EXPECT_EQ(video.OnAdLoaded.size(), 1u);
  EXPECT_EQ(video.OnAdFailedToLoad.size(), 1u);
  EXPECT_EQ(video.OnAdRewarded.size(), 1u);
  EXPECT_EQ(video.OnAdLeavingApplication.size(), 1u);
  run(11.05);  // loads at 0, 5.5 and 11 s: a failure half a second after each, a retry 5 s after that
  const size_t failures = logs.count("HandleRewardBasedVideoFailedToLoad event received with message: No fill");
  // The failures come at 0.5 and 6 s. The load at 11 s is still running at 11.05 s and would fail
  // at 11.5 s.
  EXPECT_EQ(failures, 2u);
  // Three loads from the calls above (two ignored while loading), then one per failure.
  EXPECT_EQ(traced("primary rewarded video \"rewarded-A\": load"), 3 + failures) << traceDump();
  // Both ignored loads are the second and third calls above; a retry comes 5 s after its failure
  // and so never meets a running load.
  EXPECT_EQ(traced("while loading: ignored"), 2u);
}

TEST_F(AdsManagerTest, TheRewardedVideoIsShownWhenLoadedAndTheRewardIsLoggedAsAGeneralNumber) {
  AdsManager& m = started();
  m.Show_Rewarded_Video();  // nothing loaded: nothing happens
  EXPECT_EQ(viewer().fullScreen(), nullptr);
  EXPECT_FALSE(m.is_reward_loaded());
  m.Load_RewardBasedVideo();
  run(0.5);
  EXPECT_TRUE(m.is_reward_loaded());
  m.Show_Rewarded_Video();
  ASSERT_NE(viewer().fullScreen(), nullptr);
  // The first load and the one made by the show itself, which does not wait for the video to end.
  EXPECT_EQ(traced("primary rewarded video \"rewarded-A\": load"), 2u) << "the next is asked for at once";
  // Enough for the viewer to play the video to its end and close it unaided, so that the reward
  // and the close are both logged.
  run(1.1);
  EXPECT_EQ(logs.count("HandleRewardBasedVideoRewarded event received for 10 coins"), 1u);
  EXPECT_EQ(logs.count("HandleRewardBasedVideoOpened event received"), 1u);
  EXPECT_EQ(logs.count("HandleRewardBasedVideoStarted event received"), 1u);
  EXPECT_EQ(logs.count("HandleRewardBasedVideoClosed event received"), 1u);

  // Whole numbers carry no decimal point and a million is written out in full, while 1e20 turns to
  // an exponent with a capital E and a plus sign.
  const std::pair<double, const char*> amounts[] = {
      {10, "10"}, {2.5, "2.5"}, {0, "0"}, {1e6, "1000000"}, {0.1, "0.1"}, {-3, "-3"}, {1e20, "1E+20"}};
  for (auto& [v, text] : amounts) EXPECT_EQ(salon::generalNumber(v), text) << v;
}

}  // namespace
