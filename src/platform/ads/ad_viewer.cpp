/*
 * Holds the single full-screen ad and turns pointer input, elapsed time or direct calls into its
 * end. A network presents an ad with its callbacks; each way of ending it goes through
 * endFullScreen, which empties the slot, writes a trace line and then tells the network. Banners
 * are not stored here: their list and boxes are worked out from the networks' own banners on each
 * call. Positions are in canvas units and times come from the hub's clock.
 */
#include "platform/ads/ad_viewer.h"

#include <algorithm>

#include "platform/ads/ad_networks.h"
#include "platform/ads/primary.h"
#include "platform/ads/secondary.h"
#include "platform/codecs.h"
#include "platform/engine.h"
#include "platform/pointer.h"

namespace engine {

namespace {
const char* endingText(AdEnding::How how) {
  switch (how) {
    case AdEnding::How::Closed: return "closed";
    case AdEnding::How::Skipped: return "skipped";
    case AdEnding::How::WatchedToEnd: return "watched to the end";
    case AdEnding::How::ScreenGone: return "screen gone without a close";
  }
  return "closed";
}
}  // namespace

// ---------------------------------------------------------------- layout

namespace adlayout {

// Places the banner's centre half its size in from the edges. A standard banner is 320 * 10 / 480
// = 6.67 wide and 1.04 high, so top-left puts its centre at about (-4.17, 4.48). A smart banner
// spans the full 15 units, so the left and right places also come out at x = 0.
Box primaryBanner(BannerSize size, BannerPlace place) {
  const glm::vec2 s = size == BannerSize::Smart ? glm::vec2(2 * kCanvasHalf.x, 50 * kUnitsPerPoint)
                                                : glm::vec2(320, 50) * kUnitsPerPoint;
  float x = 0;
  if (place == BannerPlace::TopLeft || place == BannerPlace::BottomLeft) x = -kCanvasHalf.x + s.x / 2;
  if (place == BannerPlace::TopRight || place == BannerPlace::BottomRight) x = kCanvasHalf.x - s.x / 2;
  const bool top = place == BannerPlace::Top || place == BannerPlace::TopLeft || place == BannerPlace::TopRight;
  const float y = top ? kCanvasHalf.y - s.y / 2 : -kCanvasHalf.y + s.y / 2;
  return {{x, y}, s};
}

Box secondaryBanner(BannerEdge edge) {
  const glm::vec2 s = glm::vec2(320, 50) * kUnitsPerPoint;
  return {{0, edge == BannerEdge::Top ? kCanvasHalf.y - s.y / 2 : -kCanvasHalf.y + s.y / 2}, s};
}

// The test cards are 10 x 7; the interstitial's own x is drawn 54/100 from its top-right corner.
Box card() { return {{0, 0}, {10, 7}}; }
Box closeButton() { return {{4.468f, 2.732f}, {1.08f, 1.08f}}; }
Box skipButton() { return {{3.6f, -2.85f}, {2.0f, 0.75f}}; }

}  // namespace adlayout

// ---------------------------------------------------------------- viewer

AdViewer::AdViewer(Engine& engine, AdNetworks& hub) : engine_(engine), hub_(hub) {}

void AdViewer::setCloseAfter(double seconds) {
  mode_ = ViewerMode::CloseAfter;
  closeAfter_ = seconds;
}

// On false the callbacks are dropped uncalled, so the caller must handle the refusal. Clearing the
// pressed target keeps a press begun earlier from counting on the new ad.
bool AdViewer::present(FullScreenAd ad, std::function<void(const AdEnding&)> onEnd, std::function<void()> onClick) {
  if (slot_) return false;
  slot_ = Slot{std::move(ad), std::move(onEnd), std::move(onClick)};
  pressed_ = PointerTarget::None;
  return true;
}

void AdViewer::endFullScreen(const AdEnding& ending) {
  if (!slot_) return;
  // The slot is moved out and emptied before the callback runs, so the callback can present
  // another ad, and ending again from inside it does nothing.
  Slot s = std::move(*slot_);
  slot_.reset();
  pressed_ = PointerTarget::None;
  std::string text = "viewer: " + s.ad.sender.label() + " " + endingText(ending.how);
  if (ending.reward) text += ", reward " + ending.reward->type + " " + codec::formatNumber(ending.reward->amount);
  hub_.trace(text);
  if (s.onEnd) s.onEnd(ending);
}

void AdViewer::click() {
  if (!slot_) return;
  hub_.trace("viewer: clicks " + slot_->ad.sender.label());
  if (slot_->onClick) slot_->onClick();
}

// Takes the sender rather than a banner object and looks it up again, so a banner hidden since it
// was listed gets no click. The network name picks which list is searched.
void AdViewer::clickBanner(const AdSender& banner) {
  auto tap = [&](const auto& views) {
    for (auto& view : views)
      if (view->visible() && view->sender().id == banner.id) {
        hub_.trace("viewer: clicks " + view->sender().label());
        view->click();
        return;
      }
  };
  if (banner.network == networkName(AdNetworkId::Primary)) tap(hub_.primary().banners());
  if (banner.network == networkName(AdNetworkId::Secondary)) tap(hub_.secondary().banners());
}

// A 5-second video shown at 10 has 3 seconds left at 12, and 0 from 15 on.
double AdViewer::videoRemaining() const {
  if (!slot_ || !slot_->ad.isVideo()) return 0;
  return std::max(0.0, slot_->ad.shownAt + slot_->ad.length - hub_.now());
}

// The buttons overlap the card, so they are tested first. A running video offers skip and no
// close, so a press where the close button would be counts as the card; once it has ended, close
// replaces skip.
AdViewer::PointerTarget AdViewer::targetAt(glm::vec2 p) const {
  if (!slot_) return PointerTarget::None;
  const bool video = slot_->ad.isVideo();
  const bool ended = video && videoRemaining() <= kTimeTolerance;
  if ((!video || ended) && adlayout::closeButton().contains(p)) return PointerTarget::Close;
  if (video && !ended && adlayout::skipButton().contains(p)) return PointerTarget::Skip;
  if (adlayout::card().contains(p)) return PointerTarget::Card;
  return PointerTarget::None;
}

// Returns true whenever an ad is up, even with no press in this frame, which keeps the pointer
// from the game. Down is handled before up, so a tap that falls within one frame still counts.
bool AdViewer::takePointer(const FrameInput& input) {
  if (!slot_) return false;
  const glm::vec2 p = engine_.pointer().canvasPoint(input.pointerScreen);
  if (input.pointerDown) pressed_ = targetAt(p);
  if (input.pointerUp) {
    const PointerTarget released = targetAt(p);
    const PointerTarget pressed = std::exchange(pressed_, PointerTarget::None);
    // Press and release must hit the same target: pressing close and releasing on the card does
    // nothing. Likewise, if a video ends between a press on skip and the release, the target has
    // changed and the skip is void.
    if (released == pressed) {
      switch (released) {
        case PointerTarget::Close:
          hub_.trace("viewer: presses close");
          // A video's close button can be hit only after the video has run out, hence watched to
          // the end.
          endFullScreen({slot_->ad.isVideo() ? AdEnding::How::WatchedToEnd : AdEnding::How::Closed, std::nullopt});
          break;
        case PointerTarget::Skip:
          hub_.trace("viewer: presses skip");
          skip();
          break;
        case PointerTarget::Card: click(); break;
        case PointerTarget::None: break;
      }
    }
  }
  return true;
}

// The close-after time counts from when the ad was shown and ignores the video's length: with 1
// second set, a 5-second video shown at 10 ends at about 11 and is still reported as watched to
// the end. The tolerance lets a frame landing a hair early count as on time.
void AdViewer::afterDelayedCalls() {
  if (slot_ && mode_ == ViewerMode::CloseAfter && hub_.now() + kTimeTolerance >= slot_->ad.shownAt + closeAfter_)
    endFullScreen({AdEnding::How::WatchedToEnd, std::nullopt});
}

// Returns copies, primary banners first, so the list is a snapshot that does not follow later
// changes.
std::vector<BannerOnScreen> AdViewer::banners() const {
  std::vector<BannerOnScreen> out;
  for (auto& b : hub_.primary().banners())
    if (b->visible()) {
      const auto box = adlayout::primaryBanner(b->size(), b->place());
      out.push_back({b->sender(), box.center, box.size});
    }
  for (auto& b : hub_.secondary().banners())
    if (b->visible()) {
      const auto box = adlayout::secondaryBanner(b->edge());
      out.push_back({b->sender(), box.center, box.size});
    }
  return out;
}

}  // namespace engine
