#pragma once
// Box colliders (overlap reports, pointer hits) and the sprite toolkit's button.
#include <array>

#include <glm/glm.hpp>

#include "platform/component.h"

namespace engine {

using Corners = std::array<glm::vec2, 4>;

// A box of `size` around `center`, both in the object's local space (x and y).
class BoxCollider : public Component {
 public:
  glm::vec2 center{0, 0};
  glm::vec2 size{1, 1};
  bool isTrigger = false;

  // The four corners in world space (x, y), counter-clockwise (clockwise under a mirroring scale).
  std::array<glm::vec2, 4> worldCorners() const;
  bool containsWorldPoint(glm::vec2 p) const;
  // Joins the overlap step once its object is first active.
  void onCreate() override;
  void describe(Describer& d) override;
};

// Corners of a box under a world matrix (the box may come out as a parallelogram).
Corners boxCorners(const glm::mat4& world, glm::vec2 center, glm::vec2 size);
// Separating axis test of two such parallelograms in x and y; touching is not overlapping.
bool cornersOverlap(const Corners& a, const Corners& b);
// Inside or on the edge of the parallelogram; false for a degenerate one.
bool cornersContain(const Corners& c, glm::vec2 p);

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

 private:
  void fire(const Binding& binding, const char* what);
};

}  // namespace engine
