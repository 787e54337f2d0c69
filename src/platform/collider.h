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

// Where an object's local axes and origin land in world x and y (the plane z = 0 seen
// along z): enough to place its boxes, and cheaper than whole matrices.
struct PlaneFrame {
  glm::vec2 x{1, 0}, y{0, 1}, z{0, 0}, origin{0, 0};
  static PlaneFrame of(const glm::mat4& world);
  // The frame of an object placed by `local` under this one.
  PlaneFrame child(const Transform& local) const;
};
// The frame of an object's own transform (its parents' matrices included).
PlaneFrame planeFrameOf(const Object& o);

// Corners of a box under a world matrix or frame (the box may come out as a parallelogram).
Corners boxCorners(const glm::mat4& world, glm::vec2 center, glm::vec2 size);
Corners boxCorners(const PlaneFrame& frame, glm::vec2 center, glm::vec2 size);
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
