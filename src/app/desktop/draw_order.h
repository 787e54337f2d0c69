#pragma once
// What the world shows in a frame and in which order, for any front end (the desktop's
// SDL drawer, the browser page): no pictures and no drawing here, no SDL.
//   - sprites: enabled, on active objects, with a picture and some alpha, by `order`,
//     then hierarchy order;
//   - a sprite inside or outside an active mask comes in a group with the sprites next to
//     it in that order that share the mask and the side; inside a mask that is missing or
//     off shows nothing, outside of one shows as if unmasked;
//   - world particles (not under a UI canvas) come after every sprite.
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "app/desktop/geometry.h"
#include "platform/values.h"

namespace engine {
class Camera;
class Engine;
class ParticleSystem;
class SpriteMask;
class SpriteRenderer;
}  // namespace engine

namespace salon::desktop {

// The camera's view as a projection onto `viewSize` pixels (a default view without one).
Projection cameraProjection(const engine::Camera* camera, glm::vec2 viewSize);
// The colour under everything: the camera's, or the default camera's without one.
engine::Color backgroundOf(const engine::Camera* camera);

// Where a `size` box through `world` lands on the view; false when it is edge-on,
// vanishing (under a quarter pixel) or wholly off the view.
bool placeOnView(const glm::mat4& world, glm::vec2 size, const Projection& proj, std::array<glm::vec2, 4>& quad);

class DrawOrder {
 public:
  struct Group {
    engine::SpriteMask* mask = nullptr;  // null: one sprite, as it is
    bool inside = false;
    size_t begin = 0, end = 0;           // sprites()[begin, end)
  };

  // Walks the world as it is now.
  void collect(engine::Engine& engine);

  const std::vector<Group>& groups() const { return groups_; }
  std::span<engine::SpriteRenderer* const> spritesOf(const Group& g) const {
    return std::span(sprites_).subspan(g.begin, g.end - g.begin);
  }
  const std::vector<engine::ParticleSystem*>& worldParticles() const { return particles_; }

 private:
  std::vector<engine::SpriteRenderer*> candidates_;  // every drawable sprite, sorted
  std::vector<engine::SpriteRenderer*> sprites_;     // those shown, group after group
  std::vector<Group> groups_;
  std::vector<engine::ParticleSystem*> particles_;
};

}  // namespace salon::desktop
