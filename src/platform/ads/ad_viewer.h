#pragma once
// The screen of the test ads: the one full-screen slot, the simulated viewer that decides
// what happens to the ad in it, the pointer while it is up, and where the ads sit. A frame
// service: the pointer reaches only the ad while one is up (step 5), and the viewer acts
// after the deliveries (step 8b).
#include <functional>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ads/ad_types.h"
#include "platform/frame_service.h"

namespace engine {

class AdNetworks;
class Engine;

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

class AdViewer : public FrameService {
 public:
  AdViewer(Engine& engine, AdNetworks& hub);
  AdViewer(const AdViewer&) = delete;
  AdViewer& operator=(const AdViewer&) = delete;

  // Manual and Player keep the close-after time; setCloseAfter also picks CloseAfter.
  void setMode(ViewerMode mode) { mode_ = mode; }
  void setCloseAfter(double seconds);
  ViewerMode mode() const { return mode_; }
  double closeAfter() const { return closeAfter_; }

  // What the front end draws.
  const FullScreenAd* fullScreen() const { return slot_ ? &slot_->ad : nullptr; }
  std::vector<BannerOnScreen> banners() const;
  // Seconds left of the video on screen (0 when it has ended or is not a video).
  double videoRemaining() const;

  // Done to the ad on screen, by the player, a script or a test; nothing when none is up.
  // A close is an early one: a video closed so was not watched to the end.
  void close() { endFullScreen({AdEnding::How::Closed, std::nullopt}); }
  void skip() { endFullScreen({AdEnding::How::Skipped, std::nullopt}); }
  void click();
  void endFullScreen(const AdEnding& ending);
  // A tap on a banner that `banners()` lists; nothing when it is no longer on screen.
  void clickBanner(const AdSender& banner);

  // Used by the networks: puts a full-screen ad on screen; false (nothing shown) when
  // another is up.
  bool present(FullScreenAd ad, std::function<void(const AdEnding&)> onEnd, std::function<void()> onClick);

  // While a full-screen ad is up the pointer reaches only the ad: its close and skip
  // buttons; a press on the card is a click.
  bool takePointer(const FrameInput& input) override;
  // The close-after viewer closes an ad whose time is up.
  void afterDelayedCalls() override;

 private:
  struct Slot {
    FullScreenAd ad;
    std::function<void(const AdEnding&)> onEnd;
    std::function<void()> onClick;
  };
  enum class PointerTarget { None, Close, Skip, Card };
  PointerTarget targetAt(glm::vec2 canvas) const;

  Engine& engine_;
  AdNetworks& hub_;
  ViewerMode mode_ = ViewerMode::CloseAfter;
  double closeAfter_ = 1.0;
  std::optional<Slot> slot_;
  PointerTarget pressed_ = PointerTarget::None;
};

}  // namespace engine
