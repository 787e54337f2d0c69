#pragma once
// The world: camera background, sprites in (order, hierarchy) order with their full
// transforms, sprite masks, and world particles on top.
#include <cstdint>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "app/desktop/geometry.h"

namespace engine {
class Engine;
class Camera;
class SpriteRenderer;
class SpriteMask;
class ParticleSystem;
}  // namespace engine

namespace salon::desktop {

class Painter;
class SpriteCache;
class ParticleLayer;

// The camera's view as a projection onto `viewSize` pixels (a default view without one).
Projection cameraProjection(const engine::Camera* camera, glm::vec2 viewSize);

class SceneDrawer {
 public:
  SceneDrawer(Painter& painter, SpriteCache& cache, const ParticleLayer& particles)
      : painter_(painter), cache_(cache), particles_(particles) {}
  ~SceneDrawer();
  SceneDrawer(const SceneDrawer&) = delete;

  // Draws into the current viewport (view pixels from 0,0); `view` is where that
  // viewport sits in the window, needed to come back to it after masking.
  void draw(engine::Engine& engine, const ViewRect& view);

  struct Stats {
    int sprites = 0;
    int maskedGroups = 0;
  };
  const Stats& stats() const { return stats_; }

 private:
  struct Item {
    engine::SpriteRenderer* sprite;
    int order;
    uint32_t seq;
  };
  void drawSprite(const engine::SpriteRenderer& s, const Projection& proj, bool black);
  void drawMasked(const std::vector<Item>& group, const engine::SpriteMask& mask, bool inside, const Projection& proj,
                  const ViewRect& view);
  bool ensureTargets(int w, int h);
  void backToWindow(const ViewRect& view);

  Painter& painter_;
  SpriteCache& cache_;
  const ParticleLayer& particles_;
  std::vector<Item> items_;
  std::vector<engine::ParticleSystem*> worldParticles_;
  SDL_Texture* targets_[4] = {};  // mask coverage, its complement, sprites' transparency, sprites' colour
  int targetW_ = 0, targetH_ = 0;
  bool targetsFailed_ = false;
  Stats stats_;
};

}  // namespace salon::desktop
