#pragma once
// Box colliders (overlap reports, pointer hits) and the sprite toolkit's button.
#include <glm/glm.hpp>

#include "platform/component.h"

namespace engine {

// A box of `size` around `center`, both in the object's local space (x and y).
class BoxCollider : public Component {
 public:
  glm::vec2 center{0, 0};
  glm::vec2 size{1, 1};
  bool isTrigger = false;

  // The four corners in world space (x, y), counter-clockwise.
  std::array<glm::vec2, 4> worldCorners() const;
  bool containsWorldPoint(glm::vec2 p) const;
  void describe(Describer& d) override;
};

// The sprite toolkit's button: when enabled, a press on the object's collider calls
// the bound operations.
class SpriteButton : public Component {
 public:
  Binding onPress;
  Binding onRelease;
  Binding onClick;   // released over the same object

  void onPointerPress() override;
  void onPointerRelease() override;
  void describe(Describer& d) override;
};

}  // namespace engine
