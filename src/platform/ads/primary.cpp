/*
 * Simulates an ad network whose answers arrive later through the hub's queue. A load picks its
 * outcome at once and posts it with the configured latency; the posted callback updates the ad's
 * flags, writes a trace line and raises the event. Full-screen ads also pass through the hub's
 * viewer, whose end and click callbacks post further events. Callbacks capture a shared pointer to
 * their ad, so these objects must be owned by a shared_ptr before load, show or click is called.
 * Public calls on an ad do nothing once the hub is gone.
 */
#include "platform/ads/primary.h"

#include "platform/ads/ad_networks.h"
#include "platform/ads/ad_viewer.h"
#include "platform/codecs.h"

namespace engine {

namespace {
constexpr AdNetworkId kNetwork = AdNetworkId::Primary;
constexpr const char* kName = networkName(kNetwork);

}  // namespace

// Callers can keep an ad longer than the networks, so the hub is held through a Ref and looked up
// again on every use instead of being stored as a plain reference.
PrimaryAd::PrimaryAd(AdNetworks& hub, AdSender sender) : sender_(std::move(sender)), hub_(&hub) {}

AdNetworks* PrimaryAd::hub() const { return hub_.get(); }

void PrimaryAd::trace(const std::string& what) const {
  if (AdNetworks* h = hub()) h->trace(sender_.label() + ": " + what);
}

// ---------------------------------------------------------------- banner view

PrimaryBannerView::PrimaryBannerView(AdNetworks& hub, AdSender sender, BannerSize size, BannerPlace place)
    : PrimaryAd(hub, std::move(sender)), size_(size), place_(place) {}

// A new load is accepted while another is under way and replaces it, unlike the interstitial and
// the rewarded video, which ignore it. The request is counted before the destroyed check, so an
// ignored load still adds to the totals.
void PrimaryBannerView::load(const AdRequest& request) {
  AdNetworks* h = hub();
  if (!h) return;
  h->primary().countRequest(request);
  if (destroyed_) {
    trace("load after destroy, ignored");
    return;
  }
  trace("load, " + requestText(request));
  loading_ = true;
  // Only the newest ticket may report. After two quick loads with tickets 1 and 2, the first
  // answer finds loadTicket_ at 2 and is dropped without an event, while loading_ stays true for
  // the second.
  const uint64_t ticket = ++loadTicket_;
  // The outcome is drawn when the load is requested, not when it completes, so outcomes follow the
  // order of the load calls.
  const std::string failure = h->nextLoadOutcome(kNetwork);
  auto self = shared_from_this();
  h->post(h->settingsOf(kNetwork).latency, [self, ticket, failure] {
    if (self->destroyed_ || ticket != self->loadTicket_) return;
    self->loading_ = false;
    // A failure leaves loaded_ as it was, so a banner that loaded earlier stays visible when a
    // later load fails.
    if (!failure.empty()) {
      self->trace("event failed to load \"" + failure + "\"");
      self->OnAdFailedToLoad.raise(self->sender_, AdFailedToLoadEventArgs{failure});
      return;
    }
    self->loaded_ = true;
    self->trace(self->hidden_ ? std::string("event loaded, kept hidden")
                              : std::string("event loaded, shown at ") + bannerPlaceName(self->place_));
    self->OnAdLoaded.raise(self->sender_, {});
  });
}

void PrimaryBannerView::hide() {
  if (!hub()) return;
  trace(destroyed_ ? "hide after destroy, nothing to do" : "hide");
  hidden_ = true;
}

// Before the ad has loaded this only clears hidden_, which lets the banner appear by itself when
// the load succeeds.
void PrimaryBannerView::show() {
  if (!hub()) return;
  if (destroyed_) {
    trace("show after destroy, nothing to do");
    return;
  }
  trace(loaded_ ? "show" : "show, before it has loaded");
  hidden_ = false;
}

void PrimaryBannerView::destroy() {
  if (!hub()) return;
  if (destroyed_) {
    trace("destroy again, nothing to do");
    return;
  }
  trace("destroy");
  destroyed_ = true;
  // The pending load callback returns early on a destroyed view and never reaches its own reset,
  // so loading_ has to be cleared here.
  loading_ = false;
}

void PrimaryBannerView::click() {
  AdNetworks* h = hub();
  if (!h) return;
  auto self = shared_from_this();
  h->post(0, [self] {
    self->trace("event leaving the application");
    self->OnAdLeavingApplication.raise(self->sender_, {});
  });
}

// ---------------------------------------------------------------- interstitial

PrimaryInterstitial::PrimaryInterstitial(AdNetworks& hub, AdSender sender) : PrimaryAd(hub, std::move(sender)) {}

// A load is accepted while an earlier ad is still ready. If the new one fails, loaded_ keeps its
// value and the earlier ad can still be shown.
void PrimaryInterstitial::load(const AdRequest& request) {
  AdNetworks* h = hub();
  if (!h) return;
  h->primary().countRequest(request);
  if (destroyed_ || loading_) {
    trace(destroyed_ ? "load after destroy, ignored" : "load while loading, ignored");
    return;
  }
  trace("load, " + requestText(request));
  loading_ = true;
  const std::string failure = h->nextLoadOutcome(kNetwork);
  auto self = shared_from_this();
  h->post(h->settingsOf(kNetwork).latency, [self, failure] {
    // Cleared before the destroyed check because destroy() leaves loading_ alone; after a destroy
    // this still ends the load, but raises no event.
    self->loading_ = false;
    if (self->destroyed_) return;
    if (!failure.empty()) {
      self->trace("event failed to load \"" + failure + "\"");
      self->OnAdFailedToLoad.raise(self->sender_, AdFailedToLoadEventArgs{failure});
      return;
    }
    self->loaded_ = true;
    self->trace("event loaded");
    self->OnAdLoaded.raise(self->sender_, {});
  });
}

void PrimaryInterstitial::show() {
  AdNetworks* h = hub();
  if (!h) return;
  if (!loaded_ || destroyed_) {
    trace("show, but nothing is loaded: nothing shown");
    return;
  }
  auto self = shared_from_this();
  FullScreenAd ad{sender_, FullScreenAd::Look::Interstitial, h->now(), 0};
  // The viewer's callback only posts the event, so handlers do not run inside the viewer's own
  // call. The captured self keeps the ad alive until it has ended, even if the caller drops its
  // pointer.
  auto onEnd = [self](const AdEnding&) {
    if (AdNetworks* hh = self->hub())
      hh->post(0, [self] {
        self->trace("event closed");
        self->OnAdClosed.raise(self->sender_, {});
      });
  };
  auto onClick = [self] {
    if (AdNetworks* hh = self->hub())
      hh->post(0, [self] {
        self->trace("event leaving the application");
        self->OnAdLeavingApplication.raise(self->sender_, {});
      });
  };
  // The viewer is asked before loaded_ is cleared, so a refused show leaves the ad ready for
  // another try.
  if (!h->viewer().present(ad, onEnd, onClick)) {
    trace("show refused: another full-screen ad is on screen");
    return;
  }
  trace("show");
  loaded_ = false;  // an interstitial is shown once
  h->post(0, [self] {
    self->trace("event opening");
    self->OnAdOpening.raise(self->sender_, {});
  });
}

void PrimaryInterstitial::destroy() {
  if (!hub()) return;
  trace(destroyed_ ? "destroy again, nothing to do" : "destroy");
  destroyed_ = true;
  loaded_ = false;
}

// ---------------------------------------------------------------- rewarded video

PrimaryRewardedVideo::PrimaryRewardedVideo(AdNetworks& hub, AdSender sender) : PrimaryAd(hub, std::move(sender)) {}

// The unit is stored before the loading check, so even an ignored load changes unit() and the
// sender that later events carry.
void PrimaryRewardedVideo::load(const AdRequest& request, const std::string& unit) {
  AdNetworks* h = hub();
  if (!h) return;
  h->primary().countRequest(request);
  sender_.unit = unit;
  if (loading_) {
    trace("load, " + requestText(request) + ", while loading: ignored");
    return;
  }
  trace("load, " + requestText(request));
  loading_ = true;
  const std::string failure = h->nextLoadOutcome(kNetwork);
  auto self = shared_from_this();
  h->post(h->settingsOf(kNetwork).latency, [self, failure] {
    self->loading_ = false;
    if (!failure.empty()) {
      self->trace("event failed to load \"" + failure + "\"");
      self->OnAdFailedToLoad.raise(self->sender_, AdFailedToLoadEventArgs{failure});
      return;
    }
    self->loaded_ = true;
    self->trace("event loaded");
    self->OnAdLoaded.raise(self->sender_, {});
  });
}

// The chain stops at the first remove that returns true, so the events after it are not touched.
void PrimaryRewardedVideo::unsubscribe(int id) {
  OnAdLoaded.remove(id) || OnAdFailedToLoad.remove(id) || OnAdOpening.remove(id) || OnAdStarted.remove(id) ||
      OnAdRewarded.remove(id) || OnAdClosed.remove(id) || OnAdLeavingApplication.remove(id);
}

void PrimaryRewardedVideo::show() {
  AdNetworks* h = hub();
  if (!h) return;
  if (!loaded_) {
    trace("show, but nothing is loaded: nothing shown");
    return;
  }
  auto self = shared_from_this();
  FullScreenAd ad{sender_, FullScreenAd::Look::RewardedVideo, h->now(), h->videoLength()};
  auto onEnd = [self](const AdEnding& ending) {
    AdNetworks* hh = self->hub();
    if (!hh) return;
    std::optional<Reward> reward;
    // Only a video watched to the end pays: the ending's own reward if it has one, otherwise the
    // hub's default. Any other ending leaves the optional empty, and only the closed event
    // follows.
    if (ending.how == AdEnding::How::WatchedToEnd) reward = ending.reward ? *ending.reward : hh->defaultReward();
    // Rewarded and closed are raised from one posted callback, so subscribers hear of the reward
    // before the close.
    hh->post(0, [self, reward] {
      if (reward) {
        self->trace("event rewarded " + reward->type + " " + codec::formatNumber(reward->amount));
        self->OnAdRewarded.raise(self->sender_, *reward);
      }
      self->trace("event closed");
      self->OnAdClosed.raise(self->sender_, {});
    });
  };
  auto onClick = [self] {
    if (AdNetworks* hh = self->hub())
      hh->post(0, [self] {
        self->trace("event leaving the application");
        self->OnAdLeavingApplication.raise(self->sender_, {});
      });
  };
  if (!h->viewer().present(ad, onEnd, onClick)) {
    trace("show refused: another full-screen ad is on screen");
    return;
  }
  trace("show");
  loaded_ = false;
  // Opening and started share one callback for the same reason: their order is fixed and nothing
  // else from the queue comes between them.
  h->post(0, [self] {
    self->trace("event opening");
    self->OnAdOpening.raise(self->sender_, {});
    self->trace("event started");
    self->OnAdStarted.raise(self->sender_, {});
  });
}

// ---------------------------------------------------------------- network

PrimaryNetwork::PrimaryNetwork(AdNetworks& hub)
    : hub_(hub), rewarded_(std::make_shared<PrimaryRewardedVideo>(hub, AdSender{kName, "rewarded video", 0, ""})) {}

void PrimaryNetwork::initialize(const std::string& appId) {
  hub_.trace(std::string(kName) + ": initialise, app \"" + appId + "\"" + (initialized_ ? " (again)" : ""));
  initialized_ = true;
  appId_ = appId;
}

// Banners and interstitials draw from one counter that starts at 1, so a banner, an interstitial
// and a banner get 1, 2 and 3. The shared rewarded video uses 0.
std::shared_ptr<PrimaryBannerView> PrimaryNetwork::createBanner(const std::string& unit, BannerSize size,
                                                                BannerPlace place) {
  auto view = std::make_shared<PrimaryBannerView>(hub_, AdSender{kName, "banner", nextId_++, unit}, size, place);
  hub_.trace(view->sender().label() + ": create " + bannerSizeName(size) + " at " + bannerPlaceName(place));
  // Destroyed views are released only here, when the next banner is made, which is why banners()
  // has to filter them as well.
  std::erase_if(banners_, [](const auto& b) { return b->destroyed(); });
  banners_.push_back(view);
  return view;
}

// The network keeps no pointer to an interstitial. The caller must hold it between calls; only
// pending callbacks and a running show extend its life.
std::shared_ptr<PrimaryInterstitial> PrimaryNetwork::createInterstitial(const std::string& unit) {
  auto ad = std::make_shared<PrimaryInterstitial>(hub_, AdSender{kName, "interstitial", nextId_++, unit});
  hub_.trace(ad->sender().label() + ": create");
  return ad;
}

std::vector<std::shared_ptr<PrimaryBannerView>> PrimaryNetwork::banners() const {
  std::vector<std::shared_ptr<PrimaryBannerView>> out;
  for (auto& b : banners_)
    if (!b->destroyed()) out.push_back(b);
  return out;
}

}  // namespace engine
