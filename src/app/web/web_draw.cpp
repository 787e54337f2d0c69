/*
 * Turns one frame of the game into a flat array of floats and hands it to the page in a single
 * call. draw() appends the view, the world's sprites and masks, the particles, the UI and the ads
 * to commands_ in that order. Pictures and texts are looked up while the list is built, so the
 * page has the definition of a number before any command that uses it. Both tables outlive the
 * frame; only texts are dropped again, by an age counted in calls of draw().
 */
#include "app/web/web_draw.h"

#include <cmath>

#include <emscripten.h>

#include "app/desktop/particles.h"
#include "app/desktop/shape_art.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace salon::web {

namespace {

EM_JS(void, definePicture, (int id, const char* path, const char* emoji, const char* svg), {
  Module.salonDraw.definePicture(id, UTF8ToString(path), UTF8ToString(emoji), UTF8ToString(svg));
});
EM_JS(void, defineText, (int id, const char* text, const char* font, float pixelSize, int boxW, int boxH, int align,
                         int r, int g, int b), {
  Module.salonDraw.defineText(id, UTF8ToString(text), UTF8ToString(font), pixelSize, boxW, boxH, align, r, g, b);
});
EM_JS(void, forgetText, (int id), { Module.salonDraw.forgetText(id); });
// HEAPF32 is indexed by floats, hence the byte address shifted by 2. subarray is a window onto the
// memory, not a copy, so the page has to read it during the call: the next draw refills the same
// vector.
EM_JS(void, drawCommands, (const float* commands, int count, int stride), {
  Module.salonDraw.draw(HEAPF32.subarray(commands >> 2, (commands >> 2) + count * stride), stride);
});

constexpr const char* kEmoji = "emoji:";
constexpr uint64_t kKeepTextFrames = 120;  // as the desktop's: counters change, do not hoard them
constexpr float kShapePixels = 64;         // as the desktop makes its particle shapes

}  // namespace

// Above the raster limit, 5000 pixels gives ceil(19.53) * 256 = 5120. The test is negated so that
// a NaN goes to sizeBucket, and the cap comes before the cast so that a huge value never overflows
// the int.
int pictureSize(float pixels) {
  if (!(pixels > desktop::kMaxRasterSize)) return desktop::sizeBucket(pixels);
  if (pixels >= kMostPixels) return kMostPixels;
  return static_cast<int>(std::ceil(pixels / 256)) * 256;
}

int WebDrawer::pictureId(engine::Engine& engine, const std::string& sprite) {
  if (sprite.empty()) return -1;
  // The table's size before the insertion is the new number: 0, 1, 2 and so on, shared with the
  // shapes. This stays unique only because pictures_ is never erased from.
  const auto [it, added] = pictures_.try_emplace(sprite, static_cast<int>(pictures_.size()));
  if (added) {
    const bool emoji = sprite.rfind(kEmoji, 0) == 0;
    const std::string path = emoji ? std::string() : engine.assets().spritePath(sprite);
    definePicture(it->second, path.c_str(), emoji ? sprite.c_str() + std::char_traits<char>::length(kEmoji) : "", "");
  }
  return it->second;
}

int WebDrawer::shapeId(desktop::Shape shape) {
  // Named apart from every sprite: sprite names have no spaces.
  const std::string name = "shape " + std::to_string(static_cast<int>(shape));
  const auto [it, added] = pictures_.try_emplace(name, static_cast<int>(pictures_.size()));
  if (added) definePicture(it->second, "", "", desktop::shapeSvg(shape).c_str());
  return it->second;
}

// The key holds everything defineText is given, so a change of colour or box makes a new text.
// Sizes are told apart by quarter pixels: 12 and 12.1 both round to 48 and share the text made
// first.
int WebDrawer::textId(const std::string& text, const desktop::TextStyle& s) {
  std::string key = text;
  key += '\x1f';
  key += s.font + '\x1f' + std::to_string(std::lround(s.pixelSize * 4)) + ',' + std::to_string(s.boxW) + ',' +
         std::to_string(s.boxH) + ',' + std::to_string(static_cast<int>(s.align)) + ',' + std::to_string(s.r) + ',' +
         std::to_string(s.g) + ',' + std::to_string(s.b);
  // Texts get erased, so the table's size could repeat a number still in use; a counter that only
  // grows cannot.
  const auto [it, added] = texts_.try_emplace(std::move(key), KnownText{nextText_, frame_});
  if (added) {
    ++nextText_;
    defineText(it->second.id, text.c_str(), s.font.c_str(), s.pixelSize, s.boxW, s.boxH, static_cast<int>(s.align),
               s.r, s.g, s.b);
  }
  it->second.drawn = frame_;
  return it->second.id;
}

void WebDrawer::forgetOldTexts() {
  // Ages are looked at on every 30th draw, so a text goes 121 to 150 frames after its last use:
  // drawn at frame 0 it survives the check at 120 and leaves at 150.
  if (++frame_ % 30) return;
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame_ - it->second.drawn > kKeepTextFrames) {
      forgetText(it->second.id);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

// With top left (10,20), top right (110,20) and bottom left (10,50), u is (100,0) and v is (0,30).
// Only the origin takes the view's offset, as the axes are differences.
void WebDrawer::put(Op op, int picture, const std::array<glm::vec2, 4>& q, glm::vec2 made, const engine::Color& c,
                    float extra) {
  // Corners bottom-left, bottom-right, top-right, top-left: the unit square's top left is
  // q[3], its u axis runs to q[2] and its v axis to q[0].
  const glm::vec2 u = q[2] - q[3], v = q[0] - q[3], o = q[3] + origin_;
  const float cmd[kStride] = {static_cast<float>(op), static_cast<float>(picture), made.x, made.y, u.x, u.y, v.x, v.y,
                              o.x, o.y, c.r, c.g, c.b, c.a, extra, 0};
  commands_.insert(commands_.end(), cmd, cmd + kStride);
}

void WebDrawer::putItem(engine::Engine& engine, const desktop::OverlayItem& item) {
  using Kind = desktop::OverlayItem::Kind;
  if (item.amount < 1 && (item.kind == Kind::box || item.kind == Kind::picture)) {
    const std::vector<glm::vec2> poly = desktop::fillPolygon(item.fill, item.amount);
    // Under three points enclose nothing, and more than seven do not fit after the two leading
    // floats of a command; either way the whole item is left out.
    if (poly.size() < 3 || poly.size() > kMostClipPoints) return;
    float cmd[kStride] = {Clip, static_cast<float>(poly.size())};
    for (size_t i = 0; i < poly.size(); ++i) {
      cmd[2 + 2 * i] = poly[i].x;
      cmd[3 + 2 * i] = poly[i].y;
    }
    commands_.insert(commands_.end(), cmd, cmd + kStride);
  }
  const glm::vec2 px = desktop::quadPixelSize(item.quad);
  switch (item.kind) {
    case Kind::box: put(Box, -1, item.quad, px, item.color); break;
    case Kind::picture: {
      const int id = pictureId(engine, item.name);
      const glm::vec2 made{pictureSize(px.x), pictureSize(px.y)};
      if (item.boxIfMissing)
        put(Sprite, id, item.quad, made, *item.boxIfMissing, 1);
      else if (id >= 0)
        put(Sprite, id, item.quad, made, item.color);
      break;
    }
    case Kind::shape: put(Sprite, shapeId(item.shape), item.quad, {kShapePixels, kShapePixels}, item.color); break;
    case Kind::text: put(Text, textId(item.name, item.style), item.quad, px, item.color); break;
  }
}

void WebDrawer::draw(engine::Engine& engine, const desktop::ParticleLayer& particles, const desktop::ViewRect& view) {
  commands_.clear();
  origin_ = {view.x, view.y};
  const glm::vec2 viewSize{view.w, view.h};
  const engine::Camera* camera = engine.mainCamera();
  const desktop::Projection proj = desktop::cameraProjection(camera, viewSize);
  const engine::Color bg = desktop::backgroundOf(camera);
  const float head[kStride] = {View, static_cast<float>(view.x), static_cast<float>(view.y),
                               static_cast<float>(view.w), static_cast<float>(view.h), bg.r, bg.g, bg.b};
  commands_.insert(commands_.end(), head, head + kStride);
  order_.collect(engine);
  std::array<glm::vec2, 4> quad;
  auto putSprite = [&](const engine::SpriteRenderer& s) {
    if (!desktop::placeOnView(s.transform().worldMatrix(), s.size, proj, quad)) return;
    const int id = pictureId(engine, s.sprite.name);
    const glm::vec2 px = desktop::quadPixelSize(quad);
    if (id >= 0) put(Sprite, id, quad, {pictureSize(px.x), pictureSize(px.y)}, s.color);
  };
  for (const desktop::DrawOrder::Group& group : order_.groups()) {
    if (!group.mask) {
      putSprite(*order_.spritesOf(group).front());
      continue;
    }
    // The mask's own picture, or its whole box without one; inside: 1, outside: 0.
    const engine::SpriteMask& mask = *group.mask;
    // The mask is sent wherever it lies, with no early return as for sprites: without its
    // MaskBegin the group's sprites would show unmasked.
    const std::array<glm::vec2, 4> maskQuad = desktop::projectQuad(mask.transform().worldMatrix(), mask.size, proj);
    const glm::vec2 px = desktop::quadPixelSize(maskQuad);
    put(MaskBegin, pictureId(engine, mask.sprite.name), maskQuad, {pictureSize(px.x), pictureSize(px.y)}, {},
        group.inside ? 1.f : 0.f);
    for (const engine::SpriteRenderer* s : order_.spritesOf(group)) putSprite(*s);
    const float end[kStride] = {MaskEnd};
    commands_.insert(commands_.end(), end, end + kStride);
  }
  particles_.clear();
  for (const engine::ParticleSystem* ps : order_.worldParticles()) particles.addItems(proj, *ps, particles_);
  for (const desktop::OverlayItem& item : particles_) putItem(engine, item);
  ui_.collect(engine, viewSize, particles);
  for (const desktop::OverlayItem& item : ui_.items()) putItem(engine, item);
  ads_.collect(engine, viewSize);
  for (const desktop::OverlayItem& item : ads_.items()) putItem(engine, item);
  // Each append is exactly kStride floats, so the division leaves no remainder: 48 floats are 3
  // commands.
  drawCommands(commands_.data(), static_cast<int>(commands_.size() / kStride), kStride);
  // Runs after the drawing, when the texts just used carry the current frame and cannot be
  // dropped.
  forgetOldTexts();
}

}  // namespace salon::web
