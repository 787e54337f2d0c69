/*
 * Runs a small state machine for each placement: idle, loading, ready, showing, then idle again
 * with a new load. Loads and retries are posted callbacks that carry a ticket, so anything
 * overtaken by a newer load or a manual setting is ignored. Shows from the network or from a
 * PlacementContent meet in showContent, and both successful and failed results are posted, so the
 * caller's callback does not run inside its own show call.
 */
#include "platform/ads/video.h"

#include "platform/ads/ad_networks.h"
#include "platform/ads/ad_viewer.h"

namespace engine {

namespace {
constexpr AdNetworkId kNetwork = AdNetworkId::Video;
constexpr const char* kName = networkName(kNetwork);
// The network's own pause before it tries a failed placement load again.
constexpr double kRetrySeconds = 1.0;

std::string label(const std::string& placement) { return std::string(kName) + " placement \"" + placement + "\""; }
}  // namespace

void PlacementContent::show(std::function<void(ShowResult)> onFinish) {
  // This test must come first: network_ is a plain pointer and is valid only while the hub lives.
  if (!hub_) return;
  network_->traceShowContent(placement_, static_cast<bool>(onFinish));
  // kind_ was copied when the content was fetched, so a later setContent does not change this
  // object. Whether the placement is still ready is checked again in showContent.
  network_->showContent(placement_, kind_, std::move(onFinish));
}

void VideoNetwork::traceShowContent(const std::string& name, bool withCallback) {
  hub_.trace(label(name) + ": show content" + (withCallback ? " with a finish callback" : ""));
}

VideoNetwork::VideoNetwork(AdNetworks& hub) : hub_(hub) {
  // Indexing the map is enough to create an entry with default values: idle, showable and not
  // held.
  placements_["video"];
  placements_["rewardedVideo"];
}

// An unknown name is added, so setReady or setContent can introduce a new placement. isReady and
// placementContent use find instead, so asking about a name does not create it.
VideoNetwork::Placement& VideoNetwork::placement(const std::string& name) { return placements_[name]; }

std::vector<std::string> VideoNetwork::placements() const {
  std::vector<std::string> out;
  for (auto& [name, p] : placements_) out.push_back(name);
  return out;
}

void VideoNetwork::initialize(const std::string& gameId, bool testMode, const AdRequest& request) {
  hub_.trace(std::string(kName) + ": initialise, game \"" + gameId + "\", test mode " + (testMode ? "on" : "off") + ", " +
             requestText(request) + (initialized_ ? " (again)" : ""));
  const bool first = !initialized_;
  initialized_ = true;
  gameId_ = gameId;
  // Repeating the call updates the game id but starts no loads; the first call already set the
  // load cycle going.
  if (!first) return;
  for (auto& [name, p] : placements_)
    if (p.state == State::Idle && !p.held) startLoad(name);
}

void VideoNetwork::startLoad(const std::string& name) {
  Placement& p = placement(name);
  p.state = State::Loading;
  const uint64_t ticket = ++p.ticket;
  const std::string failure = hub_.nextLoadOutcome(kNetwork);
  hub_.post(hub_.settingsOf(kNetwork).latency, [this, name, ticket, failure] {
    Placement& q = placement(name);
    // If a load with ticket 4 is in flight and setReady raises the count to 5, the answer still
    // carries 4 and is dropped here.
    if (q.ticket != ticket || q.state != State::Loading) return;
    if (!failure.empty()) {
      q.state = State::Idle;
      // A failure that repeats on every retry is traced once. A success clears lastFailure, so the
      // same text is traced again if it returns later.
      if (failure != q.lastFailure) hub_.trace(label(name) + ": not ready, the load failed: " + failure);
      q.lastFailure = failure;
      hub_.post(kRetrySeconds, [this, name, ticket] {
        Placement& r = placement(name);
        // The retry goes ahead only if nothing has happened to the placement since the failure:
        // same ticket, still idle and not held.
        if (r.ticket == ticket && r.state == State::Idle && !r.held) startLoad(name);
      });
      return;
    }
    q.state = State::Ready;
    q.lastFailure.clear();
    hub_.trace(label(name) + ": ready");
  });
}

bool VideoNetwork::isReady(const std::string& name) const {
  auto it = placements_.find(name);
  return it != placements_.end() && it->second.state == State::Ready;
}

std::shared_ptr<PlacementContent> VideoNetwork::placementContent(const std::string& name) {
  auto it = placements_.find(name);
  if (it == placements_.end() || it->second.state != State::Ready) return nullptr;
  return std::make_shared<PlacementContent>(*this, name, it->second.kind, Ref<AdNetworks>(&hub_));
}

void VideoNetwork::fail(const std::string& name, const std::string& why, std::function<void(ShowResult)> onResult) {
  hub_.trace(label(name) + ": show failed, " + why);
  hub_.post(0, [this, name, onResult] {
    hub_.trace(label(name) + ": event result failed" + (onResult ? "" : " (no callback)"));
    if (onResult) onResult(ShowResult::Failed);
  });
}

void VideoNetwork::show(const std::string& name, std::function<void(ShowResult)> onResult) {
  hub_.trace(label(name) + ": show" + (onResult ? " with a result callback" : ""));
  auto it = placements_.find(name);
  if (it == placements_.end() || it->second.state != State::Ready) {
    fail(name, "it is not ready", std::move(onResult));
    return;
  }
  showContent(name, it->second.kind, std::move(onResult));
}

void VideoNetwork::showContent(const std::string& name, PlacementContent::Kind kind,
                               std::function<void(ShowResult)> onResult) {
  if (kind != PlacementContent::Kind::ShowableAd) {
    fail(name, "its content is not an ad", std::move(onResult));
    return;
  }
  Placement& p = placement(name);
  if (p.state != State::Ready) {
    fail(name, "it is not ready", std::move(onResult));
    return;
  }
  // A network set to fail never reaches the viewer, and the placement stays ready.
  if (hub_.videoResult() == ShowResult::Failed) {
    fail(name, "the network could not play it", std::move(onResult));
    return;
  }
  FullScreenAd ad{AdSender{kName, "placement", 0, name}, FullScreenAd::Look::Video, hub_.now(), hub_.videoLength()};
  auto onEnd = [this, name, onResult](const AdEnding& ending) {
    // A skip always reports skipped; any other ending reports the hub's configured result as it
    // stands when the ad ends.
    const ShowResult result = ending.how == AdEnding::How::Skipped ? ShowResult::Skipped : hub_.videoResult();
    Placement& q = placement(name);
    // The next load starts before the result is delivered. A placement held during the show goes
    // idle and stays there.
    if (q.state == State::Showing) {
      q.state = State::Idle;
      if (!q.held) startLoad(name);
    }
    hub_.post(0, [this, name, onResult, result] {
      hub_.trace(label(name) + ": event result " + showResultName(result) + (onResult ? "" : " (no callback)"));
      if (onResult) onResult(result);
    });
  };
  if (!hub_.viewer().present(ad, onEnd, [] {})) {
    // onEnd captured its own copy of the callback, so the original can still be moved into the
    // failure report.
    fail(name, "another full-screen ad is on screen", std::move(onResult));
    return;
  }
  // The reference p is still good here, because a std::map keeps its elements in place when others
  // are added.
  p.state = State::Showing;
  hub_.trace(label(name) + ": on screen");
}

void VideoNetwork::setReady(const std::string& name, bool ready) {
  Placement& p = placement(name);
  ++p.ticket;  // a load in flight no longer counts
  p.held = !ready;
  // A placement on screen keeps its state so that onEnd can finish the show; held then decides
  // whether it loads again. Otherwise, switching on makes it ready at once without a load.
  if (p.state != State::Showing) p.state = ready ? State::Ready : State::Idle;
  hub_.trace(label(name) + (ready ? ": ready (set)" : ": not ready (set)"));
}

void VideoNetwork::setContent(const std::string& name, PlacementContent::Kind kind) {
  placement(name).kind = kind;
  hub_.trace(label(name) + ": content " + (kind == PlacementContent::Kind::ShowableAd ? "ad" : "other"));
}

}  // namespace engine
