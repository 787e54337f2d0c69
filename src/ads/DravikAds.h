#pragma once
// The ad facade: the one entry point through which scenes ask for ads. It publishes
// the ad identifiers configured on the ad object and forwards each request to the
// AdsManager on the same object.
#include <string>

#include "ads/BannerPosition.h"
#include "platform/component.h"
#include "platform/ref.h"

namespace salon {

class AdsManager;

class DravikAds : public engine::Component {
 public:
  using BannerPosition = salon::BannerPosition;

  // Identifiers set in the scene editor, in declared order.
  std::string AndroidAppID;
  std::string AndroidBannerID;
  std::string AndroidInterstatialID;
  std::string AndroidRewardedID;
  std::string IOSAppID;
  std::string IOSBannerID;
  std::string IOSInterstatialID;
  std::string IOSRewardedID;
  std::string MarvoAndroidBannerID;
  std::string MarvoAndroidInterstatialID;
  std::string MarvoAndroidRewardedID;
  std::string Marvo_IOSBannerID;
  std::string Marvo_IOSInterstatialID;
  std::string Marvo_IOSRewardedID;
  std::string TessuAndroidID;
  std::string TessuIOS_ID;

  // Published identifiers: the ad manager and the rewarded button read them only here.
  static inline std::string app_id;
  static inline std::string banner_id;
  static inline std::string interstatial_id;
  static inline std::string rewarded_id;
  static inline std::string marvo_banner_id;
  static inline std::string marvo_interstatial_id;
  static inline std::string marvo_rewarded_id;
  static inline std::string tessu_ad_id;
  static inline engine::Ref<DravikAds> instance;  // the live facade

  void onCreate() override;
  // Copies the Android identifiers into the statics. A duplicate ad object publishes its
  // own whichever of its two components is created first.
  void publishIdentifiers() const;

  void ShowBanner(BannerPosition pos);
  void Hide_Banner();
  void Default_Hide_Banner();
  void Show_Interstatial();
  void Show_Rewarded_Video();
  void Show_Mediation_Banner(BannerPosition pos);
  void Show_Mediation_Interstatial();
  void Show_Tessu_video_Ad();

  void describe(engine::Describer& d) override;
  static void describeStatics(engine::Describer& d);

 private:
  // Scene bindings pass the position as a number.
  void ShowBannerNumber(int pos) { ShowBanner(static_cast<BannerPosition>(pos)); }
  void ShowMediationBannerNumber(int pos) { Show_Mediation_Banner(static_cast<BannerPosition>(pos)); }
  // The ad manager on this object; null (after an error line) when the object has none.
  AdsManager* manager(const char* operation);
};

}  // namespace salon
