#include "platform/collider.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/pointer.h"
#include "platform/reflect.h"
#include "platform/registry.h"

namespace engine {

SALON_COMPONENT(BoxCollider);
SALON_COMPONENT(SpriteButton);

namespace {

float cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

using Span = ProjectedCorners::Span;

Span spanOn(glm::vec2 axis, const Corners& c) {
  Span s{glm::dot(axis, c[0]), glm::dot(axis, c[0])};
  for (int i = 1; i < 4; ++i) {
    const float p = glm::dot(axis, c[i]);
    s.lo = std::min(s.lo, p);
    s.hi = std::max(s.hi, p);
  }
  return s;
}

// The projections of two parallelograms on `axis` overlap with positive length.
bool overlapOn(glm::vec2 axis, const Corners& a, const Corners& b) {
  const Span sa = spanOn(axis, a), sb = spanOn(axis, b);
  return sa.lo < sb.hi && sb.lo < sa.hi;
}

// The normal of the edge from corner 0 to corner `e` (1 or 3).
glm::vec2 edgeNormal(const Corners& c, int e) {
  const glm::vec2 edge = c[e] - c[0];
  return {-edge.y, edge.x};
}

}  // namespace

PlaneFrame PlaneFrame::of(const glm::mat4& m) {
  return {{m[0].x, m[0].y}, {m[1].x, m[1].y}, {m[2].x, m[2].y}, {m[3].x, m[3].y}};
}

PlaneFrame PlaneFrame::child(const Transform& local) const {
  const glm::vec3 p = local.localPosition();
  const glm::vec3 s = local.localScale();
  const glm::quat q = local.localRotation();
  glm::vec3 c0(s.x, 0, 0), c1(0, s.y, 0);
  if (q.x != 0 || q.y != 0 || q.z != 0) {
    // The first two columns of the rotation matrix, scaled.
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    c0 = glm::vec3(1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)) * s.x;
    c1 = glm::vec3(2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)) * s.y;
  }
  PlaneFrame f;
  f.x = x * c0.x + y * c0.y + z * c0.z;
  f.y = x * c1.x + y * c1.y + z * c1.z;
  if (q.x != 0 || q.y != 0) {
    // Tilted out of the plane: the local z axis shows in x and y too.
    const float xx = q.x * q.x, yy = q.y * q.y;
    const float xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y;
    const glm::vec3 c2 = glm::vec3(2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)) * s.z;
    f.z = x * c2.x + y * c2.y + z * c2.z;
  } else {
    f.z = z * s.z;
  }
  f.origin = origin + x * p.x + y * p.y + z * p.z;
  return f;
}

PlaneFrame planeFrameOf(const Object& o) { return SiblingFrames().of(o); }

PlaneFrame SiblingFrames::of(const Object& o) {
  const Object* parent = o.parent();
  if (!parent) return PlaneFrame{}.child(o.transform());
  if (parent != lastParent_) {
    parentFrame_ = PlaneFrame::of(parent->transform().worldMatrix());
    lastParent_ = parent;
  }
  return parentFrame_.child(o.transform());
}

Corners boxCorners(const PlaneFrame& f, glm::vec2 center, glm::vec2 size) {
  const glm::vec2 hx = f.x * (size.x * 0.5f);
  const glm::vec2 hy = f.y * (size.y * 0.5f);
  const glm::vec2 o = f.origin + f.x * center.x + f.y * center.y;
  return {o - hx - hy, o + hx - hy, o + hx + hy, o - hx + hy};
}

Corners boxCorners(const glm::mat4& m, glm::vec2 center, glm::vec2 size) {
  return boxCorners(PlaneFrame::of(m), center, size);
}

bool cornersOverlap(const Corners& a, const Corners& b) {
  // A parallelogram has two edge directions; their normals are the candidate axes.
  // A degenerate edge (zero length) gives no axis; the other axes still separate.
  bool anyAxis = false;
  for (const Corners* c : {&a, &b})
    for (int e : {1, 3}) {
      const glm::vec2 edge = (*c)[e] - (*c)[0];
      if (edge.x == 0 && edge.y == 0) continue;
      anyAxis = true;
      if (!overlapOn({-edge.y, edge.x}, a, b)) return false;
    }
  return anyAxis;  // two points never overlap
}

ProjectedCorners projected(const Corners& c) {
  ProjectedCorners p{c, {}};
  bool everyAxis = true;
  for (int k = 0; k < 2; ++k) {
    const glm::vec2 axis = edgeNormal(c, k == 0 ? 1 : 3);
    p.own[k] = spanOn(axis, c);
    everyAxis = everyAxis && !(axis.x == 0 && axis.y == 0);
  }
  if (!everyAxis) p.own[0].lo = NAN;
  return p;
}

bool projectedOverlap(const ProjectedCorners& a, const ProjectedCorners& b) {
  // With every axis there, this is the plain test with half its projections read from
  // memory (the same arithmetic, so the same answer); an edge without length gives no
  // axis, and takes the plain test.
  if (std::isnan(a.own[0].lo) || std::isnan(b.own[0].lo)) return cornersOverlap(a.corners, b.corners);
  for (int k = 0; k < 2; ++k) {
    const Span sb = spanOn(edgeNormal(a.corners, k == 0 ? 1 : 3), b.corners);
    if (!(a.own[k].lo < sb.hi && sb.lo < a.own[k].hi)) return false;
  }
  for (int k = 0; k < 2; ++k) {
    const Span sa = spanOn(edgeNormal(b.corners, k == 0 ? 1 : 3), a.corners);
    if (!(sa.lo < b.own[k].hi && b.own[k].lo < sa.hi)) return false;
  }
  return true;
}

bool cornersContain(const Corners& c, glm::vec2 p) {
  const glm::vec2 u = c[1] - c[0];
  const glm::vec2 v = c[3] - c[0];
  const float det = cross(u, v);
  if (!(std::abs(det) > 1e-12f)) return false;
  const glm::vec2 d = p - c[0];
  const float s = cross(d, v) / det;
  const float t = cross(u, d) / det;
  return s >= 0 && s <= 1 && t >= 0 && t <= 1;
}

BoxCollider::BoxCollider(const BoxCollider& other)
    : Component(other), center(*this, other.center), size(*this, other.size), isTrigger(*this, other.isTrigger) {}

std::array<glm::vec2, 4> BoxCollider::worldCorners() const {
  SiblingFrames frames;
  return worldCorners(frames);
}

bool BoxCollider::containsWorldPoint(glm::vec2 p) const { return cornersContain(worldCorners(), p); }

std::array<glm::vec2, 4> BoxCollider::worldCorners(SiblingFrames& frames) const {
  return boxCorners(frames.of(object()), center, size);
}

bool BoxCollider::containsWorldPoint(glm::vec2 p, SiblingFrames& frames) const {
  return cornersContain(worldCorners(frames), p);
}

void BoxCollider::onCreate() { engine().physics().add(*this); }

void BoxCollider::onDestroy() { engine().physics().remove(*this); }

void BoxCollider::settingsChanged() {
  if (physicsSlot_ != kNoSlot) engine().physics().lookAgain(*this);
}

void BoxCollider::describe(Describer& d) {
  Component::describe(d);
  d.field("center", static_cast<glm::vec2&>(center)).field("size", static_cast<glm::vec2&>(size));
  d.field("isTrigger", isTrigger.value_);
  // A describer may write any of these (scene files, scripts), the enabled flag too.
  settingsChanged();
}

void SpriteButton::fire(const Binding& binding, const char* what) {
  if (binding.empty()) return;
  if (auto err = invoke(binding); !err.empty())
    engine().log().error("SpriteButton on \"" + object().name() + "\" (" + what + "): " + err);
}

void SpriteButton::onPointerPress() { fire(onPress, "press"); }

void SpriteButton::onPointerRelease() {
  // Read before the release binding runs: it may move things about.
  const bool over = engine().pointer().releasedOverPressed();
  fire(onRelease, "release");
  if (over && alive() && enabled()) fire(onClick, "click");
}

void SpriteButton::describe(Describer& d) {
  Component::describe(d);
  d.field("onPress", onPress).field("onRelease", onRelease).field("onClick", onClick);
}

}  // namespace engine
