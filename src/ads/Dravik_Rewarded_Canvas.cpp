/*
 * Feeds one button from three ad networks. A second after the start it subscribes to the primary
 * network's video and requests one from the primary and one from the secondary network; the third,
 * the video network, is only asked whether its placement is ready. From then on each frame sets
 * the button from that readiness, and a show request picks one ready video. A reward event only
 * raises a flag, which a later frame turns into a new primary request.
 */
#include "ads/Dravik_Rewarded_Canvas.h"

#include "ads/ChildDirected.h"
#include "ads/DravikAds.h"
#include "platform/ads/ad_networks.h"
#include "platform/ads/primary.h"
#include "platform/ads/secondary.h"
#include "platform/ads/video.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace salon {

// Asked when a load has failed: without a connection at that moment no retry is scheduled.
bool Dravik_Rewarded_Canvas::reachable() const { return engine().reachability() != engine::Reachability::None; }

void Dravik_Rewarded_Canvas::onStart() {
  // Until then the button keeps the look the scene gave it.
  after(1.0, [this] { Initialize_Things(); });
}

// The handlers are attached before the first requests, so that an early loaded or failed event
// finds them. The flag comes last because it lets onFrame start to drive the button.
void Dravik_Rewarded_Canvas::Initialize_Things() {
  engine::AdNetworks& n = engine().adNetworks();
  rewardBasedVideo = n.primary().rewardedVideo();
  auto& v = *rewardBasedVideo;
  *subscriptions_ = {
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
  RequestRewardBasedVideo();
  Load_Marvo_RewardedVideo();
  is_initialzed = true;
}

// The pointer is still null when the button goes before its first second is over. The ids are this
// component's own, so other subscribers to the shared video object keep theirs.
void Dravik_Rewarded_Canvas::onDestroy() {
  if (rewardBasedVideo)
    for (int id : *subscriptions_) rewardBasedVideo->unsubscribe(id);
  subscriptions_->clear();
}

void Dravik_Rewarded_Canvas::RequestRewardBasedVideo() {
  if (!rewardBasedVideo) return;
  rewardBasedVideo->load(childDirectedRequest(), DravikAds::rewarded_id);
}

// Every load builds a new ad object with its own callbacks; the first load, the retry after a
// failure and the reload after a show all come through here.
void Dravik_Rewarded_Canvas::Load_Marvo_RewardedVideo() {
  engine::AdNetworks& n = engine().adNetworks();
  // The previous one, if any, is dropped without being disposed.
  rewardedVideoAd = n.secondary().createRewardedVideo(DravikAds::marvo_rewarded_id);
  rewardedVideoAd->registerWith(object());
  // Weak, because the ad holds this callback itself: a shared pointer in it would keep the ad
  // alive through its own member.
  std::weak_ptr<engine::SecondaryRewardedVideo> self = rewardedVideoAd;
  rewardedVideoAd->onLoaded = [this] {
    engine().log().info("RewardedVideo ad loaded.");
    isLoaded = true;
  };
  rewardedVideoAd->onFailed = [this](const std::string& error) {
    engine().log().info("RewardedVideo ad failed to load with error: " + error);
    // The retry replaces the failed ad object with a new one instead of loading it again.
    if (reachable()) after(5.0, [this] { Load_Marvo_RewardedVideo(); });
  };
  rewardedVideoAd->onImpression = [this] { engine().log().info("RewardedVideo ad logged impression."); };
  rewardedVideoAd->onClicked = [this] { engine().log().info("RewardedVideo ad clicked."); };
  // The member may have moved on by now: a video shown at 0 s and closed at 30 s closes after the
  // reload at 5 s has put a new ad there. If the old ad is already gone, lock() gives null and
  // nothing is disposed.
  rewardedVideoAd->onClosed = [this, self] {
    engine().log().info("Rewarded video ad did close.");
    if (auto closed = self.lock()) closed->dispose();  // the one that closed, not the current one
  };
  // Last, once all callbacks are set, so that none of the load's events can be missed.
  rewardedVideoAd->load(childDirectedRequest());
}

void Dravik_Rewarded_Canvas::Show_Marvo_RewardedVideo() {
  if (!isLoaded || !rewardedVideoAd) {
    engine().log().info("Ad not loaded. Click load to request an ad.");
    return;
  }
  rewardedVideoAd->show();
  // One load is good for one show. Clearing the flag at once keeps a second press from showing the
  // same ad again while its replacement is still to come.
  isLoaded = false;
  after(5.0, [this] { Load_Marvo_RewardedVideo(); });
}

// Two networks are asked directly; the secondary one is known only through isLoaded, which its
// loaded callback sets and a show clears.
bool Dravik_Rewarded_Canvas::is_Video_Loaded() {
  if (rewardBasedVideo && rewardBasedVideo->isLoaded()) return true;
  if (engine().adNetworks().video().isReady(placementId)) return true;
  return isLoaded;
}

// Until the delayed setup has run, this returns early and the scene's look stays.
void Dravik_Rewarded_Canvas::onFrame() {
  if (!is_initialzed) return;
  auto* button = object().get<engine::Button>();
  auto* image = object().get<engine::Image>();
  if (!button || !image) {
    // Logged once per component, not on every frame.
    if (!warnedNoButton_)
      engine().log().error("Dravik_Rewarded_Canvas: \"" + object().name() + "\" needs a Button and an Image");
    warnedNoButton_ = true;
  } else {
    button->interactable = is_Video_Loaded();
    image->color = engine::Color::white(button->interactable ? 1.0f : 0.6f);
  }
  if (kelno_reward) {
    // Cleared before the request is scheduled, so one reward gives one request. Cleared only in
    // the delayed call, at 60 frames a second it would let about 60 requests through.
    kelno_reward = false;
    after(1.0, [this] { RequestRewardBasedVideo(); });
  }
}

// When several networks are ready the secondary one wins, then the primary; with none ready the
// call does nothing.
void Dravik_Rewarded_Canvas::Show_Mediation_Rewarded_Ad() {
  if (isLoaded) {
    Show_Marvo_RewardedVideo();
    return;
  }
  if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
    rewardBasedVideo->show();  // the next request follows the reward event
    return;
  }
  if (engine().adNetworks().video().isReady(placementId)) start(WaitForAd());
}

// Checks the placement once a frame and ends the first time it is ready, whether or not its
// content could be shown. The caller has just seen it ready, so normally the first pass is enough.
engine::TimedSequence Dravik_Rewarded_Canvas::WaitForAd() {
  while (true) {
    engine::AdNetworks& n = engine().adNetworks();
    if (n.video().isReady(placementId)) {
      auto content = n.video().placementContent(placementId);
      if (content && content->isShowableAd()) {
        // The result can arrive after the button is destroyed, so the callback holds a checked
        // reference and not a bare this.
        engine::Ref<Dravik_Rewarded_Canvas> self(this);
        content->show([self](engine::ShowResult r) {
          if (auto* me = self.get()) me->AdFinished(r);
        });
      }
      co_return;
    }
    co_await engine::nextFrame();
  }
}

void Dravik_Rewarded_Canvas::AdFinished(engine::ShowResult) {}

// Nothing is recorded here: is_Video_Loaded asks the primary video itself, and isLoaded belongs to
// the secondary network.
void Dravik_Rewarded_Canvas::HandleRewardBasedVideoLoaded(const Sender&, const Args&) {
  engine().log().info("HandleRewardBasedVideoLoaded event received");
}

void Dravik_Rewarded_Canvas::HandleRewardBasedVideoFailedToLoad(const Sender&,
                                                                const engine::AdFailedToLoadEventArgs& args) {
  engine().log().info("HandleRewardBasedVideoFailedToLoad event received with message: " + args.message);
  // Unlike the secondary retry, this loads again on the same object, so the subscriptions stay
  // valid.
  if (reachable()) after(5.0, [this] { RequestRewardBasedVideo(); });
}

void Dravik_Rewarded_Canvas::HandleRewardBasedVideoOpened(const Sender&, const Args&) {
  engine().log().info("HandleRewardBasedVideoOpened event received");
}

void Dravik_Rewarded_Canvas::HandleRewardBasedVideoStarted(const Sender&, const Args&) {
  engine().log().info("HandleRewardBasedVideoStarted event received");
}

void Dravik_Rewarded_Canvas::HandleRewardBasedVideoClosed(const Sender&, const Args&) {
  engine().log().info("HandleRewardBasedVideoClosed event received");
}

// Not acted on here: the next frame step takes it.
void Dravik_Rewarded_Canvas::HandleRewardBasedVideoRewarded(const Sender&, const engine::Reward&) {
  kelno_reward = true;
}

void Dravik_Rewarded_Canvas::HandleRewardBasedVideoLeftApplication(const Sender&, const Args&) {
  engine().log().info("HandleRewardBasedVideoLeftApplication event received");
}

void Dravik_Rewarded_Canvas::describe(engine::Describer& d) {
  Component::describe(d);
  d.field("kelno_reward", kelno_reward)
      .field("placementId", placementId)
      .field("isLoaded", isLoaded)
      .field("is_initialzed", is_initialzed);
  d.op("Load_Marvo_RewardedVideo", &Dravik_Rewarded_Canvas::Load_Marvo_RewardedVideo)
      .op("Show_Marvo_RewardedVideo", &Dravik_Rewarded_Canvas::Show_Marvo_RewardedVideo)
      .op("Show_Mediation_Rewarded_Ad", &Dravik_Rewarded_Canvas::Show_Mediation_Rewarded_Ad);
}

SALON_COMPONENT(Dravik_Rewarded_Canvas);

}  // namespace salon
