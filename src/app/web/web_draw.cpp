#include "app/web/web_draw.h"

#include <emscripten.h>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace salon::web {

namespace {

EM_JS(void, definePicture, (int id, const char* path, const char* emoji), {
  Module.salonDraw.definePicture(id, UTF8ToString(path), UTF8ToString(emoji));
});
EM_JS(void, drawCommands, (const float* commands, int count, int stride), {
  Module.salonDraw.draw(HEAPF32.subarray(commands >> 2, (commands >> 2) + count * stride), stride);
});

constexpr const char* kEmoji = "emoji:";

}  // namespace

int WebDrawer::pictureId(engine::Engine& engine, const std::string& sprite) {
  if (sprite.empty()) return -1;
  const auto [it, added] = pictures_.try_emplace(sprite, static_cast<int>(pictures_.size()));
  if (added) {
    const bool emoji = sprite.rfind(kEmoji, 0) == 0;
    const std::string path = emoji ? std::string() : engine.assets().spritePath(sprite);
    definePicture(it->second, path.c_str(), emoji ? sprite.c_str() + std::char_traits<char>::length(kEmoji) : "");
  }
  return it->second;
}

void WebDrawer::put(Op op, int picture, const std::array<glm::vec2, 4>& q, const desktop::ViewRect& view, float r,
                    float g, float b, float a) {
  // Corners bottom-left, bottom-right, top-right, top-left: the unit square's top left is
  // q[3], its u axis runs to q[2] and its v axis to q[0].
  const glm::vec2 u = q[2] - q[3], v = q[0] - q[3];
  const glm::vec2 px = desktop::quadPixelSize(q);
  const float c[kStride] = {static_cast<float>(op),
                            static_cast<float>(picture),
                            static_cast<float>(desktop::sizeBucket(px.x)),
                            static_cast<float>(desktop::sizeBucket(px.y)),
                            u.x, u.y, v.x, v.y,
                            q[3].x + view.x, q[3].y + view.y,
                            r, g, b, a, 0, 0};
  commands_.insert(commands_.end(), c, c + kStride);
}

void WebDrawer::draw(engine::Engine& engine, const desktop::ViewRect& view) {
  commands_.clear();
  const engine::Camera* camera = engine.mainCamera();
  const desktop::Projection proj = desktop::cameraProjection(camera, {view.w, view.h});
  const engine::Color bg = desktop::backgroundOf(camera);
  const float head[kStride] = {View, static_cast<float>(view.x), static_cast<float>(view.y),
                               static_cast<float>(view.w), static_cast<float>(view.h), bg.r, bg.g, bg.b};
  commands_.insert(commands_.end(), head, head + kStride);
  order_.collect(engine);
  std::array<glm::vec2, 4> quad;
  auto putSprite = [&](const engine::SpriteRenderer& s) {
    if (!desktop::placeOnView(s.transform().worldMatrix(), s.size, proj, quad)) return;
    const int id = pictureId(engine, s.sprite.name);
    if (id >= 0) put(Sprite, id, quad, view, s.color.r, s.color.g, s.color.b, s.color.a);
  };
  for (const desktop::DrawOrder::Group& group : order_.groups()) {
    if (!group.mask) {
      putSprite(*order_.spritesOf(group).front());
      continue;
    }
    // The mask's own picture, or its whole box without one; inside: 1, outside: 0.
    const engine::SpriteMask& mask = *group.mask;
    const std::array<glm::vec2, 4> maskQuad = desktop::projectQuad(mask.transform().worldMatrix(), mask.size, proj);
    put(MaskBegin, pictureId(engine, mask.sprite.name), maskQuad, view, group.inside ? 1.f : 0.f, 0, 0, 0);
    for (const engine::SpriteRenderer* s : order_.spritesOf(group)) putSprite(*s);
    const float end[kStride] = {MaskEnd};
    commands_.insert(commands_.end(), end, end + kStride);
  }
  drawCommands(commands_.data(), static_cast<int>(commands_.size() / kStride), kStride);
}

}  // namespace salon::web
