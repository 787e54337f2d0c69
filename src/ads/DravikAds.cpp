/*
 * Takes ad requests from scenes and passes them to the AdsManager beside it, which is looked up
 * afresh for each request. onCreate copies the object's Android identifiers into statics, then
 * either becomes the live instance or destroys its object because another facade is live. Scene
 * bindings come in through the operations registered in describe, where positions arrive as plain
 * numbers. The statics belong to no single object, so they are described and reset separately at
 * the end.
 */
#include "ads/DravikAds.h"

#include "ads/AdsManager.h"
#include "platform/engine.h"
#include "platform/registry.h"

namespace salon {

void DravikAds::onCreate() {
  publishIdentifiers();  // a duplicate too, before it goes
  if (DravikAds* live = instance.get(); live && live != this) {
    // The whole object goes, its AdsManager included. Returning here leaves instance on the first
    // facade, while the published identifiers are now those of the later object.
    engine().destroy(object());
    return;
  }
  instance = this;
}

// Copies without any test, so an empty field replaces an identifier published earlier with an
// empty string. The iOS fields are not published.
void DravikAds::publishIdentifiers() const {
  app_id = AndroidAppID;
  banner_id = AndroidBannerID;
  interstatial_id = AndroidInterstatialID;
  rewarded_id = AndroidRewardedID;
  marvo_banner_id = MarvoAndroidBannerID;
  marvo_interstatial_id = MarvoAndroidInterstatialID;
  marvo_rewarded_id = MarvoAndroidRewardedID;
  tessu_ad_id = TessuAndroidID;
}

// The operation name only serves the error line. Callers must test the result, since null means
// the request is dropped.
AdsManager* DravikAds::manager(const char* operation) {
  AdsManager* m = object().get<AdsManager>();
  if (!m) engine().log().error(std::string("DravikAds.") + operation + ": the ad object has no AdsManager");
  return m;
}

void DravikAds::ShowBanner(BannerPosition pos) {
  AdsManager* m = manager("ShowBanner");
  if (!m) return;
  // Done before the position is looked at, so a number that selects no banner still hides the
  // Marvo one.
  m->Hide_Marvo_Banner();
  // There is a case for each enumerator and no default: a position such as 9 matches none, falls
  // through to the log line and calls no Banner_ method.
  switch (pos) {
    case BannerPosition::TopSmart: m->Banner_Top_Smart(); return;
    case BannerPosition::BottomSmart: m->Banner_Bottom_Smart(); return;
    case BannerPosition::TopLeft: m->Banner_Top_Left(); return;
    case BannerPosition::TopCcenter: m->Banner_Top_Center(); return;
    case BannerPosition::TopRight: m->Banner_Top_Right(); return;
    case BannerPosition::BottomLeft: m->Banner_Bottom_Left(); return;
    case BannerPosition::BottomRight: m->Banner_Bottom_Right(); return;
    case BannerPosition::BottomCenter: m->Banner_Bottom_Center(); return;
  }
  engine().log().info("Default Banner");
}

void DravikAds::Hide_Banner() {
  if (AdsManager* m = manager("Hide_Banner")) m->Hide_Banner();
}

// Unlike Hide_Banner, which leaves the Marvo banner alone, this asks the manager to hide both.
void DravikAds::Default_Hide_Banner() {
  AdsManager* m = manager("Default_Hide_Banner");
  if (!m) return;
  m->Hide_Marvo_Banner();
  m->Hide_Banner();
}

void DravikAds::Show_Interstatial() {
  if (AdsManager* m = manager("Show_Interstatial")) m->Show_Kelno_Interstatial();
}

void DravikAds::Show_Rewarded_Video() {
  if (AdsManager* m = manager("Show_Rewarded_Video")) m->Show_Rewarded_Video();
}

void DravikAds::Show_Mediation_Banner(BannerPosition pos) {
  // Hide_Banner makes its own manager lookup, so on an object without an AdsManager one call logs
  // two errors, one under each operation name.
  Hide_Banner();
  AdsManager* m = manager("Show_Mediation_Banner");
  if (!m) return;
  // Only the two smart positions have a mediation banner. TopLeft (2), for example, ends at the
  // log line with the previous banner already hidden.
  switch (pos) {
    case BannerPosition::TopSmart: m->ShowMediationBanner_Top(); return;
    case BannerPosition::BottomSmart: m->ShowMediationBanner_Bottom(); return;
    default: break;
  }
  engine().log().info("Default Mediation Banner");
}

void DravikAds::Show_Mediation_Interstatial() {
  if (AdsManager* m = manager("Show_Mediation_Interstatial")) m->ShowMediationInterstatial();
}

void DravikAds::Show_Tessu_video_Ad() {
  if (AdsManager* m = manager("Show_Tessu_video_Ad")) m->Show_Tessu_Video_Ad();
}

void DravikAds::describe(engine::Describer& d) {
  Component::describe(d);
  d.field("AndroidAppID", AndroidAppID)
      .field("AndroidBannerID", AndroidBannerID)
      .field("AndroidInterstatialID", AndroidInterstatialID)
      .field("AndroidRewardedID", AndroidRewardedID)
      .field("IOSAppID", IOSAppID)
      .field("IOSBannerID", IOSBannerID)
      .field("IOSInterstatialID", IOSInterstatialID)
      .field("IOSRewardedID", IOSRewardedID)
      .field("MarvoAndroidBannerID", MarvoAndroidBannerID)
      .field("MarvoAndroidInterstatialID", MarvoAndroidInterstatialID)
      .field("MarvoAndroidRewardedID", MarvoAndroidRewardedID)
      .field("Marvo_IOSBannerID", Marvo_IOSBannerID)
      .field("Marvo_IOSInterstatialID", Marvo_IOSInterstatialID)
      .field("Marvo_IOSRewardedID", Marvo_IOSRewardedID)
      .field("TessuAndroidID", TessuAndroidID)
      .field("TessuIOS_ID", TessuIOS_ID);
  // Registered under the public names but bound to the number wrappers, which cast the int: 1
  // becomes BottomSmart, and 9 stays a legal value because the enum has a fixed underlying type.
  d.op("ShowBanner", &DravikAds::ShowBannerNumber)
      .op("Hide_Banner", &DravikAds::Hide_Banner)
      .op("Default_Hide_Banner", &DravikAds::Default_Hide_Banner)
      .op("Show_Interstatial", &DravikAds::Show_Interstatial)
      .op("Show_Rewarded_Video", &DravikAds::Show_Rewarded_Video)
      .op("Show_Mediation_Banner", &DravikAds::ShowMediationBannerNumber)
      .op("Show_Mediation_Interstatial", &DravikAds::Show_Mediation_Interstatial)
      .op("Show_Tessu_video_Ad", &DravikAds::Show_Tessu_video_Ad);
}

void DravikAds::describeStatics(engine::Describer& d) {
  d.field("app_id", app_id)
      .field("banner_id", banner_id)
      .field("interstatial_id", interstatial_id)
      .field("rewarded_id", rewarded_id)
      .field("marvo_banner_id", marvo_banner_id)
      .field("marvo_interstatial_id", marvo_interstatial_id)
      .field("marvo_rewarded_id", marvo_rewarded_id)
      .field("tessu_ad_id", tessu_ad_id)
      .field("instance", instance);
}

SALON_COMPONENT(DravikAds);
SALON_STATICS(DravikAds, &DravikAds::describeStatics);
// Empties the eight strings in place and drops the instance, so no facade counts as live
// afterwards. A new static needs an entry here as well as in describeStatics.
SALON_STATICS_RESET(DravikAds, [] {
  for (std::string* s : {&DravikAds::app_id, &DravikAds::banner_id, &DravikAds::interstatial_id,
                         &DravikAds::rewarded_id, &DravikAds::marvo_banner_id, &DravikAds::marvo_interstatial_id,
                         &DravikAds::marvo_rewarded_id, &DravikAds::tessu_ad_id})
    s->clear();
  DravikAds::instance.reset();
});

}  // namespace salon
