#pragma once
// A "watch a video" button: it loads a primary and a secondary rewarded video itself,
// looks available while any of the three networks has a video ready, and plays the
// first ready one (secondary, primary, video network) when asked.
#include <array>
#include <vector>
#include <memory>
#include <string>

#include "ads/NotCopied.h"
#include "platform/ads/ad_types.h"
#include "platform/component.h"
#include "platform/sequence.h"

namespace engine {
class AdNetworks;
class PrimaryRewardedVideo;
class SecondaryRewardedVideo;
}  // namespace engine

namespace salon {

class Dravik_Rewarded_Canvas : public engine::Component {
 public:
  using Sender = engine::AdSender;
  using Args = engine::AdEventArgs;

  void onStart() override;
  void onFrame() override;
  // The subscriptions on the process-wide rewarded-video object end with the button.
  void onDestroy() override;

  void Load_Marvo_RewardedVideo();
  void Show_Marvo_RewardedVideo();
  bool is_Video_Loaded();
  void Show_Mediation_Rewarded_Ad();

  void HandleRewardBasedVideoLoaded(const Sender& sender, const Args& args);
  void HandleRewardBasedVideoFailedToLoad(const Sender& sender, const engine::AdFailedToLoadEventArgs& args);
  void HandleRewardBasedVideoOpened(const Sender& sender, const Args& args);
  void HandleRewardBasedVideoStarted(const Sender& sender, const Args& args);
  void HandleRewardBasedVideoClosed(const Sender& sender, const Args& args);
  void HandleRewardBasedVideoRewarded(const Sender& sender, const engine::Reward& args);
  void HandleRewardBasedVideoLeftApplication(const Sender& sender, const Args& args);

  void describe(engine::Describer& d) override;

  // Read by tests.
  const std::shared_ptr<engine::PrimaryRewardedVideo>& primaryVideo() const { return rewardBasedVideo; }
  const std::shared_ptr<engine::SecondaryRewardedVideo>& secondaryVideo() const { return rewardedVideoAd; }

 private:
  void Initialize_Things();
  void RequestRewardBasedVideo();
  engine::TimedSequence WaitForAd();
  void AdFinished(engine::ShowResult result);
  bool reachable() const;

  std::shared_ptr<engine::PrimaryRewardedVideo> rewardBasedVideo;
  bool kelno_reward = false;
  std::string placementId = "rewardedVideo";
  std::shared_ptr<engine::SecondaryRewardedVideo> rewardedVideoAd;
  bool isLoaded = false;
  bool is_initialzed = false;

  // Loaded, failed, opening, started, rewarded, closed, left; empty until subscribed.
  NotCopied<std::vector<int>> subscriptions_;
  bool warnedNoButton_ = false;
};

}  // namespace salon
