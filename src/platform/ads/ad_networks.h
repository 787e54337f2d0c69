#pragma once
// The three offline test ad networks, behaving like real SDKs in test mode: a load
// completes after a latency or fails with a message (always, while the engine reports
// no network), and every event reaches the game through the frame loop (never inside
// the call that caused it).
//
// The hub owns the networks, their settings and the screen their full-screen ads take
// (the viewer); it posts the networks' deliveries to the engine's timers and writes a
// trace line for every request the game makes and every event it delivers
// ("primary interstitial #2 \"unit\": loaded").
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ad_types.h"
#include "platform/ref.h"

namespace engine {

class AdViewer;
class Engine;
class PrimaryNetwork;
class SecondaryNetwork;
class VideoNetwork;

struct AdTraceLine {
  double time;
  std::string text;
};

// Handled: the ad objects a game still holds, and the deliveries still waiting, stop
// reaching the hub once it is gone.
class AdNetworks : public Handled {
 public:
  explicit AdNetworks(Engine& engine);
  ~AdNetworks() override;
  AdNetworks(const AdNetworks&) = delete;
  AdNetworks& operator=(const AdNetworks&) = delete;

  PrimaryNetwork& primary() { return *primary_; }
  SecondaryNetwork& secondary() { return *secondary_; }
  VideoNetwork& video() { return *video_; }
  AdViewer& viewer() { return *viewer_; }
  const AdViewer& viewer() const { return *viewer_; }

  // How a network's loads end. Each setter writes a trace line of what it set.
  struct LoadSettings {
    bool fill = true;
    double latency = 0.5;
    std::vector<std::string> failNext;  // each entry makes one load fail with its text
  };
  const LoadSettings& settingsOf(AdNetworkId network) const { return settings_[slot(network)]; }
  void setFill(AdNetworkId network, bool fill);
  void setLatency(AdNetworkId network, double seconds);
  void failNextLoad(AdNetworkId network, const std::string& message);

  // The primary rewarded video's grant when watched to the end; the video network's
  // outcome of a video that is not skipped; the running time of a video on screen.
  // Each setter writes a trace line.
  const Reward& defaultReward() const { return defaultReward_; }
  void setDefaultReward(const Reward& reward);
  ShowResult videoResult() const { return videoResult_; }
  void setVideoResult(ShowResult result);
  double videoLength() const { return videoLength_; }
  void setVideoLength(double seconds);

  // Every trace line ("primary banner #1 ...") goes to the sinks.
  int addTraceSink(std::function<void(const AdTraceLine&)> sink);
  void removeTraceSink(int id);
  void trace(const std::string& text);

  // The message of every load that starts while the engine reports no reachability.
  static constexpr const char* kNoNetwork = "No network connection";

  // ---- Used by the networks.
  // The outcome of a load starting now: empty for success, else the failure message.
  // Offline, every load fails with kNoNetwork and the queued failures wait.
  std::string nextLoadOutcome(AdNetworkId network);
  double now() const;
  // Runs `fn` among the deliveries (frame step 8b) of the first frame at least `delay`
  // seconds from now; never inside the call, and what is posted while delivering waits
  // for the next frame.
  void post(double delay, std::function<void()> fn);

 private:
  static size_t slot(AdNetworkId network);
  LoadSettings& settings(AdNetworkId network) { return settings_[slot(network)]; }

  Engine& engine_;
  std::unique_ptr<PrimaryNetwork> primary_;
  std::unique_ptr<SecondaryNetwork> secondary_;
  std::unique_ptr<VideoNetwork> video_;
  std::unique_ptr<AdViewer> viewer_;
  std::array<LoadSettings, 3> settings_;
  Reward defaultReward_{"coins", 10};
  ShowResult videoResult_ = ShowResult::Finished;
  double videoLength_ = 5.0;
  std::vector<std::pair<int, std::function<void(const AdTraceLine&)>>> sinks_;
  int nextSink_ = 1;
};

}  // namespace engine
