#pragma once
// The ad manager: drives the three ad networks. It sits on the ad object next to the
// facade DravikAds, which forwards every scene request to it.
#include <memory>
#include <string>
#include <vector>

#include "ads/NotCopied.h"
#include "platform/ads/ad_types.h"
#include "platform/component.h"
#include "platform/ref.h"

namespace engine {
class AdNetworks;
class PrimaryBannerView;
class PrimaryInterstitial;
class PrimaryRewardedVideo;
class SecondaryBannerView;
class SecondaryInterstitial;
}  // namespace engine

namespace salon {

class AdsManager : public engine::Component {
 public:
  using Sender = engine::AdSender;
  using Args = engine::AdEventArgs;

  // Secondary network: the current banner view (kept after disposal until the next
  // one replaces it) and interstitial, with its two flags.
  std::shared_ptr<engine::SecondaryBannerView> adView;
  std::shared_ptr<engine::SecondaryInterstitial> interstitialAd;
  bool isLoaded = false;
  bool didClose = false;
  std::string placementId = "video";  // the video network's placement of the manager

  static inline std::shared_ptr<engine::PrimaryBannerView> bannerView;
  static inline std::shared_ptr<engine::PrimaryInterstitial> interstitial;
  static inline std::shared_ptr<engine::PrimaryRewardedVideo> rewardBasedVideo;
  static inline engine::Ref<AdsManager> instance;  // the live ad manager

  // One ad manager per process: a later copy of the ad object removes itself (its
  // facade's identifiers published first), the first one is kept across scene loads
  // (which is what keeps the facade alive too).
  void onCreate() override;
  // Start-up, once per process: the networks, the first interstitials, the hidden banner.
  void onStart() override;
  void onDestroy() override;

  // Banners.
  void Banner_Default();
  void Banner_Top_Smart();
  void Banner_Bottom_Smart();
  void Banner_Top_Left();
  void Banner_Top_Center();
  void Banner_Top_Right();
  void Banner_Bottom_Left();
  void Banner_Bottom_Center();
  void Banner_Bottom_Right();
  void Hide_Banner();
  void Marvo_Banner_Top();
  void Marvo_Banner_Bottom();
  void ShowMediationBanner_Top();
  void ShowMediationBanner_Bottom();
  void Hide_Marvo_Banner();

  // Interstitials and the video network's ad.
  void Load_Interstitial();
  void Show_Kelno_Interstatial();
  void Marvo_LoadInterstitial();
  void Marvo_ShowInterstitial();
  void Show_Tessu_Video_Ad();
  void ShowMediationInterstatial();

  // The primary rewarded video.
  void Load_RewardBasedVideo();
  void Show_Rewarded_Video();
  bool is_reward_loaded();

  // The primary interstitial's handlers.
  void HandleOnAdLoaded(const Sender& sender, const Args& args);
  void HandleOnAdFailedToLoad(const Sender& sender, const engine::AdFailedToLoadEventArgs& args);
  void HandleOnAdOpened(const Sender& sender, const Args& args);
  void HandleOnAdClosed(const Sender& sender, const Args& args);
  void HandleOnAdLeavingApplication(const Sender& sender, const Args& args);

  // The primary rewarded video's handlers.
  void HandleRewardBasedVideoLoaded(const Sender& sender, const Args& args);
  void HandleRewardBasedVideoFailedToLoad(const Sender& sender, const engine::AdFailedToLoadEventArgs& args);
  void HandleRewardBasedVideoOpened(const Sender& sender, const Args& args);
  void HandleRewardBasedVideoStarted(const Sender& sender, const Args& args);
  void HandleRewardBasedVideoClosed(const Sender& sender, const Args& args);
  void HandleRewardBasedVideoRewarded(const Sender& sender, const engine::Reward& args);
  void HandleRewardBasedVideoLeftApplication(const Sender& sender, const Args& args);

  void describe(engine::Describer& d) override;

 private:
  void ShowAdWhenReady();
  void placeBanner(engine::BannerSize size, engine::BannerPlace place);
  void marvoBanner(engine::BannerEdge edge);
  bool reachable() const;

  // The manager's subscriptions on the rewarded-video object (each handler at most once).
  NotCopied<std::vector<int>> rewardSubscriptions_;
  NotCopied<std::weak_ptr<engine::PrimaryRewardedVideo>> subscribedTo_;
};

// The amount as a general number: a whole amount has no decimal point ("10", "2.5").
std::string generalNumber(double value);

}  // namespace salon
