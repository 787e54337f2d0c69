/*
 * Paints overlay items in list order, choosing by kind between the sprite cache's regions and the
 * text cache's textures. UiDrawer::draw collects the list from the engine, paints it and flushes
 * the painter. ParticleLayer::draw shares the shape painting but does not flush, so its caller has
 * to see to that.
 */
#include "app/desktop/ui_draw.h"

#include "app/desktop/painter.h"
#include "app/desktop/particles.h"
#include "app/desktop/sprite_cache.h"
#include "app/desktop/text.h"

namespace salon::desktop {

namespace {

Tint tintOf(const engine::Color& c) { return {c.r, c.g, c.b, c.a}; }

// A picture (or the white box) over the item's quad, whole or in part.
void paintRegion(Painter& painter, const Region& tex, const OverlayItem& item) {
  const Tint tint = tintOf(item.color);
  if (item.amount >= 1) {
    painter.quad(tex, item.quad, tint);
    return;
  }
  // Each corner of the filled area is mapped twice, onto the item's quad and into the region's
  // texels, so a partial fill cuts the picture off instead of squeezing it.
  const std::vector<glm::vec2> uv = fillPolygon(item.fill, item.amount);
  // Fewer than three corners enclose no area.
  if (uv.size() < 3) return;
  std::vector<glm::vec2> points, texels;
  points.reserve(uv.size());
  texels.reserve(uv.size());
  for (const glm::vec2& t : uv) {
    points.push_back(onQuad(item.quad, t));
    texels.push_back(tex.map(t));
  }
  painter.fan(tex.texture, points, texels, tint);
}

void paintShape(Painter& painter, SpriteCache& cache, const OverlayItem& item) {
  if (const Region tex = cache.shape(item.shape)) painter.quad(tex, item.quad, tintOf(item.color));
}

}  // namespace

void paintOverlay(Painter& painter, SpriteCache& cache, TextCache& texts, std::span<const OverlayItem> items) {
  for (const OverlayItem& item : items) {
    switch (item.kind) {
      case OverlayItem::Kind::box: paintRegion(painter, cache.white(), item); break;
      case OverlayItem::Kind::picture:
        // The size asked for follows the quad's size in pixels. Without a region, the item's
        // boxIfMissing colour, if set, fills the whole quad, whatever the fill amount.
        if (const Region tex = cache.get(item.name, quadPixelSize(item.quad)))
          paintRegion(painter, tex, item);
        else if (item.boxIfMissing)
          painter.quad(cache.white(), item.quad, tintOf(*item.boxIfMissing));
        break;
      case OverlayItem::Kind::shape: paintShape(painter, cache, item); break;
      case OverlayItem::Kind::text: {
        const TextCache::Result r = texts.get(item.name, item.style);
        if (!r.texture || r.h <= 0) break;
        // The text's colour is already in the texture, so the tint is white and carries only the
        // item's alpha: a fade reuses one texture. The quad follows r.h, which may exceed the box.
        painter.quad(r.texture, textQuad(item.quad, r.h, item.style.boxH), Tint{1, 1, 1, item.color.a});
        break;
      }
    }
  }
}

void UiDrawer::draw(engine::Engine& engine, glm::vec2 viewSize) {
  list_.collect(engine, viewSize, particles_);
  paintOverlay(painter_, cache_, texts_, list_.items());
  painter_.flush();
}

// The world's particles (the scene drawer paints them after the sprites).
void ParticleLayer::draw(Painter& painter, SpriteCache& cache, const Projection& proj,
                         const engine::ParticleSystem& ps) const {
  // drawn_ outlives the call, so the last frame's particles have to go before new ones are added.
  drawn_.clear();
  addItems(proj, ps, drawn_);
  for (const OverlayItem& item : drawn_) paintShape(painter, cache, item);
}

}  // namespace salon::desktop
