/*
 * Works out what a frame draws and in what order, and where a sized thing lands on the view.
 * DrawOrder::collect turns the world's visible sprites into a sorted list cut into groups that
 * share a mask, and lists the particle systems apart. The free functions turn a camera into a
 * projection and a background, and test a quad against that projection.
 */
#include "app/desktop/draw_order.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace salon::desktop {

namespace {

bool underCanvas(const engine::Object& o) {
  for (const engine::Object* p = &o; p; p = p->parent())
    if (p->get<engine::Canvas>()) return true;
  return false;
}

}  // namespace

Projection cameraProjection(const engine::Camera* camera, glm::vec2 viewSize) {
  Projection p;
  p.size = viewSize;
  // An unusable camera leaves centre and half at Projection's defaults.
  if (camera && camera->halfHeight > 0 && camera->aspect > 0) {
    const glm::vec3 eye = camera->transform().position();
    p.centre = {eye.x, eye.y};
    p.half = {camera->halfWidth(), camera->halfHeight};
  }
  return p;
}

engine::Color backgroundOf(const engine::Camera* camera) {
  return camera ? camera->background : engine::Color{0.98f, 0.9f, 0.95f, 1};
}

bool placeOnView(const glm::mat4& world, glm::vec2 size, const Projection& proj, std::array<glm::vec2, 4>& quad) {
  quad = projectQuad(world, size, proj);
  const glm::vec2 px = quadPixelSize(quad);
  // Negated comparisons, so that a NaN size is refused too.
  if (!(px.x >= 0.25f) || !(px.y >= 0.25f)) return false;
  const glm::vec4 b = quadBounds(quad);
  return !(b.z < 0 || b.w < 0 || b.x > proj.size.x || b.y > proj.size.y);
}

void DrawOrder::collect(engine::Engine& engine) {
  candidates_.clear();
  sprites_.clear();
  groups_.clear();
  particles_.clear();
  for (engine::SpriteRenderer* s : engine.world().componentsOf<engine::SpriteRenderer>())
    if (s->enabled() && !s->sprite.empty() && s->color.a > 0 && s->object().activeInHierarchy())
      candidates_.push_back(s);
  // Stable: hierarchy order within an order.
  std::stable_sort(candidates_.begin(), candidates_.end(),
                   [](const engine::SpriteRenderer* a, const engine::SpriteRenderer* b) { return a->order < b->order; });
  const std::vector<engine::SpriteRenderer*>& all = candidates_;
  for (size_t i = 0; i < all.size();) {
    engine::SpriteRenderer& s = *all[i];
    engine::SpriteMask* mask = s.mask.get();
    const bool masked = s.maskInteraction != engine::MaskInteraction::none && mask && mask->isActiveAndEnabled();
    if (!masked) {
      ++i;
      // An outsideMask sprite without an active mask is drawn whole, as a group of one.
      if (s.maskInteraction == engine::MaskInteraction::insideMask) continue;  // inside nothing: hidden
      groups_.push_back({nullptr, false, sprites_.size(), sprites_.size() + 1});
      sprites_.push_back(&s);
      continue;
    }
    Group g{mask, s.maskInteraction == engine::MaskInteraction::insideMask, sprites_.size(), 0};
    // Only neighbours in draw order join: plain A, then B and C inside one mask, then D outside it
    // give ranges 0-1, 1-3 and 3-4, end excluded. The first pass matches s itself, so i always
    // advances.
    while (i < all.size() && all[i]->maskInteraction == s.maskInteraction && all[i]->mask.get() == mask)
      sprites_.push_back(all[i++]);
    g.end = sprites_.size();
    groups_.push_back(g);
  }
  for (engine::ParticleSystem* ps : engine.world().componentsOf<engine::ParticleSystem>())
    if (ps->enabled() && ps->object().activeInHierarchy() && !underCanvas(ps->object())) particles_.push_back(ps);
}

}  // namespace salon::desktop
