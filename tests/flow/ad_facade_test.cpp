// The ad facade: what each operation has the ad manager ask of the networks, the
// published identifiers, and one ad object per process.
#include <climits>

#include "flow_fixture.h"
#include "platform/ads/ad_viewer.h"
#include "platform/reflect.h"

using namespace flow_test;
using salon::AdsManager;
using salon::BannerPosition;
using salon::DravikAds;
using Journal = std::vector<std::string>;

namespace {

// Fixture for the facade tests. Each test builds an ad object with recognisable identifiers,
// drives the facade, and compares the recorded requests and log lines exactly, order included.
class AdFacadeTest : public FlowTest {
 protected:
  AdFacadeTest() : e(engine::EngineConfig{data.path()}), logs(e.log()) {}

  // An ad object whose identifiers all start with `prefix`, created only once they are set.
  DravikAds& adObjectWithIds(const std::string& prefix, const std::string& name = "AdObject") {
    // The object stays inactive while its components are added and its fields filled, because
    // activation is the point where the facade claims the instance and publishes its identifiers.
    // If another facade is already live, that activation destroys this one, so the returned
    // reference must not then be used as a live object.
    engine::Object& o = e.create(name);
    o.setActive(false);
    auto& ads = o.add<DravikAds>();
    o.add<AdsManager>();
    engine::Reflection r = engine::Reflection::of(ads);
    // Every reflected field except "enabled" is written as a std::string, so a DravikAds field of
    // another type would have to be excluded here too. With prefix "a-", AndroidBannerID becomes
    // "a-AndroidBannerID". The iOS fields are filled as well, which lets a test notice one being
    // published.
    for (auto& f : r.fields())
      if (f.name != "enabled") *static_cast<std::string*>(f.ref.field) = prefix + f.name;
    o.setActive(true);
    return ads;
  }
  // The live ad object, started with its rewarded video loaded too, the requests so far forgotten.
  void start() {
    // Needs an ad object to exist already, since the next step goes through AdsManager::instance.
    // The 60 frames give the loads time to finish before the record is cleared.
    startAds(e);
    AdsManager::instance->Load_RewardBasedVideo();
    frames(e, 60);
    requests.lines.clear();
  }
  // Frames until the full-screen ad on screen, if any, has gone (the viewer closes it).
  void untilNoFullScreenAd() {
    // The 600-frame limit makes an ad that never closes fail the assertion instead of hanging the
    // run. A failed ASSERT leaves only this helper, not the calling test.
    for (int i = 0; i < 600 && e.adNetworks().viewer().fullScreen(); ++i) e.step(kFrame);
    ASSERT_FALSE(e.adNetworks().viewer().fullScreen());
  }

  // The order here must match the expected list in the duplicate-object test, which compares the
  // two element by element.
  static std::vector<std::string> publishedIds() {
    return {DravikAds::app_id,          DravikAds::banner_id,         DravikAds::interstatial_id,
            DravikAds::rewarded_id,     DravikAds::marvo_banner_id,   DravikAds::marvo_interstatial_id,
            DravikAds::marvo_rewarded_id, DravikAds::tessu_ad_id};
  }

  // Declaration order matters: the engine is configured with the path of data, and logs and
  // requests are built from the engine, so they are constructed after it and destroyed before it.
  testing_support::TempData data;
  engine::Engine e;
  testing_support::LogCapture logs;
  AdRequests requests{e};
};

TEST_F(AdFacadeTest, ShowBannerDisposesTheSecondaryBannerThenAsksForItsPlace) {
  struct Case {
    int pos;
    const char* asked;  // the primary banner's size and place; null: none, "Default Banner" logged
  };
  // Covers the eight known places, the first number past them, a negative one and both int
  // extremes.
  const std::vector<Case> cases{
      {0, "smart at top"},           {1, "smart at bottom"},           {2, "standard at top-left"},
      {3, "standard at top"},        {4, "standard at top-right"},     {5, "standard at bottom-left"},
      {6, "standard at bottom-right"}, {7, "standard at bottom"},      {8, nullptr},
      {-1, nullptr},                 {INT_MAX, nullptr},               {INT_MIN, nullptr},
  };
  DravikAds& ads = adObjectWithIds("a-");
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE("position " + std::to_string(c.pos));
    // Gives the call something to dispose of; the requests and logs this produces are cleared
    // before the operation under test.
    AdsManager::instance->Marvo_Banner_Top();  // a secondary banner up each time
    requests.lines.clear();
    logs.lines.clear();
    // As a scene binding calls it, with the number.
    ASSERT_EQ(engine::invoke(ads, "ShowBanner", c.pos), "");
    // The dispose is expected for every position, the rest only for a known one. Position 2 gives
    // dispose, hide, create "standard at top-left", load; position 8 gives the dispose alone plus
    // the log line, leaving the primary banner untouched.
    Journal want{"secondary banner: dispose"};
    if (c.asked)
      want.insert(want.end(), {"primary banner: hide", std::string("primary banner: create ") + c.asked,
                               "primary banner: load, child-directed"});
    EXPECT_EQ(requests.lines, want);
    EXPECT_EQ(logs.texts(), c.asked ? Journal{} : Journal{"Default Banner"});
    if (!c.asked) { EXPECT_EQ(logs.lines.front().level, engine::LogLevel::Info); }
  }
}

TEST_F(AdFacadeTest, MediationBannerHidesThePrimaryBannerFirstAndKnowsOnlyTheSmartPlaces) {
  DravikAds& ads = adObjectWithIds("a-");
  start();
  // Positions 2 and 7 are valid for ShowBanner but count as unknown here, just like 8 and -3.
  for (int pos : {0, 1, 2, 7, 8, -3}) {
    SCOPED_TRACE("position " + std::to_string(pos));
    requests.lines.clear();
    logs.lines.clear();
    ads.Show_Mediation_Banner(static_cast<BannerPosition>(pos));
    // Checked before any frame runs, so only what the call itself logged is compared.
    EXPECT_EQ(logs.texts(), pos <= 1 && pos >= 0 ? Journal{} : Journal{"Default Mediation Banner"});
    frames(e, 60);  // the edge is asked for once the new banner has loaded
    // Unlike ShowBanner, an unknown position still hides the primary banner: 7 expects this one
    // request, while 1 expects it followed by the five for the secondary banner, ending in "show
    // at bottom".
    Journal want{"primary banner: hide"};
    if (pos == 0 || pos == 1)
      want.insert(want.end(), {"secondary banner: dispose", "secondary banner: create, 50-pixel",
                               "secondary banner: register with \"AdObject\"", "secondary banner: load, child-directed",
                               pos == 0 ? "secondary banner: show at top" : "secondary banner: show at bottom"});
    EXPECT_EQ(requests.lines, want);
  }
}

TEST_F(AdFacadeTest, OtherOperationsForwardOneToOne) {
  DravikAds& ads = adObjectWithIds("a-");
  start();
  // What each asks of the networks in the call itself; a full-screen ad's events and
  // the manager's next load come in later frames.
  const std::vector<std::pair<std::string, Journal>> cases{
      {"Hide_Banner", {"primary banner: hide"}},
      {"Default_Hide_Banner", {"secondary banner: dispose", "primary banner: hide"}},
      {"Show_Interstatial", {"primary interstitial: show"}},
      {"Show_Rewarded_Video", {"primary rewarded video: show", "primary rewarded video: load, child-directed"}},
      {"Show_Mediation_Interstatial", {"secondary interstitial: show"}},
      {"Show_Tessu_video_Ad", {"video placement: show content", "video placement: on screen"}},
  };
  // The operations share one started ad object and run in list order. The rewarded video is the
  // one full-screen ad here whose next load is requested within the show call itself.
  for (auto& [op, want] : cases) {
    requests.lines.clear();
    logs.lines.clear();
    ASSERT_EQ(engine::invoke(ads, op, std::nullopt), "") << op;
    EXPECT_EQ(requests.lines, want) << op;
    EXPECT_TRUE(logs.lines.empty()) << op;
    // Clears the screen before the next operation; requests made during these frames are dropped
    // at the top of the loop.
    untilNoFullScreenAd();
  }
}

TEST_F(AdFacadeTest, SecondAdObjectGoesAtOnceButItsAndroidIdsArePublished) {
  DravikAds& live = adObjectWithIds("first-", "AdObject");
  start();
  engine::Ref<engine::Object> liveObject(&live.object());
  EXPECT_EQ(DravikAds::instance.get(), &live);
  EXPECT_EQ(publishedIds(), (Journal{"first-AndroidAppID", "first-AndroidBannerID", "first-AndroidInterstatialID",
                                     "first-AndroidRewardedID", "first-MarvoAndroidBannerID",
                                     "first-MarvoAndroidInterstatialID", "first-MarvoAndroidRewardedID",
                                     "first-TessuAndroidID"}));

  // Same object name as the live one, so the later count of 1 shows that the whole duplicate
  // object went, not just its facade.
  DravikAds& dup = adObjectWithIds("second-", "AdObject");
  engine::Ref<DravikAds> dupRef(&dup);
  EXPECT_FALSE(dupRef) << "the duplicate facade must be destroyed when it is created";
  EXPECT_EQ(DravikAds::instance.get(), &live);
  EXPECT_EQ(AdsManager::instance.get(), live.object().get<AdsManager>());
  EXPECT_EQ(e.world().countNamed("AdObject"), 1u);
  EXPECT_TRUE(liveObject);
  EXPECT_EQ(DravikAds::app_id, "second-AndroidAppID");
  EXPECT_EQ(DravikAds::tessu_ad_id, "second-TessuAndroidID");
  // No iOS value ever reaches a static.
  for (const std::string& id : publishedIds()) EXPECT_EQ(id.find("IOS"), std::string::npos) << id;

  // Requests still reach the first ad manager only: the interstitial it loaded goes up.
  requests.lines.clear();
  // The interstitial was loaded in start(), before the second object overwrote the published
  // identifiers, so the ad on screen still carries the "first-" unit.
  DravikAds::instance->Show_Interstatial();
  EXPECT_EQ(requests.lines, Journal{"primary interstitial: show"});
  ASSERT_TRUE(e.adNetworks().viewer().fullScreen());
  EXPECT_EQ(e.adNetworks().viewer().fullScreen()->sender.unit, "first-AndroidInterstatialID");
}

TEST_F(AdFacadeTest, AdObjectSurvivesSceneLoadsAndTheSameSceneAgainBringsNoSecond) {
  data.write("scenes/ads.json", R"({"objects": [
    {"id": "ads", "name": "AdObject", "components": [
      {"type": "DravikAds", "AndroidAppID": "scene-app", "IOSAppID": "ios-app"},
      {"type": "AdsManager"}]}]})");
  data.write("scenes/empty.json", R"({"objects": []})");
  engine::Engine eng(engine::EngineConfig{data.path()});
  ASSERT_TRUE(eng.loadSceneNow("ads"));
  // A reference that turns false if its target is destroyed, so it can be tested after the scene
  // change.
  engine::Ref<DravikAds> first = DravikAds::instance;
  ASSERT_TRUE(first);
  eng.step(kFrame);
  ASSERT_TRUE(eng.loadSceneNow("empty"));
  eng.step(kFrame);
  EXPECT_TRUE(first) << "the ad object must outlive the scene that held it";
  // Overwritten so that the last check proves the second load published again: "changed" must turn
  // back into "scene-app", even though the facade that did it is gone.
  DravikAds::app_id = "changed";
  ASSERT_TRUE(eng.loadSceneNow("ads"));
  eng.step(kFrame);
  EXPECT_EQ(DravikAds::instance, first);
  EXPECT_EQ(eng.world().countNamed("AdObject"), 1u);
  EXPECT_EQ(DravikAds::app_id, "scene-app");
}

TEST_F(AdFacadeTest, LostFacadeIsReplacedByTheNextOne) {
  DravikAds& a = adObjectWithIds("a-");
  e.destroy(a.object());
  // No frame is stepped in between: the instance must read as empty straight after the destroy, or
  // the next facade would be taken for a duplicate.
  EXPECT_FALSE(DravikAds::instance);
  DravikAds& b = adObjectWithIds("b-");
  EXPECT_EQ(DravikAds::instance.get(), &b);
}

TEST_F(AdFacadeTest, FacadeWithoutAdManagerSaysSoAndReturns) {
  // Built by hand because adObjectWithIds would add an AdsManager. The positions used below are
  // valid for their operations, so the missing manager is the only reason to log.
  engine::Object& o = e.create("AdObject");
  auto& ads = o.add<DravikAds>();
  ads.ShowBanner(BannerPosition::TopLeft);
  ads.Show_Mediation_Banner(BannerPosition::TopSmart);
  ads.Default_Hide_Banner();
  EXPECT_EQ(logs.count("DravikAds.ShowBanner: the ad object has no AdsManager"), 1u);
  EXPECT_EQ(logs.count("DravikAds.Show_Mediation_Banner: the ad object has no AdsManager"), 1u);
  EXPECT_EQ(logs.count("DravikAds.Default_Hide_Banner: the ad object has no AdsManager"), 1u);
  // Also rules out the "Default Banner" line, which is logged at Info level.
  for (auto& l : logs.lines) EXPECT_EQ(l.level, engine::LogLevel::Error) << l.text;
}

}  // namespace
