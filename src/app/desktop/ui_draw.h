#pragma once
// The UI canvases on top of the world: images (with their fill), buttons dimmed when
// not interactable, texts, and particle systems that sit under a canvas.
#include <vector>

#include "app/desktop/geometry.h"

namespace engine {
class Engine;
class Object;
class Canvas;
class Image;
class Text;
}  // namespace engine

namespace salon::desktop {

class Painter;
class SpriteCache;
class TextCache;
class ParticleLayer;

// Colour factor of a button's picture while it is not interactable.
constexpr float kDimmedRgb = 0.72f;
constexpr float kDimmedAlpha = 0.55f;

class UiDrawer {
 public:
  UiDrawer(Painter& painter, SpriteCache& cache, TextCache& texts, const ParticleLayer& particles)
      : painter_(painter), cache_(cache), texts_(texts), particles_(particles) {}

  void draw(engine::Engine& engine, glm::vec2 viewSize);
  int elements() const { return elements_; }

 private:
  void drawTree(engine::Object& o, const Projection& proj, bool root);
  void drawImage(const engine::Image& img, const Projection& proj);
  void drawText(const engine::Text& text, const Projection& proj);

  Painter& painter_;
  SpriteCache& cache_;
  TextCache& texts_;
  const ParticleLayer& particles_;
  std::vector<engine::Canvas*> canvases_;
  int elements_ = 0;
};

}  // namespace salon::desktop
