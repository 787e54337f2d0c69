#pragma once
// The three offline test ad networks, behaving like real SDKs in test mode: a load
// completes after a latency or fails with a message, every event reaches the game
// through the frame loop (never inside the call that caused it), and a simulated
// viewer decides what happens to a full-screen ad once it is shown.
//
// The hub owns the networks, the queue of pending deliveries, the settings, the
// viewer and the one full-screen slot; it writes a trace line for every request the
// game makes and every event it delivers ("primary interstitial #2 \"unit\": loaded").
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ads/ad_types.h"

namespace engine {

class Engine;
struct FrameInput;
class PrimaryNetwork;
class SecondaryNetwork;
class VideoNetwork;

struct AdTraceLine {
  double time;
  std::string text;
};

// What decides the fate of a full-screen ad: closed a number of seconds after it is
// shown (videos watched to the end), left until a script closes it, or the player.
enum class ViewerMode { CloseAfter, Manual, Player };

// How a full-screen ad left the screen.
struct AdEnding {
  enum class How { Closed, Skipped, WatchedToEnd, ScreenGone };
  How how = How::Closed;
  std::optional<Reward> reward;  // the primary rewarded video: what it grants when watched
};

// The full-screen ad on screen, as the front end draws it.
struct FullScreenAd {
  enum class Look { Interstitial, RewardedVideo, Video };
  AdSender sender;
  Look look = Look::Interstitial;
  double shownAt = 0;
  double length = 0;  // seconds a video runs; 0 for an interstitial
  bool isVideo() const { return look != Look::Interstitial; }
};

// A banner that is on screen now, in canvas units (x -7.5..7.5, y -5..5, y up).
struct BannerOnScreen {
  AdSender sender;
  glm::vec2 center{0};
  glm::vec2 size{0};
};

// Where test ads sit, in canvas units. The screen is taken as 480 density-independent
// points tall, so a standard 320 x 50 banner is 6.67 x 1.04 canvas units.
namespace adlayout {
constexpr float kPointsTall = 480;
constexpr float kUnitsPerPoint = 10.0f / kPointsTall;
constexpr glm::vec2 kCanvasHalf{7.5f, 5.0f};
struct Box {
  glm::vec2 center{0};
  glm::vec2 size{0};
  bool contains(glm::vec2 p) const {
    return p.x >= center.x - size.x / 2 && p.x <= center.x + size.x / 2 && p.y >= center.y - size.y / 2 &&
           p.y <= center.y + size.y / 2;
  }
};
Box primaryBanner(BannerSize size, BannerPlace place);
Box secondaryBanner(BannerEdge edge);
// The full-screen card and its buttons (the close button sits on the card's own x).
Box card();
Box closeButton();
Box skipButton();
}  // namespace adlayout

class AdNetworks {
 public:
  explicit AdNetworks(Engine& engine);
  ~AdNetworks();
  AdNetworks(const AdNetworks&) = delete;
  AdNetworks& operator=(const AdNetworks&) = delete;

  PrimaryNetwork& primary() { return *primary_; }
  SecondaryNetwork& secondary() { return *secondary_; }
  VideoNetwork& video() { return *video_; }

  // Frame step 8b: deliveries that are due run (those posted during this step wait for
  // the next frame), then the viewer acts on the full-screen ad.
  void step();
  // Frame step 5 while a full-screen ad is on screen: the pointer reaches only the ad
  // (its close and skip buttons; a press on the card is a click). False when none is up.
  bool takePointer(const FrameInput& input);

  // Settings. A file (JSON, see config/ads.json) and the scenario line `ads WORDS...`
  // share one path; each returns what is wrong, empty on success.
  std::string loadSettingsFile(const std::string& path);
  std::string loadSettings(const std::string& jsonText);
  std::string command(const std::vector<std::string>& words);
  // The words' form only (for parsing a script before it runs).
  static std::string checkCommand(const std::vector<std::string>& words);

  void setViewer(ViewerMode mode, double closeAfterSeconds = 1.0);
  ViewerMode viewerMode() const { return viewer_; }
  double closeAfter() const { return closeAfter_; }

  // Every trace line ("primary banner #1 ...") goes to the sinks.
  int addTraceSink(std::function<void(const AdTraceLine&)> sink);
  void removeTraceSink(int id);
  void trace(const std::string& text);

  // What the front end draws.
  const FullScreenAd* fullScreen() const { return slot_ ? &slot_->ad : nullptr; }
  std::vector<BannerOnScreen> banners() const;
  // Seconds left of the video on screen (0 when it has ended or is not a video).
  double videoRemaining() const;

  // ---- Used by the networks.
  struct LoadSettings {
    bool fill = true;
    double latency = 0.5;
    std::vector<std::string> failNext;  // each entry makes one load fail with its text
  };
  LoadSettings& networkSettings(const std::string& network);
  // The outcome of a load starting now: empty for success, else the failure message.
  std::string nextLoadOutcome(const std::string& network);
  double now() const;
  // Runs `fn` in the step of the first frame at least `delay` seconds from now (and
  // never before the next step).
  void post(double delay, std::function<void()> fn);
  // Puts a full-screen ad on screen; false (nothing shown) when another is up.
  bool present(FullScreenAd ad, std::function<void(const AdEnding&)> onEnd, std::function<void()> onClick);
  // The full-screen ad leaves the screen.
  void endFullScreen(const AdEnding& ending);
  // Read by the ad objects: false once the hub is gone (a game still holding an ad
  // object from an engine that has ended may call it, harmlessly).
  std::weak_ptr<int> aliveToken() const { return alive_; }

  // The primary rewarded video's grant when watched to the end; the video network's
  // outcome of a video that is not skipped; the running time of a video in the window.
  Reward defaultReward{"coins", 10};
  ShowResult videoResult = ShowResult::Finished;
  double videoLength = 5.0;

 private:
  struct Pending {
    double due;
    uint64_t seq;
    std::function<void()> fn;
  };
  struct Slot {
    FullScreenAd ad;
    std::function<void(const AdEnding&)> onEnd;
    std::function<void()> onClick;
  };
  enum class PointerTarget { None, Close, Skip, Card };
  PointerTarget targetAt(glm::vec2 canvas) const;
  std::string applyNetworkSetting(const std::string& network, const std::vector<std::string>& words);

  Engine& engine_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::unique_ptr<PrimaryNetwork> primary_;
  std::unique_ptr<SecondaryNetwork> secondary_;
  std::unique_ptr<VideoNetwork> video_;
  std::vector<Pending> pending_;
  uint64_t seq_ = 0;
  LoadSettings primarySettings_, secondarySettings_, videoSettings_;
  ViewerMode viewer_ = ViewerMode::CloseAfter;
  double closeAfter_ = 1.0;
  std::optional<Slot> slot_;
  PointerTarget pressed_ = PointerTarget::None;
  std::vector<std::pair<int, std::function<void(const AdTraceLine&)>>> sinks_;
  int nextSink_ = 1;
};

}  // namespace engine
