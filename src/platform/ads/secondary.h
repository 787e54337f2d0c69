#pragma once
// The secondary test network: 50-pixel banners at the top or bottom edge,
// interstitials and rewarded videos. Each ad is registered with a scene object and
// delivers its events through it: nothing reaches a handler once that object is gone,
// before the ad is registered, or after the ad has been disposed.
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/ad_types.h"

namespace engine {

class AdNetworks;
class Object;

class SecondaryAd {
 public:
  virtual ~SecondaryAd() = default;
  const AdSender& sender() const { return sender_; }
  void registerWith(Object& object);
  void dispose();  // a second dispose does nothing
  bool disposed() const { return disposed_; }

  // Handlers; any may be left unset.
  std::function<void()> onLoaded;
  std::function<void(const std::string& error)> onFailed;
  std::function<void()> onImpression;
  std::function<void()> onClicked;

 protected:
  SecondaryAd(AdNetworks& hub, AdSender sender);
  AdNetworks* hub() const;
  void trace(const std::string& what) const;
  // Starts a load; `done(failure)` runs when it completes (failure empty on success).
  void startLoad(std::shared_ptr<SecondaryAd> self, const AdRequest& request,
                 std::function<void(const std::string&)> done);
  // Runs `handler` through the registered object, after a trace line naming the event.
  void deliver(const std::string& event, const std::function<void()>& handler);
  AdSender sender_;
  bool disposed_ = false;
  bool loading_ = false;
  bool loaded_ = false;

 private:
  Ref<AdNetworks> hub_;
  Ref<Object> registered_;
  bool wasRegistered_ = false;
};

class SecondaryBannerView : public SecondaryAd, public std::enable_shared_from_this<SecondaryBannerView> {
 public:
  SecondaryBannerView(AdNetworks& hub, AdSender sender) : SecondaryAd(hub, std::move(sender)) {}
  void load(const AdRequest& request);
  // Shows the loaded view at an edge; false when it cannot be shown.
  bool show(BannerEdge edge);
  // The player taps it (the viewer calls this only while it is on screen).
  void click();
  bool visible() const { return shown_ && loaded_ && !disposed_; }
  BannerEdge edge() const { return edge_; }
  bool loaded() const { return loaded_; }

 private:
  bool shown_ = false;
  bool impressed_ = false;
  BannerEdge edge_ = BannerEdge::Top;
};

// A full-screen secondary ad: an interstitial or a rewarded video.
class SecondaryFullScreen : public SecondaryAd {
 public:
  std::function<void()> onClosed;
  // The ad's screen went away (after a close, or on its own).
  std::function<void()> onActivityDestroyed;

  void load(const AdRequest& request);
  bool isLoaded() const { return loaded_ && !disposed_; }
  // Takes over the screen and returns at once; false when it is not loaded.
  bool show();

 protected:
  SecondaryFullScreen(AdNetworks& hub, AdSender sender, bool rewarded)
      : SecondaryAd(hub, std::move(sender)), rewarded_(rewarded) {}
  virtual std::shared_ptr<SecondaryFullScreen> self() = 0;

 private:
  bool rewarded_;
};

class SecondaryInterstitial : public SecondaryFullScreen, public std::enable_shared_from_this<SecondaryInterstitial> {
 public:
  SecondaryInterstitial(AdNetworks& hub, AdSender sender) : SecondaryFullScreen(hub, std::move(sender), false) {}

 protected:
  std::shared_ptr<SecondaryFullScreen> self() override { return shared_from_this(); }
};

// Created with no reward data: the network grants nothing the game listens to.
class SecondaryRewardedVideo : public SecondaryFullScreen, public std::enable_shared_from_this<SecondaryRewardedVideo> {
 public:
  SecondaryRewardedVideo(AdNetworks& hub, AdSender sender) : SecondaryFullScreen(hub, std::move(sender), true) {}

 protected:
  std::shared_ptr<SecondaryFullScreen> self() override { return shared_from_this(); }
};

class SecondaryNetwork {
 public:
  explicit SecondaryNetwork(AdNetworks& hub) : hub_(hub) {}

  // The network's 50-pixel banner.
  std::shared_ptr<SecondaryBannerView> createBanner(const std::string& placement);
  std::shared_ptr<SecondaryInterstitial> createInterstitial(const std::string& placement);
  std::shared_ptr<SecondaryRewardedVideo> createRewardedVideo(const std::string& placement);

  // Banner views made so far that are not disposed (what the front end may draw).
  std::vector<std::shared_ptr<SecondaryBannerView>> banners() const;

 private:
  AdNetworks& hub_;
  int nextId_ = 1;
  std::vector<std::weak_ptr<SecondaryBannerView>> banners_;
};

}  // namespace engine
