#include "app/desktop/ui_draw.h"

#include <algorithm>
#include <cmath>

#include "app/desktop/painter.h"
#include "app/desktop/particles.h"
#include "app/desktop/sprite_cache.h"
#include "app/desktop/text.h"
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

// Panels waiting below the view cost neither pictures nor drawing until they come in.
bool outside(const std::array<glm::vec2, 4>& quad, const Projection& proj) {
  const glm::vec4 b = quadBounds(quad);
  return b.z < 0 || b.w < 0 || b.x > proj.size.x || b.y > proj.size.y;
}

}  // namespace

void UiDrawer::draw(engine::Engine& engine, glm::vec2 viewSize) {
  elements_ = 0;
  canvases_.clear();
  for (engine::Canvas* c : engine.world().componentsOf<engine::Canvas>())
    if (c->enabled() && c->object().activeInHierarchy()) canvases_.push_back(c);
  std::stable_sort(canvases_.begin(), canvases_.end(),
                   [](const engine::Canvas* a, const engine::Canvas* b) { return a->order < b->order; });
  const Projection proj = Projection::canvas(viewSize);
  for (engine::Canvas* c : canvases_) drawTree(c->object(), proj, true);
  painter_.flush();
}

void UiDrawer::drawTree(engine::Object& o, const Projection& proj, bool root) {
  if (!o.activeSelf()) return;
  if (!root && o.get<engine::Canvas>()) return;  // a canvas of its own, drawn in its turn
  for (auto& comp : o.components()) {
    if (!comp->alive() || !comp->enabled()) continue;
    if (auto* img = dynamic_cast<engine::Image*>(comp.get()))
      drawImage(*img, proj);
    else if (auto* text = dynamic_cast<engine::Text*>(comp.get()))
      drawText(*text, proj);
    else if (auto* ps = dynamic_cast<engine::ParticleSystem*>(comp.get()))
      particles_.draw(painter_, cache_, proj, *ps);
  }
  for (auto& child : o.children()) drawTree(*child, proj, false);
}

void UiDrawer::drawImage(const engine::Image& img, const Projection& proj) {
  engine::Color c = img.color;
  if (auto* button = img.object().get<engine::Button>(); button && !button->interactable) {
    c.r *= kDimmedRgb;
    c.g *= kDimmedRgb;
    c.b *= kDimmedRgb;
    c.a *= kDimmedAlpha;
  }
  if (!(c.a > 0)) return;
  const glm::mat4 m = img.transform().worldMatrix();
  const auto quad = projectQuad(m, img.size, proj);
  const glm::vec2 px = quadPixelSize(quad);
  if (!(px.x >= 0.25f) || !(px.y >= 0.25f) || outside(quad, proj)) return;
  const Region tex = img.sprite.empty() ? cache_.white() : cache_.get(img.sprite.name, px);
  if (!tex) return;
  const Tint tint{c.r, c.g, c.b, c.a};
  ++elements_;
  const float amount = img.fillAmount();
  if (amount >= 1) {
    painter_.quad(tex, quad, tint);
    return;
  }
  const std::vector<glm::vec2> uv = fillPolygon(fillOf(img.fillMethod), amount);
  if (uv.size() < 3) return;
  std::vector<glm::vec2> points, texels;
  points.reserve(uv.size());
  texels.reserve(uv.size());
  for (const glm::vec2& t : uv) {
    const glm::vec4 w = m * glm::vec4((t.x - 0.5f) * img.size.x, (0.5f - t.y) * img.size.y, 0, 1);
    points.push_back(proj.toView({w.x, w.y}));
    texels.push_back(tex.map(t));
  }
  painter_.fan(tex.texture, points, texels, tint);
}

void UiDrawer::drawText(const engine::Text& text, const Projection& proj) {
  if (text.text.empty() || !(text.color.a > 0) || !(text.fontSize > 0)) return;
  const glm::mat4 m = text.transform().worldMatrix();
  const auto quad = projectQuad(m, text.size, proj);
  if (outside(quad, proj)) return;
  const glm::vec2 box = quadPixelSize(quad);
  if (!(box.x >= 1) || !(box.y >= 1) || box.x > 8192 || box.y > 8192) return;
  // The font follows the box's vertical scale.
  const float unitY = text.size.y > 0 ? box.y / (text.size.y * proj.pixelsPerUnit()) : 1;
  TextStyle style;
  style.pixelSize = text.fontSize * proj.pixelsPerUnit() * unitY;
  if (!(style.pixelSize >= 1) || style.pixelSize > 2048) return;
  style.boxW = static_cast<int>(std::lround(box.x));
  style.boxH = static_cast<int>(std::lround(box.y));
  style.align = alignOf(text.align);
  const SDL_Color rgb = Tint{text.color.r, text.color.g, text.color.b, 1}.sdl();
  style.r = rgb.r;
  style.g = rgb.g;
  style.b = rgb.b;
  TextCache::Result r = texts_.get(text.text, style);
  if (!r.texture || r.h <= 0 || style.boxH <= 0) return;
  // Text taller than its box spills over both edges evenly.
  const glm::vec2 size{text.size.x, text.size.y * static_cast<float>(r.h) / style.boxH};
  painter_.quad(r.texture, projectQuad(m, size, proj), Tint{1, 1, 1, text.color.a});
  ++elements_;
}

}  // namespace salon::desktop
