/*
 * Runs the game's ads from one component that stays alive across scene loads, over a primary
 * network, a secondary one and a video network. Starting up initializes the primary and video
 * networks and then requests the first interstitials and a hidden banner. After that the
 * operations registered in describe drive it: each show method uses what an earlier load left in a
 * member, and the interstitial and rewarded shows also request a replacement. Network events come
 * back through handlers that mostly log, keep the isLoaded and didClose flags, or retry a failed
 * load. The primary network's views and the live instance are static, so they are cleared
 * separately at the end.
 */
#include "ads/AdsManager.h"

#include <cmath>
#include <cstdio>

#include "ads/ChildDirected.h"
#include "ads/DravikAds.h"
#include "platform/ads/ad_networks.h"
#include "platform/ads/primary.h"
#include "platform/ads/secondary.h"
#include "platform/ads/video.h"
#include "platform/engine.h"
#include "platform/registry.h"

namespace salon {

using engine::AdRequest;
using engine::BannerEdge;
using engine::BannerPlace;
using engine::BannerSize;

// Formats with up to 15 significant digits and no trailing zeros: 10.0 gives "10", 0.1 gives "0.1"
// and 1e20 gives "1E+20". NaN and the infinities are handled first because printf would spell them
// NAN and INF.
std::string generalNumber(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // The longest result has a sign, 15 digits, a point and an exponent such as E-308, 22 characters
  // in all, so 40 leaves room.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15G", value);
  return buf;
}

// The first manager to be created wins. A scene that brings another copy gets that copy's whole
// object destroyed, while the first keeps its loaded ads and subscriptions.
void AdsManager::onCreate() {
  if (AdsManager* live = instance.get(); live && live != this) {
    // The facade on this copy may not be created yet, and never will be once it is gone.
    if (const DravikAds* facade = object().get<DravikAds>()) facade->publishIdentifiers();
    engine().destroy(object());
    // Leaving here matters: going on would keep the doomed copy across loads and make it the
    // instance.
    return;
  }
  engine().keepAcrossLoads(object());
  instance = this;
}

// Asked by the failure handlers before they schedule a retry; every state other than None counts
// as reachable.
bool AdsManager::reachable() const { return engine().reachability() != engine::Reachability::None; }

// Both initialize calls come before the first requests. The rewarded video is just fetched here,
// and until that has happened Load_RewardBasedVideo stops with an error and Show_Rewarded_Video
// does nothing.
void AdsManager::onStart() {
  engine::AdNetworks& n = engine().adNetworks();
  n.primary().initialize(DravikAds::app_id);
  n.video().initialize(DravikAds::tessu_ad_id, false, childDirectedRequest());
  Load_Interstitial();
  rewardBasedVideo = n.primary().rewardedVideo();  // no rewarded video is requested here
  Marvo_LoadInterstitial();
  Banner_Default();
}

// The reward handlers capture this, and the video may outlive the component because the network
// hands it out, so they must come off here. The video is held weakly: if it is already gone there
// is nothing to unsubscribe from.
void AdsManager::onDestroy() {
  if (auto v = subscribedTo_->lock())
    for (int id : *rewardSubscriptions_) v->unsubscribe(id);
  rewardSubscriptions_->clear();
}

// ---------------------------------------------------------------- banners

void AdsManager::Banner_Default() {
  engine::AdNetworks& n = engine().adNetworks();
  // A view that was current before is neither hidden nor released (at start-up there is none).
  bannerView = n.primary().createBanner(DravikAds::banner_id, BannerSize::Standard, BannerPlace::TopLeft);
  bannerView->load(childDirectedRequest());
  bannerView->hide();  // loaded in the background, kept hidden until a scene asks for a banner
}

// Shared by the eight positioned banner operations. Each call builds a new view and sends a new
// request, even for the place already in use. Unlike Banner_Default it does not hide the view
// after loading, which is why this banner appears.
void AdsManager::placeBanner(BannerSize size, BannerPlace place) {
  engine::AdNetworks& n = engine().adNetworks();
  if (bannerView) bannerView->hide();  // then dropped, not destroyed
  bannerView = n.primary().createBanner(DravikAds::banner_id, size, place);
  bannerView->load(childDirectedRequest());  // the network shows it once loaded
}

// Plain Top and Bottom serve both the smart banners and the centred standard ones; the size alone
// tells them apart.
void AdsManager::Banner_Top_Smart() { placeBanner(BannerSize::Smart, BannerPlace::Top); }
void AdsManager::Banner_Bottom_Smart() { placeBanner(BannerSize::Smart, BannerPlace::Bottom); }
void AdsManager::Banner_Top_Left() { placeBanner(BannerSize::Standard, BannerPlace::TopLeft); }
void AdsManager::Banner_Top_Center() { placeBanner(BannerSize::Standard, BannerPlace::Top); }
void AdsManager::Banner_Top_Right() { placeBanner(BannerSize::Standard, BannerPlace::TopRight); }
void AdsManager::Banner_Bottom_Left() {
  placeBanner(BannerSize::Standard, BannerPlace::BottomLeft);
}
void AdsManager::Banner_Bottom_Center() {
  placeBanner(BannerSize::Standard, BannerPlace::Bottom);
}
void AdsManager::Banner_Bottom_Right() {
  placeBanner(BannerSize::Standard, BannerPlace::BottomRight);
}

// Acts on the primary network's banner; the secondary one has Hide_Marvo_Banner. To get a banner
// back, a scene calls a positioned operation, which makes a new view.
void AdsManager::Hide_Banner() {
  if (bannerView) bannerView->hide();  // the view stays current
}

// The old view is disposed before it is replaced, where placeBanner merely hides its own. The edge
// is copied into the loaded handler because that can run after this method has returned.
void AdsManager::marvoBanner(BannerEdge edge) {
  engine::AdNetworks& n = engine().adNetworks();
  if (adView) adView->dispose();
  adView = n.secondary().createBanner(DravikAds::marvo_banner_id);
  adView->registerWith(object());
  adView->onLoaded = [this, edge] {
    engine().log().info("Banner loaded.");
    if (adView) adView->show(edge);
  };
  // A failed banner is logged and not retried, unlike the interstitials and the rewarded video.
  adView->onFailed = [this](const std::string& error) {
    engine().log().info("Banner failed to load with error: " + error);
  };
  adView->onImpression = [this] { engine().log().info("Banner logged impression."); };
  adView->onClicked = [this] { engine().log().info("Banner clicked."); };
  // Comes last, when all four handlers are set, so that even an immediate answer finds them.
  adView->load(childDirectedRequest());
}

void AdsManager::Marvo_Banner_Top() { marvoBanner(BannerEdge::Top); }
void AdsManager::Marvo_Banner_Bottom() { marvoBanner(BannerEdge::Bottom); }
// The mediation banners go straight to the secondary network, with no fallback to another one as
// ShowMediationInterstatial has.
void AdsManager::ShowMediationBanner_Top() { marvoBanner(BannerEdge::Top); }
void AdsManager::ShowMediationBanner_Bottom() { marvoBanner(BannerEdge::Bottom); }

// The next marvoBanner call disposes this same view once more before replacing it.
void AdsManager::Hide_Marvo_Banner() {
  if (adView) adView->dispose();  // adView keeps the reference
}

// ---------------------------------------------------------------- interstitials

void AdsManager::Load_Interstitial() {
  // Runs at start, one second after a show and five seconds after a failed load. Each run makes a
  // new interstitial with its own handlers.
  engine::AdNetworks& n = engine().adNetworks();
  // The previous one, if any, is dropped without being destroyed.
  interstitial = n.primary().createInterstitial(DravikAds::interstatial_id);
  interstitial->OnAdLoaded.add([this](const Sender& s, const Args& a) { HandleOnAdLoaded(s, a); }, this);
  interstitial->OnAdFailedToLoad.add(
      [this](const Sender& s, const engine::AdFailedToLoadEventArgs& a) { HandleOnAdFailedToLoad(s, a); }, this);
  interstitial->OnAdOpening.add([this](const Sender& s, const Args& a) { HandleOnAdOpened(s, a); }, this);
  interstitial->OnAdClosed.add([this](const Sender& s, const Args& a) { HandleOnAdClosed(s, a); }, this);
  interstitial->OnAdLeavingApplication.add(
      [this](const Sender& s, const Args& a) { HandleOnAdLeavingApplication(s, a); }, this);
  interstitial->load(childDirectedRequest());
}

void AdsManager::HandleOnAdLoaded(const Sender&, const Args&) {
  engine().log().info("HandleAdLoaded event received");
}

void AdsManager::HandleOnAdFailedToLoad(const Sender&, const engine::AdFailedToLoadEventArgs& args) {
  engine().log().info("HandleFailedToReceiveAd event received with message: " + args.message);
  // With a network present, a failure at 0 s leads to a new request at 5 s, and so on with no
  // limit on tries. With none the chain ends, and a later Load_Interstitial call has to start it
  // again.
  if (reachable()) after(5.0, [this] { Load_Interstitial(); });
}

void AdsManager::HandleOnAdOpened(const Sender&, const Args&) { engine().log().info("HandleAdOpened event received"); }
// Closing requests nothing, because the show has already scheduled the next load.
void AdsManager::HandleOnAdClosed(const Sender&, const Args&) { engine().log().info("HandleAdClosed event received"); }
void AdsManager::HandleOnAdLeavingApplication(const Sender&, const Args&) {
  engine().log().info("HandleAdLeavingApplication event received");
}

void AdsManager::Show_Kelno_Interstatial() {
  if (!interstitial || !interstitial->isLoaded()) return;  // still loading or failed: nothing new is asked for
  interstitial->show();
  // Loading replaces the member, so for this second it still holds the interstitial being shown.
  after(1.0, [this] { Load_Interstitial(); });
}

void AdsManager::Marvo_LoadInterstitial() {
  engine::AdNetworks& n = engine().adNetworks();
  interstitialAd = n.secondary().createInterstitial(DravikAds::marvo_interstatial_id);
  interstitialAd->registerWith(object());
  // The closed handler disposes the interstitial it belongs to, even after a newer one
  // has become current; a weak reference, so that the ad does not keep itself alive.
  std::weak_ptr<engine::SecondaryInterstitial> self = interstitialAd;
  // Readiness is kept in the manager's own flag: set here, cleared by the two methods that show
  // this ad.
  interstitialAd->onLoaded = [this] {
    engine().log().info("Interstitial ad loaded.");
    isLoaded = true;
    didClose = false;
  };
  interstitialAd->onFailed = [this](const std::string& error) {
    engine().log().info("Interstitial ad failed to load with error: " + error);
    // The same five second retry as for the primary interstitial; isLoaded is left as it was.
    if (reachable()) after(5.0, [this] { Marvo_LoadInterstitial(); });
  };
  interstitialAd->onImpression = [this] { engine().log().info("Interstitial ad logged impression."); };
  interstitialAd->onClicked = [this] { engine().log().info("Interstitial ad clicked."); };
  interstitialAd->onClosed = [this, self] {
    engine().log().info("Interstitial ad did close.");
    didClose = true;
    if (auto closed = self.lock()) closed->dispose();
  };
  // A destroyed activity after a normal close logs nothing, since onClosed has set didClose. With
  // didClose still false the two lines are logged.
  interstitialAd->onActivityDestroyed = [this] {
    if (didClose) return;
    engine().log().info("Interstitial activity destroyed without being closed first.");
    engine().log().info("Game should resume.");
  };
  interstitialAd->load(childDirectedRequest());
}

void AdsManager::Marvo_ShowInterstitial() {
  if (!isLoaded || !interstitialAd) return;
  interstitialAd->show();
  // Must be cleared before the load: if the new ad reported itself loaded during that call,
  // clearing afterwards would wipe out its flag.
  isLoaded = false;
  Marvo_LoadInterstitial();
}

void AdsManager::Show_Tessu_Video_Ad() {
  engine::AdNetworks& n = engine().adNetworks();
  if (n.video().isReady(placementId)) ShowAdWhenReady();
}

// Despite its name it does not wait. If the placement is not ready, has no content or holds
// something that is not a showable ad, the call ends with nothing shown.
void AdsManager::ShowAdWhenReady() {
  engine::AdNetworks& n = engine().adNetworks();
  if (!n.video().isReady(placementId)) return;
  auto content = n.video().placementContent(placementId);
  if (!content || !content->isShowableAd()) return;
  content->show();  // no callbacks; the result is not looked at
}

// Tries the secondary interstitial, then the primary one, then the video, and shows at most one
// per call. With isLoaded false and a primary interstitial loaded, the primary is shown and
// replaced a second later.
void AdsManager::ShowMediationInterstatial() {
  if (isLoaded && interstitialAd) {
    interstitialAd->show();
    // Cleared at once, so a second call before the delayed reload moves on to the primary
    // interstitial.
    isLoaded = false;
    after(1.0, [this] { Marvo_LoadInterstitial(); });
    return;
  }
  if (interstitial && interstitial->isLoaded()) {
    interstitial->show();
    after(1.0, [this] { Load_Interstitial(); });
    return;
  }
  Show_Tessu_Video_Ad();
}

// ---------------------------------------------------------------- rewarded video

void AdsManager::Load_RewardBasedVideo() {
  if (!rewardBasedVideo) {
    engine().log().error("AdsManager.Load_RewardBasedVideo: the ad manager has not started yet");
    return;
  }
  rewardBasedVideo->load(childDirectedRequest(), DravikAds::rewarded_id);
  auto subscribed = subscribedTo_->lock();
  // The seven handlers are added and removed together, so checking the first id stands for all.
  // Three calls on the same video leave 7 handlers, not 21. A different video, or a list emptied
  // by onDestroy, subscribes afresh.
  if (subscribed == rewardBasedVideo && !rewardSubscriptions_->empty() &&
      rewardBasedVideo->OnAdLoaded.has(rewardSubscriptions_->front()))
    return;  // each handler at most once, however often this runs
  // The ids are stored in the order written, and the check above looks up the front one in
  // OnAdLoaded, so that subscription must stay first.
  auto& v = *rewardBasedVideo;
  *rewardSubscriptions_ = {
      v.OnAdLoaded.add([this](const Sender& s, const Args& a) { HandleRewardBasedVideoLoaded(s, a); }, this),
      v.OnAdFailedToLoad.add(
          [this](const Sender& s, const engine::AdFailedToLoadEventArgs& a) { HandleRewardBasedVideoFailedToLoad(s, a); },
          this),
      v.OnAdOpening.add([this](const Sender& s, const Args& a) { HandleRewardBasedVideoOpened(s, a); }, this),
      v.OnAdStarted.add([this](const Sender& s, const Args& a) { HandleRewardBasedVideoStarted(s, a); }, this),
      v.OnAdRewarded.add([this](const Sender& s, const engine::Reward& a) { HandleRewardBasedVideoRewarded(s, a); },
                         this),
      v.OnAdClosed.add([this](const Sender& s, const Args& a) { HandleRewardBasedVideoClosed(s, a); }, this),
      v.OnAdLeavingApplication.add(
          [this](const Sender& s, const Args& a) { HandleRewardBasedVideoLeftApplication(s, a); }, this),
  };
  *subscribedTo_ = rewardBasedVideo;
}

// Does nothing until a Load_RewardBasedVideo call has succeeded, and does not request one itself
// in that case. After a show the next load is requested at once on the same video object.
void AdsManager::Show_Rewarded_Video() {
  if (!rewardBasedVideo || !rewardBasedVideo->isLoaded()) return;
  rewardBasedVideo->show();
  Load_RewardBasedVideo();
}

// False before onStart as well, while the pointer is still null.
bool AdsManager::is_reward_loaded() { return rewardBasedVideo && rewardBasedVideo->isLoaded(); }

void AdsManager::HandleRewardBasedVideoLoaded(const Sender&, const Args&) {
  engine().log().info("HandleRewardBasedVideoLoaded event received");
}

void AdsManager::HandleRewardBasedVideoFailedToLoad(const Sender&, const engine::AdFailedToLoadEventArgs& args) {
  engine().log().info("HandleRewardBasedVideoFailedToLoad event received with message: " + args.message);
  // As the interstitials: a reload at once would spin on a device with no network.
  if (reachable()) after(5.0, [this] { Load_RewardBasedVideo(); });
}

void AdsManager::HandleRewardBasedVideoOpened(const Sender&, const Args&) {
  engine().log().info("HandleRewardBasedVideoOpened event received");
}

void AdsManager::HandleRewardBasedVideoStarted(const Sender&, const Args&) {
  engine().log().info("HandleRewardBasedVideoStarted event received");
}

void AdsManager::HandleRewardBasedVideoClosed(const Sender&, const Args&) {
  engine().log().info("HandleRewardBasedVideoClosed event received");
}

// Logs the reward and changes no state. An amount of 10 with type "coins" ends the line with "for
// 10 coins".
void AdsManager::HandleRewardBasedVideoRewarded(const Sender&, const engine::Reward& args) {
  engine().log().info("HandleRewardBasedVideoRewarded event received for " + generalNumber(args.amount) + " " +
                      args.type);
}

void AdsManager::HandleRewardBasedVideoLeftApplication(const Sender&, const Args&) {
  engine().log().info("HandleRewardBasedVideoLeftApplication event received");
}

// ---------------------------------------------------------------- declarations

void AdsManager::describe(engine::Describer& d) {
  Component::describe(d);
  d.field("isLoaded", isLoaded).field("didClose", didClose).field("placementId", placementId);
  // ShowAdWhenReady and is_reward_loaded are not registered as operations. The names match the
  // methods' spelling exactly, odd ones included, so a rename has to consider both.
  d.op("Banner_Default", &AdsManager::Banner_Default)
      .op("Banner_Top_Smart", &AdsManager::Banner_Top_Smart)
      .op("Banner_Bottom_Smart", &AdsManager::Banner_Bottom_Smart)
      .op("Banner_Top_Left", &AdsManager::Banner_Top_Left)
      .op("Banner_Top_Center", &AdsManager::Banner_Top_Center)
      .op("Banner_Top_Right", &AdsManager::Banner_Top_Right)
      .op("Banner_Bottom_Left", &AdsManager::Banner_Bottom_Left)
      .op("Banner_Bottom_Center", &AdsManager::Banner_Bottom_Center)
      .op("Banner_Bottom_Right", &AdsManager::Banner_Bottom_Right)
      .op("Hide_Banner", &AdsManager::Hide_Banner)
      .op("Marvo_Banner_Top", &AdsManager::Marvo_Banner_Top)
      .op("Marvo_Banner_Bottom", &AdsManager::Marvo_Banner_Bottom)
      .op("ShowMediationBanner_Top", &AdsManager::ShowMediationBanner_Top)
      .op("ShowMediationBanner_Bottom", &AdsManager::ShowMediationBanner_Bottom)
      .op("Hide_Marvo_Banner", &AdsManager::Hide_Marvo_Banner)
      .op("Load_Interstitial", &AdsManager::Load_Interstitial)
      .op("Show_Kelno_Interstatial", &AdsManager::Show_Kelno_Interstatial)
      .op("Marvo_LoadInterstitial", &AdsManager::Marvo_LoadInterstitial)
      .op("Marvo_ShowInterstitial", &AdsManager::Marvo_ShowInterstitial)
      .op("Show_Tessu_Video_Ad", &AdsManager::Show_Tessu_Video_Ad)
      .op("ShowMediationInterstatial", &AdsManager::ShowMediationInterstatial)
      .op("Load_RewardBasedVideo", &AdsManager::Load_RewardBasedVideo)
      .op("Show_Rewarded_Video", &AdsManager::Show_Rewarded_Video);
}

SALON_COMPONENT(AdsManager);
// Statics outlive the component, so a leftover instance could make onCreate destroy a fresh
// manager. A new static member needs its own line here.
SALON_STATICS_RESET(AdsManager, [] {
  AdsManager::bannerView.reset();
  AdsManager::interstitial.reset();
  AdsManager::rewardBasedVideo.reset();
  AdsManager::instance.reset();
});

}  // namespace salon
