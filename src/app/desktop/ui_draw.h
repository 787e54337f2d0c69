#pragma once
// The desktop's painting of what shows over the world (overlay.h): the UI canvases and
// the test ads, with the painter, the sprite cache and the text cache.
#include <span>

#include "app/desktop/geometry.h"
#include "app/desktop/overlay.h"

namespace engine {
class Engine;
}

namespace salon::desktop {

class Painter;
class SpriteCache;
class TextCache;
class ParticleLayer;

// Paints overlay items, back to front.
void paintOverlay(Painter& painter, SpriteCache& cache, TextCache& texts, std::span<const OverlayItem> items);

class UiDrawer {
 public:
  UiDrawer(Painter& painter, SpriteCache& cache, TextCache& texts, const ParticleLayer& particles)
      : painter_(painter), cache_(cache), texts_(texts), particles_(particles) {}

  void draw(engine::Engine& engine, glm::vec2 viewSize);
  int elements() const { return list_.elements(); }

 private:
  Painter& painter_;
  SpriteCache& cache_;
  TextCache& texts_;
  const ParticleLayer& particles_;
  UiList list_;
};

}  // namespace salon::desktop
