#include "app/desktop/ads_draw.h"

#include <cmath>
#include <limits>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "app/desktop/geometry.h"
#include "app/desktop/painter.h"
#include "app/desktop/sprite_cache.h"
#include "app/desktop/text.h"
#include "platform/ads/ad_networks.h"
#include "platform/ads/ad_viewer.h"
#include "platform/engine.h"

namespace salon::desktop {

namespace {

using engine::adlayout::Box;

// Where the rewarded card's own progress bar and clock are (its picture is 10 x 7).
constexpr Box kProgressTrack{{0, -1.97f}, {5.2f, 0.34f}};
constexpr float kProgressInset = 0.04f;
constexpr Box kClock{{3.5f, 0.35f}, {1.04f, 1.04f}};
constexpr Box kLabel{{-1.2f, -2.85f}, {6.4f, 0.55f}};

std::array<glm::vec2, 4> corners(const Box& b, const Projection& proj) {
  const glm::mat4 m = glm::translate(glm::mat4(1), glm::vec3(b.center, 0));
  return projectQuad(m, b.size, proj);
}

}  // namespace

void AdsDrawer::draw(engine::Engine& engine, glm::vec2 viewSize) {
  banners_ = 0;
  fullScreen_ = false;
  const engine::AdViewer* ads = &engine.adNetworks().viewer();
  const Projection proj = Projection::canvas(viewSize);
  auto rect = [&](const Box& b, Tint t) { painter_.quad(cache_.white(), corners(b, proj), t); };
  auto picture = [&](const char* name, const Box& b, Tint t = {}) {
    const auto q = corners(b, proj);
    auto r = cache_.get(name, quadPixelSize(q));  // a texture or an atlas region
    if (r) painter_.quad(r, q, t);
    return static_cast<bool>(r);
  };
  auto text = [&](const std::string& s, const Box& b, float units, SDL_Color c) {
    const auto q = corners(b, proj);
    const glm::vec2 px = quadPixelSize(q);
    TextStyle style;
    style.pixelSize = units * proj.pixelsPerUnit();
    style.boxW = static_cast<int>(std::lround(px.x));
    style.boxH = static_cast<int>(std::lround(px.y));
    style.r = c.r;
    style.g = c.g;
    style.b = c.b;
    if (style.boxW <= 0 || style.boxH <= 0 || style.pixelSize < 1) return;
    TextCache::Result t = texts_.get(s, style);
    if (!t.texture || t.h <= 0) return;
    Box tall = b;
    tall.size.y *= static_cast<float>(t.h) / style.boxH;
    painter_.quad(t.texture, corners(tall, proj), Tint{1, 1, 1, 1});
  };

  for (const engine::BannerOnScreen& banner : ads->banners()) {
    const bool secondary = banner.sender.network == "secondary";
    const Box strip{banner.center, banner.size};
    rect(strip, secondary ? Tint{0.86f, 0.97f, 0.92f, 1} : Tint{0.95f, 0.93f, 0.99f, 1});
    // The test picture keeps its proportions inside the strip.
    const float h = banner.size.y, w = std::min(banner.size.x, h * 728.0f / 90.0f);
    picture("ads/banner_test", Box{banner.center, {w, h}});
    ++banners_;
  }

  const engine::FullScreenAd* ad = ads->fullScreen();
  if (!ad) {
    painter_.flush();
    return;
  }
  fullScreen_ = true;
  using Look = engine::FullScreenAd::Look;
  rect(Box{{0, 0}, engine::adlayout::kCanvasHalf * 2.0f}, Tint{0.08f, 0.05f, 0.12f, 0.72f});
  const Box card = engine::adlayout::card();
  if (!picture(ad->look == Look::Interstitial ? "ads/interstitial_test" : "ads/rewarded_test", card))
    rect(card, Tint{0.97f, 0.95f, 1, 1});
  const char* kind = ad->look == Look::Interstitial ? "interstitial"
                     : ad->look == Look::RewardedVideo ? "rewarded video"
                                                       : "video ad";
  text(ad->sender.network + " network, " + kind, kLabel, 0.36f, SDL_Color{124, 106, 168, 255});

  if (ad->isVideo()) {
    const double left = ads->videoRemaining();
    const float done = ad->length > 0 ? static_cast<float>(1.0 - left / ad->length) : 1.0f;
    rect(kProgressTrack, Tint{0.9f, 0.87f, 0.95f, 1});
    const float inner = kProgressTrack.size.x - 2 * kProgressInset;
    const float w = inner * std::clamp(done, 0.0f, 1.0f);
    if (w > 0)
      rect(Box{{kProgressTrack.center.x - inner / 2 + w / 2, kProgressTrack.center.y},
               {w, kProgressTrack.size.y - 2 * kProgressInset}},
           Tint{0.32f, 0.85f, 0.67f, 1});
    // The countdown sits on the card's clock.
    painter_.quad(cache_.shape(Shape::disc), corners(kClock, proj), Tint{1, 1, 1, 1});
    text(std::to_string(clampedInt(std::ceil(left - engine::kTimeTolerance), 0, std::numeric_limits<int>::max())), kClock, 0.6f,
         SDL_Color{124, 106, 168, 255});
    if (left > engine::kTimeTolerance) {
      const Box skip = engine::adlayout::skipButton();
      rect(skip, Tint{0.6f, 0.53f, 0.78f, 1});
      text("Skip", skip, 0.42f, SDL_Color{255, 255, 255, 255});
    } else {
      picture("common/btn_close", engine::adlayout::closeButton());
    }
  }
  painter_.flush();
}

}  // namespace salon::desktop
