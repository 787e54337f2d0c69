/*
 * Simulates an ad network whose events are plain handlers tied to a scene object. Loads go through
 * startLoad, which turns away overlapping or late requests and posts the outcome; the outcome,
 * impressions, clicks and closes then go through deliver, which decides whether the handler may
 * run. State changes before delivery, so an unregistered ad still becomes loaded and can be shown,
 * but its handler stays silent. Ads must be owned by a shared_ptr, since the posted callbacks hold
 * one.
 */
#include "platform/ads/secondary.h"

#include "platform/ads/ad_networks.h"
#include "platform/ads/ad_viewer.h"
#include "platform/object.h"

namespace engine {

namespace {
constexpr AdNetworkId kNetwork = AdNetworkId::Secondary;
constexpr const char* kName = networkName(kNetwork);
}

SecondaryAd::SecondaryAd(AdNetworks& hub, AdSender sender)
    : sender_(std::move(sender)), hub_(&hub) {}

AdNetworks* SecondaryAd::hub() const { return hub_.get(); }

void SecondaryAd::trace(const std::string& what) const {
  if (AdNetworks* h = hub()) h->trace(sender_.label() + ": " + what);
}

// Registering again replaces the earlier object. wasRegistered_ stays set after that object goes,
// so the trace can tell a lost object from an ad that was never registered.
void SecondaryAd::registerWith(Object& object) {
  if (!hub()) return;
  trace("register with \"" + object.name() + "\"");
  registered_ = Ref<Object>(&object);
  wasRegistered_ = true;
}

void SecondaryAd::dispose() {
  if (!hub()) return;
  if (disposed_) {
    trace("dispose again, nothing to do");
    return;
  }
  trace("dispose");
  disposed_ = true;
  // A disposed ad's load callback returns before its own reset, so the flag is cleared here.
  loading_ = false;
}

// The caller passes in self because this base class has no shared_from_this; the pointer keeps the
// ad alive until the answer arrives. done does not run for a load that is turned away, nor when
// the ad is disposed before the answer.
void SecondaryAd::startLoad(std::shared_ptr<SecondaryAd> self, const AdRequest& request,
                            std::function<void(const std::string&)> done) {
  AdNetworks* h = hub();
  if (!h) return;
  if (disposed_ || loading_) {
    trace(disposed_ ? "load after dispose, ignored" : "load while loading, ignored");
    return;
  }
  trace("load, " + requestText(request));
  loading_ = true;
  const std::string failure = h->nextLoadOutcome(kNetwork);
  h->post(h->settingsOf(kNetwork).latency, [self, failure, done] {
    if (self->disposed_) return;
    self->loading_ = false;
    done(failure);
  });
}

// The checks are made at delivery, not when the event was queued: a click followed by dispose()
// before the callback runs is traced but does not reach onClicked.
void SecondaryAd::deliver(const std::string& event, const std::function<void()>& handler) {
  if (disposed_) {
    trace("event " + event + " (disposed: not delivered)");
    return;
  }
  if (!registered_) {
    trace("event " + event + (wasRegistered_ ? " (its object is gone: not delivered)" : " (not registered: not delivered)"));
    return;
  }
  trace("event " + event);
  if (handler) handler();
}

// ---------------------------------------------------------------- banner

void SecondaryBannerView::load(const AdRequest& request) {
  auto me = shared_from_this();
  startLoad(me, request, [me](const std::string& failure) {
    if (!failure.empty()) {
      // deliver takes a handler without arguments, so the error text is wrapped in a lambda. The
      // wrapper itself is never empty, hence the separate test of onFailed inside it.
      me->deliver("failed \"" + failure + "\"", [me, failure] {
        if (me->onFailed) me->onFailed(failure);
      });
      return;
    }
    me->loaded_ = true;
    me->deliver("loaded", me->onLoaded);
  });
}

bool SecondaryBannerView::show(BannerEdge edge) {
  AdNetworks* h = hub();
  if (!h) return false;
  if (disposed_ || !loaded_) {
    trace(std::string("show at ") + bannerEdgeName(edge) + (disposed_ ? ", after dispose: refused" : ", before it has loaded: refused"));
    return false;
  }
  trace(std::string("show at ") + bannerEdgeName(edge));
  shown_ = true;
  edge_ = edge;
  // One impression is logged for the life of the view. Showing it at the top and then at the
  // bottom moves it but logs nothing more, even after another load.
  if (!impressed_) {
    impressed_ = true;
    auto me = shared_from_this();
    h->post(0, [me] { me->deliver("impression logged", me->onImpression); });
  }
  return true;
}

void SecondaryBannerView::click() {
  AdNetworks* h = hub();
  if (!h) return;
  auto me = shared_from_this();
  h->post(0, [me] { me->deliver("clicked", me->onClicked); });
}

// ---------------------------------------------------------------- full screen

void SecondaryFullScreen::load(const AdRequest& request) {
  // The shared_from_this base sits in the two concrete classes, so the shared pointer comes from
  // the virtual self().
  auto me = self();
  startLoad(me, request, [me](const std::string& failure) {
    if (!failure.empty()) {
      me->deliver("failed \"" + failure + "\"", [me, failure] {
        if (me->onFailed) me->onFailed(failure);
      });
      return;
    }
    me->loaded_ = true;
    me->deliver("loaded", me->onLoaded);
  });
}

bool SecondaryFullScreen::show() {
  AdNetworks* h = hub();
  if (!h) return false;
  if (!isLoaded()) {
    trace(disposed_ ? "show after dispose: nothing shown" : "show, but nothing is loaded: nothing shown");
    return false;
  }
  auto me = self();
  const bool rewarded = rewarded_;
  FullScreenAd ad{sender_, rewarded ? FullScreenAd::Look::RewardedVideo : FullScreenAd::Look::Interstitial, h->now(),
                  rewarded ? h->videoLength() : 0};
  // An interstitial that is closed delivers closed and then activity destroyed; if its screen just
  // went away, only the second. A rewarded video delivers closed alone, and nothing when its
  // screen went away.
  auto onEnd = [me, rewarded](const AdEnding& ending) {
    AdNetworks* hh = me->hub();
    if (!hh) return;
    hh->post(0, [me, rewarded, gone = ending.how == AdEnding::How::ScreenGone] {
      if (!gone) me->deliver("closed", me->onClosed);
      if (!rewarded) me->deliver("activity destroyed", me->onActivityDestroyed);
    });
  };
  auto onClick = [me] {
    if (AdNetworks* hh = me->hub()) hh->post(0, [me] { me->deliver("clicked", me->onClicked); });
  };
  // loaded_ is cleared only after the viewer accepts, so a refused ad stays ready, while an
  // accepted one needs a new load before the next show.
  if (!h->viewer().present(ad, onEnd, onClick)) {
    trace("show refused: another full-screen ad is on screen");
    return false;
  }
  trace("show");
  loaded_ = false;
  h->post(0, [me] { me->deliver("impression logged", me->onImpression); });
  return true;
}

// ---------------------------------------------------------------- network

std::shared_ptr<SecondaryBannerView> SecondaryNetwork::createBanner(const std::string& placement) {
  auto view = std::make_shared<SecondaryBannerView>(hub_, AdSender{kName, "banner", nextId_++, placement});
  hub_.trace(view->sender().label() + ": create, 50-pixel");
  // The network holds weak pointers, so a banner disappears once its last owner lets go. This
  // sweep drops the entries left behind, and banners() skips those not yet swept.
  std::erase_if(banners_, [](const auto& w) { return w.expired(); });
  banners_.push_back(view);
  return view;
}

std::shared_ptr<SecondaryInterstitial> SecondaryNetwork::createInterstitial(const std::string& placement) {
  auto ad = std::make_shared<SecondaryInterstitial>(hub_, AdSender{kName, "interstitial", nextId_++, placement});
  hub_.trace(ad->sender().label() + ": create");
  return ad;
}

std::shared_ptr<SecondaryRewardedVideo> SecondaryNetwork::createRewardedVideo(const std::string& placement) {
  auto ad = std::make_shared<SecondaryRewardedVideo>(hub_, AdSender{kName, "rewarded video", nextId_++, placement});
  hub_.trace(ad->sender().label() + ": create, no reward data");
  return ad;
}

std::vector<std::shared_ptr<SecondaryBannerView>> SecondaryNetwork::banners() const {
  std::vector<std::shared_ptr<SecondaryBannerView>> out;
  for (auto& w : banners_)
    if (auto b = w.lock(); b && !b->disposed()) out.push_back(b);
  return out;
}

}  // namespace engine
