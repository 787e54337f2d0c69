/*
 * Turns the engine's UI canvases and the test ads into flat lists of items in view pixels, ordered
 * back to front, for a front end to draw. UiList sorts the visible canvases and walks each object
 * tree, so a parent's pictures lie under its children's. AdList lays out banners first and the
 * full-screen ad over them. Both lists start empty on each collect() and hold a snapshot of that
 * moment. Particles are only read from the layer passed in, so their simulation has to be stepped
 * before collecting.
 */
#include "app/desktop/overlay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>

#include "app/desktop/particles.h"
#include "platform/ads/ad_networks.h"
#include "platform/ads/ad_viewer.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace salon::desktop {

namespace {

Fill fillOf(engine::FillMethod m) {
  switch (m) {
    case engine::FillMethod::horizontal: return Fill::horizontal;
    case engine::FillMethod::vertical: return Fill::vertical;
    case engine::FillMethod::radial: return Fill::radial;
  }
  // Reached only by a value outside the enum; the switch has no default.
  return Fill::horizontal;
}

Align alignOf(engine::TextAlign a) {
  switch (a) {
    case engine::TextAlign::left: return Align::left;
    case engine::TextAlign::center: return Align::center;
    case engine::TextAlign::right: return Align::right;
  }
  return Align::center;
}

uint8_t byteOf(float channel) { return static_cast<uint8_t>(clampedInt(std::lround(channel * 255), 0, 255)); }

// Panels waiting below the view cost neither pictures nor drawing until they come in.
bool outside(const std::array<glm::vec2, 4>& quad, const Projection& proj) {
  // The bounds are used as min x, min y, max x, max y. A quad that only touches the view's edge
  // still counts as inside.
  const glm::vec4 b = quadBounds(quad);
  return b.z < 0 || b.w < 0 || b.x > proj.size.x || b.y > proj.size.y;
}

}  // namespace

std::array<glm::vec2, 4> textQuad(const std::array<glm::vec2, 4>& box, int pictureH, int boxH) {
  if (boxH <= 0 || pictureH == boxH) return box;
  // Half of the extra height, as a share of the box. A 60 pixel picture for a 40 pixel box gives
  // (1.5 - 1) * 0.5 = 0.25, so each edge moves out by a quarter of the box. A shorter picture
  // gives a negative share and draws the edges in.
  const float grow = (static_cast<float>(pictureH) / boxH - 1) * 0.5f;
  // Measured along the quad's own left and right sides, so a turned box grows in its own direction
  // and not the screen's.
  const glm::vec2 left = (box[3] - box[0]) * grow, right = (box[2] - box[1]) * grow;
  return {box[0] - left, box[1] - right, box[2] + right, box[3] + left};
}

void UiList::collect(engine::Engine& engine, glm::vec2 viewSize, const ParticleLayer& particles) {
  items_.clear();
  elements_ = 0;
  particles_ = &particles;
  canvases_.clear();
  for (engine::Canvas* c : engine.world().componentsOf<engine::Canvas>())
    if (c->enabled() && c->object().activeInHierarchy()) canvases_.push_back(c);
  // Stable, so canvases of equal order keep the sequence in which the world lists them and do not
  // swap places between frames.
  std::stable_sort(canvases_.begin(), canvases_.end(),
                   [](const engine::Canvas* a, const engine::Canvas* b) { return a->order < b->order; });
  const Projection proj = Projection::canvas(viewSize);
  for (engine::Canvas* c : canvases_) addTree(c->object(), proj, true);
}

void UiList::addTree(engine::Object& o, const Projection& proj, bool root) {
  // The object's own flag is enough here: roots were checked with activeInHierarchy(), and the
  // walk never goes below an inactive parent.
  if (!o.activeSelf()) return;
  // This also holds for a nested canvas that is disabled. It was not put in canvases_ either, so
  // nothing below it shows.
  if (!root && o.get<engine::Canvas>()) return;  // a canvas of its own, added in its turn
  for (auto& comp : o.components()) {
    if (!comp->alive() || !comp->enabled()) continue;
    if (auto* img = dynamic_cast<engine::Image*>(comp.get()))
      addImage(*img, proj);
    else if (auto* text = dynamic_cast<engine::Text*>(comp.get()))
      addText(*text, proj);
    else if (auto* ps = dynamic_cast<engine::ParticleSystem*>(comp.get()))
      particles_->addItems(proj, *ps, items_);
  }
  // Children come after the object's own components and therefore cover them; later siblings cover
  // earlier ones.
  for (auto& child : o.children()) addTree(*child, proj, false);
}

void UiList::addImage(const engine::Image& img, const Projection& proj) {
  engine::Color c = img.color;
  // The colour is dimmed in a local copy, so the image keeps its own. An opaque white one becomes
  // 0.72 grey at alpha 0.55.
  if (auto* button = img.object().get<engine::Button>(); button && !button->interactable) {
    c.r *= kDimmedRgb;
    c.g *= kDimmedRgb;
    c.b *= kDimmedRgb;
    c.a *= kDimmedAlpha;
  }
  // Written as a negated comparison so that NaN is dropped along with zero and negative values.
  // The size and amount tests below do the same.
  if (!(c.a > 0)) return;
  OverlayItem item;
  item.quad = projectQuad(img.transform().worldMatrix(), img.size, proj);
  const glm::vec2 px = quadPixelSize(item.quad);
  if (!(px.x >= 0.25f) || !(px.y >= 0.25f) || outside(item.quad, proj)) return;
  const float amount = img.fillAmount();
  if (!(amount > 0)) return;
  item.kind = img.sprite.empty() ? OverlayItem::Kind::box : OverlayItem::Kind::picture;
  item.name = img.sprite.name;
  item.color = c;
  item.fill = fillOf(img.fillMethod);
  item.amount = amount;
  items_.push_back(std::move(item));
  // Counted only once every test has passed, so elements() leaves out what is too small, off the
  // view or see-through.
  ++elements_;
}

void UiList::addText(const engine::Text& text, const Projection& proj) {
  if (text.text.empty() || !(text.color.a > 0) || !(text.fontSize > 0)) return;
  OverlayItem item;
  item.quad = projectQuad(text.transform().worldMatrix(), text.size, proj);
  if (outside(item.quad, proj)) return;
  const glm::vec2 box = quadPixelSize(item.quad);
  if (!(box.x >= 1) || !(box.y >= 1) || box.x > 8192 || box.y > 8192) return;
  // The font follows the box's vertical scale.
  const float unitY = text.size.y > 0 ? box.y / (text.size.y * proj.pixelsPerUnit()) : 1;
  TextStyle& style = item.style;
  // For a text 2 units high at 100 pixels per unit whose box measures 300 pixels, unitY is 300 /
  // 200 = 1.5, and a font size of 0.5 becomes 75 pixels.
  style.pixelSize = text.fontSize * proj.pixelsPerUnit() * unitY;
  if (!(style.pixelSize >= 1) || style.pixelSize > 2048) return;
  style.boxW = static_cast<int>(std::lround(box.x));
  style.boxH = static_cast<int>(std::lround(box.y));
  if (style.boxW <= 0 || style.boxH <= 0) return;
  style.align = alignOf(text.align);
  style.r = byteOf(text.color.r);
  style.g = byteOf(text.color.g);
  style.b = byteOf(text.color.b);
  item.kind = OverlayItem::Kind::text;
  item.name = text.text;
  // White, because the style already carries the colour and a tint would multiply it a second
  // time. Only the alpha is left to the tint.
  item.color = {1, 1, 1, text.color.a};
  items_.push_back(std::move(item));
  ++elements_;
}

namespace {

using engine::adlayout::Box;

// Where the rewarded card's own progress bar and clock are (its picture is 10 x 7).
constexpr Box kProgressTrack{{0, -1.97f}, {5.2f, 0.34f}};
constexpr float kProgressInset = 0.04f;
constexpr Box kClock{{3.5f, 0.35f}, {1.04f, 1.04f}};
constexpr Box kLabel{{-1.2f, -2.85f}, {6.4f, 0.55f}};
constexpr uint8_t kLabelRgb[3] = {124, 106, 168};

std::array<glm::vec2, 4> corners(const Box& b, const Projection& proj) {
  const glm::mat4 m = glm::translate(glm::mat4(1), glm::vec3(b.center, 0));
  return projectQuad(m, b.size, proj);
}

}  // namespace

void AdList::collect(engine::Engine& engine, glm::vec2 viewSize) {
  items_.clear();
  banners_ = 0;
  fullScreen_ = false;
  const engine::AdViewer& ads = engine.adNetworks().viewer();
  const Projection proj = Projection::canvas(viewSize);
  auto rect = [&](const Box& b, engine::Color c) {
    OverlayItem& i = items_.emplace_back();
    i.quad = corners(b, proj);
    i.color = c;
  };
  auto picture = [&](const char* name, const Box& b, std::optional<engine::Color> boxIfMissing = {}) {
    OverlayItem& i = items_.emplace_back();
    i.kind = OverlayItem::Kind::picture;
    i.name = name;
    i.quad = corners(b, proj);
    i.boxIfMissing = boxIfMissing;
  };
  // Built aside and added only if its box and font come to at least a pixel, so a tiny view leaves
  // no empty text item behind.
  auto text = [&](std::string s, const Box& b, float units, const uint8_t (&rgb)[3]) {
    OverlayItem i;
    i.kind = OverlayItem::Kind::text;
    i.name = std::move(s);
    i.quad = corners(b, proj);
    const glm::vec2 px = quadPixelSize(i.quad);
    i.style.pixelSize = units * proj.pixelsPerUnit();
    i.style.boxW = static_cast<int>(std::lround(px.x));
    i.style.boxH = static_cast<int>(std::lround(px.y));
    i.style.r = rgb[0];
    i.style.g = rgb[1];
    i.style.b = rgb[2];
    if (i.style.boxW <= 0 || i.style.boxH <= 0 || i.style.pixelSize < 1) return;
    items_.push_back(std::move(i));
  };

  for (const engine::BannerOnScreen& banner : ads.banners()) {
    const bool secondary = banner.sender.network == "secondary";
    rect(Box{banner.center, banner.size}, secondary ? engine::Color{0.86f, 0.97f, 0.92f, 1}
                                                    : engine::Color{0.95f, 0.93f, 0.99f, 1});
    // The test picture keeps its proportions inside the strip.
    const float h = banner.size.y, w = std::min(banner.size.x, h * 728.0f / 90.0f);
    // In a strip 10 wide and 1 high the picture is 728 / 90 = 8.09 wide, centred, and the strip's
    // colour shows at both ends.
    picture("ads/banner_test", Box{banner.center, {w, h}});
    ++banners_;
  }

  const engine::FullScreenAd* ad = ads.fullScreen();
  // The banners are already listed at this point, and fullScreen_ stays false.
  if (!ad) return;
  fullScreen_ = true;
  using Look = engine::FullScreenAd::Look;
  rect(Box{{0, 0}, engine::adlayout::kCanvasHalf * 2.0f}, {0.08f, 0.05f, 0.12f, 0.72f});
  picture(ad->look == Look::Interstitial ? "ads/interstitial_test" : "ads/rewarded_test", engine::adlayout::card(),
          engine::Color{0.97f, 0.95f, 1, 1});
  const char* kind = ad->look == Look::Interstitial ? "interstitial"
                     : ad->look == Look::RewardedVideo ? "rewarded video"
                                                       : "video ad";
  text(ad->sender.network + " network, " + kind, kLabel, 0.36f, kLabelRgb);
  if (!ad->isVideo()) return;

  const double left = ads.videoRemaining();
  // Share of the video already played: with 3 of 12 seconds left it is 0.75. A video without
  // length counts as finished, which also avoids dividing by zero.
  const float done = ad->length > 0 ? static_cast<float>(1.0 - left / ad->length) : 1.0f;
  rect(kProgressTrack, {0.9f, 0.87f, 0.95f, 1});
  const float inner = kProgressTrack.size.x - 2 * kProgressInset;
  const float w = inner * std::clamp(done, 0.0f, 1.0f);
  // The bar is placed by its centre, so the centre moves as the width grows, to keep the left end
  // fixed. At 0.75 the width is 5.12 * 0.75 = 3.84 and the centre is -2.56 + 1.92 = -0.64, which
  // leaves the left end at -2.56.
  if (w > 0)
    rect(Box{{kProgressTrack.center.x - inner / 2 + w / 2, kProgressTrack.center.y},
             {w, kProgressTrack.size.y - 2 * kProgressInset}},
         {0.32f, 0.85f, 0.67f, 1});
  // The countdown sits on the card's clock.
  OverlayItem& clock = items_.emplace_back();
  // The clock's fields must all be set before text() adds the digits: growing items_ can move its
  // elements and leave this reference dangling.
  clock.kind = OverlayItem::Kind::shape;
  clock.shape = Shape::disc;
  clock.quad = corners(kClock, proj);
  // Rounded up, so 2.3 seconds left reads 3 and the clock shows 0 only at the end. Taking off the
  // tolerance stops a remainder a hair above 2 from reading 3.
  text(std::to_string(clampedInt(std::ceil(left - engine::kTimeTolerance), 0, std::numeric_limits<int>::max())), kClock,
       0.6f, kLabelRgb);
  // The same tolerance as in the countdown, so the close button replaces the skip button exactly
  // when the clock reads 0.
  if (left > engine::kTimeTolerance) {
    const Box skip = engine::adlayout::skipButton();
    rect(skip, {0.6f, 0.53f, 0.78f, 1});
    static constexpr uint8_t kWhite[3] = {255, 255, 255};
    text("Skip", skip, 0.42f, kWhite);
  } else {
    picture("common/btn_close", engine::adlayout::closeButton());
  }
}

}  // namespace salon::desktop
