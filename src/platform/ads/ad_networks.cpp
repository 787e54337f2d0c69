/*
 * Hub of the test ad networks: it keeps their settings, decides how each load ends, schedules
 * their deliveries and spreads trace lines to the sinks. A network asks for the outcome of a load
 * and posts the resulting event, which then runs from the engine's timers. Deliveries are tied to
 * the hub's lifetime, so teardown has to follow a fixed order. The setters take effect on what is
 * asked afterwards and trace what they changed.
 */
#include "platform/ads/ad_networks.h"

#include <algorithm>

#include "platform/ads/ad_viewer.h"
#include "platform/ads/primary.h"
#include "platform/ads/secondary.h"
#include "platform/ads/video.h"
#include "platform/codecs.h"
#include "platform/engine.h"

namespace engine {

AdNetworks::AdNetworks(Engine& engine)
    : engine_(engine),
      primary_(std::make_unique<PrimaryNetwork>(*this)),
      secondary_(std::make_unique<SecondaryNetwork>(*this)),
      video_(std::make_unique<VideoNetwork>(*this)),
      viewer_(std::make_unique<AdViewer>(engine, *this)) {}

// The kill must come before dropOrphans: deliveries are scheduled with this hub as their owner,
// and they count as orphans only once it is dead.
AdNetworks::~AdNetworks() {
  kill();  // ad objects the game still holds stop reaching us
  viewer_.reset();
  engine_.timers().dropOrphans();  // our deliveries
  sinks_.clear();
}

double AdNetworks::now() const { return engine_.now(); }

void AdNetworks::post(double delay, std::function<void()> fn) {
  // A negative delay is raised to 0, so the due time is never in the past. Passing *this as owner
  // is what lets the destructor drop deliveries still waiting.
  engine_.timers().schedule(TimerLane::Deliveries, now() + std::max(0.0, delay), *this, std::move(fn));
}

size_t AdNetworks::slot(AdNetworkId network) {
  switch (network) {
    case AdNetworkId::Primary: return 0;
    case AdNetworkId::Secondary: return 1;
    case AdNetworkId::Video: return 2;
  }
  // Reached only by a value outside the enum, which then shares the primary network's settings.
  return 0;
}

void AdNetworks::setFill(AdNetworkId network, bool fill) {
  settings(network).fill = fill;
  trace(std::string(networkName(network)) + ": fill " + (fill ? "on" : "off"));
}

void AdNetworks::setLatency(AdNetworkId network, double seconds) {
  settings(network).latency = seconds;
  trace(std::string(networkName(network)) + ": latency " + codec::formatNumber(seconds) + " s");
}

// Messages queue up: two calls make the next two online loads fail, in the order of the calls.
void AdNetworks::failNextLoad(AdNetworkId network, const std::string& message) {
  settings(network).failNext.push_back(message);
  trace(std::string(networkName(network)) + ": the next load fails with \"" + message + "\"");
}

// The order of the checks matters. Offline returns before the queue is touched, and a queued
// failure wins over the fill setting. With fill off and "x" queued, the first online load gives
// "x" and the next gives "No fill". Asking uses up a queued message, so ask once per load.
std::string AdNetworks::nextLoadOutcome(AdNetworkId network) {
  if (engine_.reachability() == Reachability::None) return kNoNetwork;
  LoadSettings& s = settings(network);
  if (!s.failNext.empty()) {
    std::string message = s.failNext.front();
    s.failNext.erase(s.failNext.begin());
    return message;
  }
  return s.fill ? std::string() : std::string("No fill");
}

void AdNetworks::setDefaultReward(const Reward& reward) {
  defaultReward_ = reward;
  trace("primary: a rewarded video watched to the end grants " + reward.type + " " +
        codec::formatNumber(reward.amount));
}

void AdNetworks::setVideoResult(ShowResult result) {
  videoResult_ = result;
  trace(std::string("video: the viewer's result is ") + showResultName(result));
}

void AdNetworks::setVideoLength(double seconds) {
  videoLength_ = seconds;
  trace("video: videos run " + codec::formatNumber(seconds) + " s");
}

int AdNetworks::addTraceSink(std::function<void(const AdTraceLine&)> sink) {
  sinks_.emplace_back(nextSink_, std::move(sink));
  return nextSink_++;
}

void AdNetworks::removeTraceSink(int id) {
  std::erase_if(sinks_, [&](auto& s) { return s.first == id; });
}

void AdNetworks::trace(const std::string& text) {
  const AdTraceLine line{now(), text};
  for (size_t i = 0; i < sinks_.size(); ++i) sinks_[i].second(line);
}

}  // namespace engine
