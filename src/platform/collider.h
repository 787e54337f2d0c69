#pragma once
// Box colliders (overlap reports, pointer hits) and the sprite toolkit's button.
#include <array>
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/component.h"

namespace engine {

using Corners = std::array<glm::vec2, 4>;
class BoxCollider;
class SiblingFrames;

// A collider's own settings: each reads as the plain value (a vector is a glm::vec2) and
// an assignment of a whole value tells the overlap step, which keeps every box from one
// step to the next and looks again only at the ones something was done to. Writing one
// coordinate alone (size.x = 2) goes unseen: assign the vector.
class ColliderVector : public glm::vec2 {
 public:
  ColliderVector(BoxCollider& owner, glm::vec2 value) : glm::vec2(value), owner_(owner) {}
  ColliderVector(const ColliderVector&) = delete;
  ColliderVector& operator=(const ColliderVector& other) { return *this = glm::vec2(other); }
  ColliderVector& operator=(const glm::vec2& value);

 private:
  BoxCollider& owner_;
};

class ColliderFlag {
 public:
  ColliderFlag(BoxCollider& owner, bool value) : owner_(owner), value_(value) {}
  ColliderFlag(const ColliderFlag&) = delete;
  ColliderFlag& operator=(const ColliderFlag& other) { return *this = other.value_; }
  ColliderFlag& operator=(bool value);
  operator bool() const { return value_; }

 private:
  friend class BoxCollider;
  BoxCollider& owner_;
  bool value_;
};

// A box of `size` around `center`, both in the object's local space (x and y).
class BoxCollider final : public Component {
 public:
  BoxCollider() = default;
  BoxCollider(const BoxCollider& other);

  ColliderVector center{*this, {0, 0}};
  ColliderVector size{*this, {1, 1}};
  ColliderFlag isTrigger{*this, false};

  // The four corners in world space (x, y), counter-clockwise (clockwise under a mirroring scale).
  std::array<glm::vec2, 4> worldCorners() const;
  bool containsWorldPoint(glm::vec2 p) const;
  // The same, over a run of colliders that shares its parents' frames (SiblingFrames).
  std::array<glm::vec2, 4> worldCorners(SiblingFrames& frames) const;
  bool containsWorldPoint(glm::vec2 p, SiblingFrames& frames) const;
  // Joins the overlap step once its object is first active, and leaves it when destroyed.
  void onCreate() override;
  void onDestroy() override;
  void describe(Describer& d) override;

 protected:
  void onEnabledChanged() override { settingsChanged(); }

 private:
  friend class Physics;
  friend class ColliderVector;
  friend class ColliderFlag;
  static constexpr uint32_t kNoSlot = ~0u;
  // The overlap step looks at this collider again at its next step.
  void settingsChanged();
  uint32_t physicsSlot_ = kNoSlot;  // its place in the overlap step, once it has joined
};

inline ColliderVector& ColliderVector::operator=(const glm::vec2& value) {
  glm::vec2::operator=(value);
  owner_.settingsChanged();
  return *this;
}

inline ColliderFlag& ColliderFlag::operator=(bool value) {
  value_ = value;
  owner_.settingsChanged();
  return *this;
}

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
// planeFrameOf over a run of objects that keeps the last parent's frame, so siblings (a
// nail's paint dots) work it out once. The same arithmetic, so the same frames to the bit.
// Only while nothing moves.
class SiblingFrames {
 public:
  PlaneFrame of(const Object& o);

 private:
  const Object* lastParent_ = nullptr;
  PlaneFrame parentFrame_;
};

// Corners of a box under a world matrix or frame (the box may come out as a parallelogram).
Corners boxCorners(const glm::mat4& world, glm::vec2 center, glm::vec2 size);
Corners boxCorners(const PlaneFrame& frame, glm::vec2 center, glm::vec2 size);
// Separating axis test of two such parallelograms in x and y; touching is not overlapping.
bool cornersOverlap(const Corners& a, const Corners& b);

// A parallelogram with its extent along the normals of its own two edges (from corner 0
// to 1 and to 3), worked out once: a test against another then projects only the other's
// corners on these axes. The answer is cornersOverlap's, to the bit.
struct ProjectedCorners {
  struct Span {
    float lo, hi;
  };
  Corners corners;
  Span own[2];  // own[0].lo is not a number where an edge has no length
};
ProjectedCorners projected(const Corners& c);
bool projectedOverlap(const ProjectedCorners& a, const ProjectedCorners& b);
// Inside or on the edge of the parallelogram; false for a degenerate one.
bool cornersContain(const Corners& c, glm::vec2 p);

// The sprite toolkit's button: when enabled, a press on the object's collider calls
// the bound operations.
class SpriteButton final : public Component {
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
