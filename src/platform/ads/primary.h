#pragma once
// The primary test network: banner views at fixed places in a standard or full-width
// (smart) size, interstitials, and one rewarded-video object for everybody, each with
// events; requests can be tagged for child-directed treatment.
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ad_types.h"

namespace engine {

class AdNetworks;
class PrimaryNetwork;

// Common to the primary ad objects: the way back to the hub while it lives.
class PrimaryAd {
 public:
  const AdSender& sender() const { return sender_; }

 protected:
  PrimaryAd(AdNetworks& hub, AdSender sender);
  AdNetworks* hub() const;  // null once the networks are gone
  void trace(const std::string& what) const;
  AdSender sender_;

 private:
  Ref<AdNetworks> hub_;
};

// A banner view. Once loaded it shows itself unless it has been hidden; a hide right
// after the load request keeps it hidden when the ad arrives. Nobody needs to listen.
class PrimaryBannerView : public PrimaryAd, public std::enable_shared_from_this<PrimaryBannerView> {
 public:
  PrimaryBannerView(AdNetworks& hub, AdSender sender, BannerSize size, BannerPlace place);

  AdEvent<AdEventArgs> OnAdLoaded;
  AdEvent<AdFailedToLoadEventArgs> OnAdFailedToLoad;
  AdEvent<AdEventArgs> OnAdLeavingApplication;  // a click on it opens the advertiser

  void load(const AdRequest& request);
  void hide();
  void show();
  void destroy();  // a second destroy does nothing
  // The player taps it (the viewer calls this only while it is on screen).
  void click();

  BannerSize size() const { return size_; }
  BannerPlace place() const { return place_; }
  bool loading() const { return loading_; }
  bool loaded() const { return loaded_; }
  bool hidden() const { return hidden_; }
  bool destroyed() const { return destroyed_; }
  bool visible() const { return loaded_ && !hidden_ && !destroyed_; }

 private:
  BannerSize size_;
  BannerPlace place_;
  bool loading_ = false;
  bool loaded_ = false;
  bool hidden_ = false;
  bool destroyed_ = false;
  uint64_t loadTicket_ = 0;
};

class PrimaryInterstitial : public PrimaryAd, public std::enable_shared_from_this<PrimaryInterstitial> {
 public:
  PrimaryInterstitial(AdNetworks& hub, AdSender sender);

  AdEvent<AdEventArgs> OnAdLoaded;
  AdEvent<AdFailedToLoadEventArgs> OnAdFailedToLoad;
  AdEvent<AdEventArgs> OnAdOpening;
  AdEvent<AdEventArgs> OnAdClosed;
  AdEvent<AdEventArgs> OnAdLeavingApplication;

  void load(const AdRequest& request);
  bool isLoaded() const { return loaded_; }
  // Takes over the screen and returns at once; nothing happens when it is not loaded.
  void show();
  void destroy();

 private:
  bool loading_ = false;
  bool loaded_ = false;
  bool destroyed_ = false;
};

// The one rewarded-video object of the network: a load by one user is a load for all,
// and every subscriber hears every event.
class PrimaryRewardedVideo : public PrimaryAd, public std::enable_shared_from_this<PrimaryRewardedVideo> {
 public:
  PrimaryRewardedVideo(AdNetworks& hub, AdSender sender);

  AdEvent<AdEventArgs> OnAdLoaded;
  AdEvent<AdFailedToLoadEventArgs> OnAdFailedToLoad;
  AdEvent<AdEventArgs> OnAdOpening;
  AdEvent<AdEventArgs> OnAdStarted;
  AdEvent<Reward> OnAdRewarded;
  AdEvent<AdEventArgs> OnAdClosed;
  AdEvent<AdEventArgs> OnAdLeavingApplication;

  // A load while one is under way is ignored; one while a video is ready keeps it ready.
  void load(const AdRequest& request, const std::string& unit);
  bool isLoaded() const { return loaded_; }
  void show();
  // Removes a subscription from whichever event holds it.
  void unsubscribe(int id);
  // The unit of the last load.
  const std::string& unit() const { return sender_.unit; }

 private:
  bool loading_ = false;
  bool loaded_ = false;
};

class PrimaryNetwork {
 public:
  explicit PrimaryNetwork(AdNetworks& hub);

  void initialize(const std::string& appId);
  bool initialized() const { return initialized_; }
  const std::string& appId() const { return appId_; }

  std::shared_ptr<PrimaryBannerView> createBanner(const std::string& unit, BannerSize size, BannerPlace place);
  std::shared_ptr<PrimaryInterstitial> createInterstitial(const std::string& unit);
  // Always the same object.
  const std::shared_ptr<PrimaryRewardedVideo>& rewardedVideo() const { return rewarded_; }

  // Every banner view made so far that has not been destroyed (the network keeps them,
  // as a real one keeps its native views, until they are destroyed).
  std::vector<std::shared_ptr<PrimaryBannerView>> banners() const;
  // Requests made so far and how many carried the child-directed tag.
  int requests() const { return requests_; }
  int childDirectedRequests() const { return childDirected_; }
  void countRequest(const AdRequest& r) {
    ++requests_;
    childDirected_ += r.childDirected;
  }

 private:
  AdNetworks& hub_;
  bool initialized_ = false;
  std::string appId_;
  int nextId_ = 1;
  std::vector<std::shared_ptr<PrimaryBannerView>> banners_;
  std::shared_ptr<PrimaryRewardedVideo> rewarded_;
  int requests_ = 0;
  int childDirected_ = 0;
};

}  // namespace engine
