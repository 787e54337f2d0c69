// The ad facade: what each operation asks of the ad manager, the published identifiers,
// and one ad object per process.
#include <climits>

#include "flow_fixture.h"
#include "platform/reflect.h"

using namespace flow_test;
using salon::AdsManager;
using salon::BannerPosition;
using salon::DravikAds;
using Journal = std::vector<std::string>;

namespace {

class AdFacadeTest : public FlowTest {
 protected:
  AdFacadeTest() : e(engine::EngineConfig{data.path()}), logs(e.log()) {}

  // An ad object whose identifiers all start with `prefix`, created only once they are set.
  DravikAds& adObjectWithIds(const std::string& prefix, Journal* journal, const std::string& name = "AdObject") {
    engine::Object& o = e.create(name);
    o.setActive(false);
    auto& ads = o.add<DravikAds>();
    o.add<RecordingAdsManager>(journal);
    engine::Reflection r = engine::Reflection::of(ads);
    for (auto& f : r.fields())
      if (f.name != "enabled") *static_cast<std::string*>(f.ref.field) = prefix + f.name;
    o.setActive(true);
    return ads;
  }

  static std::vector<std::string> publishedIds() {
    return {DravikAds::app_id,          DravikAds::banner_id,         DravikAds::interstatial_id,
            DravikAds::rewarded_id,     DravikAds::marvo_banner_id,   DravikAds::marvo_interstatial_id,
            DravikAds::marvo_rewarded_id, DravikAds::tessu_ad_id};
  }

  testing_support::TempData data;
  engine::Engine e;
  testing_support::LogCapture logs;
};

TEST_F(AdFacadeTest, ShowBannerDisposesTheSecondaryBannerThenAsksForItsPlace) {
  struct Case {
    int pos;
    const char* asked;  // null: no banner, "Default Banner" logged
  };
  const std::vector<Case> cases{
      {0, "Banner_Top_Smart"},   {1, "Banner_Bottom_Smart"},  {2, "Banner_Top_Left"},
      {3, "Banner_Top_Center"},  {4, "Banner_Top_Right"},     {5, "Banner_Bottom_Left"},
      {6, "Banner_Bottom_Right"}, {7, "Banner_Bottom_Center"}, {8, nullptr},
      {-1, nullptr},             {INT_MAX, nullptr},          {INT_MIN, nullptr},
  };
  Journal journal;
  DravikAds& ads = adObjectWithIds("a-", &journal);
  for (const Case& c : cases) {
    SCOPED_TRACE("position " + std::to_string(c.pos));
    journal.clear();
    logs.lines.clear();
    // As a scene binding calls it, with the number.
    ASSERT_EQ(engine::invoke(ads, "ShowBanner", c.pos), "");
    Journal want{"Hide_Marvo_Banner"};
    if (c.asked) want.push_back(c.asked);
    EXPECT_EQ(journal, want);
    EXPECT_EQ(logs.texts(), c.asked ? Journal{} : Journal{"Default Banner"});
    if (!c.asked) { EXPECT_EQ(logs.lines.front().level, engine::LogLevel::Info); }
  }
}

TEST_F(AdFacadeTest, MediationBannerHidesThePrimaryBannerFirstAndKnowsOnlyTheSmartPlaces) {
  Journal journal;
  DravikAds& ads = adObjectWithIds("a-", &journal);
  for (int pos : {0, 1, 2, 7, 8, -3}) {
    SCOPED_TRACE("position " + std::to_string(pos));
    journal.clear();
    logs.lines.clear();
    ads.Show_Mediation_Banner(static_cast<BannerPosition>(pos));
    Journal want{"Hide_Banner"};
    if (pos == 0) want.push_back("ShowMediationBanner_Top");
    if (pos == 1) want.push_back("ShowMediationBanner_Bottom");
    EXPECT_EQ(journal, want);
    EXPECT_EQ(logs.texts(), pos <= 1 && pos >= 0 ? Journal{} : Journal{"Default Mediation Banner"});
  }
}

TEST_F(AdFacadeTest, OtherOperationsForwardOneToOne) {
  Journal journal;
  DravikAds& ads = adObjectWithIds("a-", &journal);
  const std::vector<std::pair<std::string, Journal>> cases{
      {"Hide_Banner", {"Hide_Banner"}},
      {"Default_Hide_Banner", {"Hide_Marvo_Banner", "Hide_Banner"}},
      {"Show_Interstatial", {"Show_Kelno_Interstatial"}},
      {"Show_Rewarded_Video", {"Show_Rewarded_Video"}},
      {"Show_Mediation_Interstatial", {"ShowMediationInterstatial"}},
      {"Show_Tessu_video_Ad", {"Show_Tessu_Video_Ad"}},
  };
  for (auto& [op, want] : cases) {
    journal.clear();
    ASSERT_EQ(engine::invoke(ads, op, std::nullopt), "") << op;
    EXPECT_EQ(journal, want) << op;
  }
  EXPECT_TRUE(logs.lines.empty());
}

TEST_F(AdFacadeTest, SecondAdObjectGoesAtOnceButItsAndroidIdsArePublished) {
  Journal first, second;
  DravikAds& live = adObjectWithIds("first-", &first, "AdObject");
  engine::Ref<engine::Object> liveObject(&live.object());
  EXPECT_EQ(DravikAds::instance.get(), &live);
  EXPECT_EQ(publishedIds(), (Journal{"first-AndroidAppID", "first-AndroidBannerID", "first-AndroidInterstatialID",
                                     "first-AndroidRewardedID", "first-MarvoAndroidBannerID",
                                     "first-MarvoAndroidInterstatialID", "first-MarvoAndroidRewardedID",
                                     "first-TessuAndroidID"}));

  DravikAds& dup = adObjectWithIds("second-", &second, "AdObject");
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

  // Requests still reach the first ad manager only.
  DravikAds::instance->Show_Interstatial();
  EXPECT_EQ(first, Journal{"Show_Kelno_Interstatial"});
  EXPECT_TRUE(second.empty());
}

TEST_F(AdFacadeTest, AdObjectSurvivesSceneLoadsAndTheSameSceneAgainBringsNoSecond) {
  data.write("scenes/ads.json", R"({"objects": [
    {"id": "ads", "name": "AdObject", "components": [
      {"type": "DravikAds", "AndroidAppID": "scene-app", "IOSAppID": "ios-app"},
      {"type": "AdsManager"}]}]})");
  data.write("scenes/empty.json", R"({"objects": []})");
  engine::Engine eng(engine::EngineConfig{data.path()});
  ASSERT_TRUE(eng.loadSceneNow("ads"));
  engine::Ref<DravikAds> first = DravikAds::instance;
  ASSERT_TRUE(first);
  eng.step(kFrame);
  ASSERT_TRUE(eng.loadSceneNow("empty"));
  eng.step(kFrame);
  EXPECT_TRUE(first) << "the ad object must outlive the scene that held it";
  DravikAds::app_id = "changed";
  ASSERT_TRUE(eng.loadSceneNow("ads"));
  eng.step(kFrame);
  EXPECT_EQ(DravikAds::instance, first);
  EXPECT_EQ(eng.world().countNamed("AdObject"), 1u);
  EXPECT_EQ(DravikAds::app_id, "scene-app");
}

TEST_F(AdFacadeTest, LostFacadeIsReplacedByTheNextOne) {
  Journal journal;
  DravikAds& a = adObjectWithIds("a-", &journal);
  e.destroy(a.object());
  EXPECT_FALSE(DravikAds::instance);
  DravikAds& b = adObjectWithIds("b-", &journal);
  EXPECT_EQ(DravikAds::instance.get(), &b);
}

TEST_F(AdFacadeTest, FacadeWithoutAdManagerSaysSoAndReturns) {
  engine::Object& o = e.create("AdObject");
  auto& ads = o.add<DravikAds>();
  ads.ShowBanner(BannerPosition::TopLeft);
  ads.Show_Mediation_Banner(BannerPosition::TopSmart);
  ads.Default_Hide_Banner();
  EXPECT_EQ(logs.count("DravikAds.ShowBanner: the ad object has no AdsManager"), 1u);
  EXPECT_EQ(logs.count("DravikAds.Show_Mediation_Banner: the ad object has no AdsManager"), 1u);
  EXPECT_EQ(logs.count("DravikAds.Default_Hide_Banner: the ad object has no AdsManager"), 1u);
  for (auto& l : logs.lines) EXPECT_EQ(l.level, engine::LogLevel::Error) << l.text;
}

}  // namespace
