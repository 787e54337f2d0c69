#pragma once
// The world: camera background, sprites in (order, hierarchy) order with their full
// transforms, sprite masks, and world particles on top.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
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
    int maskedRebuilds = 0;  // groups whose masked picture had to be made again this frame
  };
  const Stats& stats() const { return stats_; }

 private:
  struct Item {
    engine::SpriteRenderer* sprite;
    int order;
    uint32_t seq;
  };
  // A masked group's picture, kept while the group does not change (see drawMasked).
  struct MaskedPicture {
    std::string signature;
    SDL_Texture* keep = nullptr;  // what stays of the view below: 1 - coverage
    SDL_Texture* add = nullptr;   // what is added: colour times coverage
    int w = 0, h = 0;
    uint64_t lastUsed = 0;
  };
  using GroupKey = std::tuple<const void*, bool, const void*>;  // mask, inside, first sprite

  void drawSprite(const engine::SpriteRenderer& s, const Projection& proj);
  void drawMasked(const std::vector<Item>& group, const engine::SpriteMask& mask, bool inside, const Projection& proj,
                  const ViewRect& view);
  bool ensureTargets(int w, int h);
  bool ensurePicture(MaskedPicture& p, int w, int h);
  void backToWindow(const ViewRect& view);

  Painter& painter_;
  SpriteCache& cache_;
  const ParticleLayer& particles_;
  std::vector<Item> items_;
  std::vector<engine::ParticleSystem*> worldParticles_;
  SDL_Texture* targets_[2] = {};  // scratch: mask coverage and its complement
  int targetW_ = 0, targetH_ = 0;
  std::map<GroupKey, MaskedPicture> masked_;
  uint64_t frame_ = 0;
  bool targetsFailed_ = false;
  Stats stats_;
};

}  // namespace salon::desktop
