#pragma once
// The video test network: placements ("video", "rewardedVideo") with a ready state and
// a content (a showable ad or something else), shown with or without a result callback
// (failed, skipped or finished). Once initialised, each placement loads in the
// background; after a show it loads its next ad.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ads/ad_types.h"

namespace engine {

class AdNetworks;
class VideoNetwork;

class PlacementContent {
 public:
  enum class Kind { ShowableAd, Other };
  PlacementContent(VideoNetwork& network, std::string placement, Kind kind, Ref<AdNetworks> hub)
      : network_(&network), placement_(std::move(placement)), kind_(kind), hub_(std::move(hub)) {}

  Kind kind() const { return kind_; }
  bool isShowableAd() const { return kind_ == Kind::ShowableAd; }
  const std::string& placement() const { return placement_; }
  // Shows the ad; the result, if asked for, arrives through the frame loop.
  void show(std::function<void(ShowResult)> onFinish = {});

 private:
  VideoNetwork* network_;
  std::string placement_;
  Kind kind_;
  Ref<AdNetworks> hub_;  // the network lives while its hub does
};

class VideoNetwork {
 public:
  explicit VideoNetwork(AdNetworks& hub);

  // `request` stands for every load the network makes from then on.
  void initialize(const std::string& gameId, bool testMode, const AdRequest& request);
  bool initialized() const { return initialized_; }

  bool isReady(const std::string& placement) const;
  // The placement's content while it is ready; null when it is not ready or unknown.
  std::shared_ptr<PlacementContent> placementContent(const std::string& placement);
  // Shows a placement and reports the result through the frame loop: failed at once
  // when the placement is not ready or its content is not an ad.
  void show(const std::string& placement, std::function<void(ShowResult)> onResult);
  // As `show`, without a callback.
  void show(const std::string& placement) { show(placement, {}); }

  // Settings (the `ads video ...` lines and the settings file).
  void setReady(const std::string& placement, bool ready);
  void setContent(const std::string& placement, PlacementContent::Kind kind);
  // The placements the network knows, in name order.
  std::vector<std::string> placements() const;

  // Used by PlacementContent.
  void traceShowContent(const std::string& placement, bool withCallback);
  void showContent(const std::string& placement, PlacementContent::Kind kind, std::function<void(ShowResult)> onResult);

 private:
  enum class State { Idle, Loading, Ready, Showing };
  struct Placement {
    State state = State::Idle;
    PlacementContent::Kind kind = PlacementContent::Kind::ShowableAd;
    bool held = false;       // `ready off`: stays not ready until `ready on`
    uint64_t ticket = 0;     // the load in flight
    std::string lastFailure; // traced once while it repeats
  };
  Placement& placement(const std::string& name);
  void startLoad(const std::string& name);
  void fail(const std::string& placement, const std::string& why, std::function<void(ShowResult)> onResult);

  AdNetworks& hub_;
  bool initialized_ = false;
  std::string gameId_;
  std::map<std::string, Placement> placements_;
};

}  // namespace engine
