/*
 * Turns local position, rotation and scale into world values by walking up the parents, and turns
 * world values back into local ones for the setters. The world setters convert through the parent
 * and then go through the local setters, so a change reaches the owner by one route. World
 * matrices are cached against the world's placement version, while rotation and scale are
 * recomputed on each call.
 */
#include "platform/transform.h"

#include <cmath>

#include "platform/object.h"
#include "platform/world.h"

namespace engine {

Transform* Transform::parent() const {
  Object* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

void Transform::setLocalPosition(glm::vec3 p) {
  localPosition_ = p;
  owner_->placementChanged();
}

void Transform::setLocalRotation(glm::quat q) {
  localRotation_ = glm::normalize(q);
  owner_->placementChanged();
}

void Transform::setLocalEulerAngles(glm::vec3 degrees) {
  localRotation_ = quatFromEuler(degrees);
  owner_->placementChanged();
}

void Transform::setLocalScale(glm::vec3 s) {
  localScale_ = s;
  owner_->placementChanged();
}

// Scaling the columns of the rotation gives R * S, so a point is scaled first, then rotated, then
// moved.
glm::mat4 Transform::localMatrix() const {
  glm::mat4 m = glm::mat4_cast(localRotation_);
  m[0] *= localScale_.x;
  m[1] *= localScale_.y;
  m[2] *= localScale_.z;
  m[3] = glm::vec4(localPosition_, 1);
  return m;
}

glm::mat4 Transform::worldMatrix() const {
  const uint64_t version = owner_->world().placementVersion();
  // The initial stamp is the largest uint64_t, so a count starting low cannot match it before the
  // first computation.
  if (worldMatrixAt_ == version) return worldMatrix_;
  glm::mat4 m = localMatrix();
  for (Transform* p = parent(); p; p = p->parent()) m = p->localMatrix() * m;
  worldMatrix_ = m;
  worldMatrixAt_ = version;
  return m;
}

// Goes through the parent's matrix, so siblings share one cached result.
glm::vec3 Transform::position() const {
  Transform* p = parent();
  return p ? glm::vec3(p->worldMatrix() * glm::vec4(localPosition_, 1)) : localPosition_;
}

void Transform::setPosition(glm::vec3 world) {
  Transform* p = parent();
  setLocalPosition(p ? p->worldToLocal(world) : world);
}

glm::quat Transform::rotation() const {
  glm::quat q = localRotation_;
  for (Transform* p = parent(); p; p = p->parent()) q = p->localRotation_ * q;
  return q;
}

// Solves parent * local = world for the local part.
void Transform::setRotation(glm::quat world) {
  Transform* p = parent();
  setLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
}

glm::vec3 Transform::lossyScale() const {
  glm::vec3 s = localScale_;
  for (Transform* p = parent(); p; p = p->parent()) s *= p->localScale_;
  return s;
}

glm::vec3 Transform::worldToLocal(glm::vec3 p) const {
  return glm::vec3(glm::inverse(worldMatrix()) * glm::vec4(p, 1));
}

glm::quat Transform::quatFromEuler(glm::vec3 d) {
  const glm::vec3 r = glm::radians(d);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

namespace {
float wrapDegrees(float a) {
  a = std::fmod(a, 360.0f);
  // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 here.
  if (a < 0) a += 360.0f;
  // Values a hair under 360 read as 0 so that whole turns compare cleanly.
  if (a >= 360.0f - 1e-4f) a = 0;
  return a;
}
}  // namespace

glm::vec3 Transform::eulerFromQuat(glm::quat q) {
  // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  auto at = [&](int row, int col) { return m[col][row]; };
  // Rounding can push the sine slightly past 1, where asin would give NaN.
  const float sx = glm::clamp(-at(1, 2), -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {
    // With x at 90 or -90, y and z turn about the same axis and only their combination is defined.
    // z is fixed at 0 and y takes the whole turn: x 90, y 50, z 20 reads back as y 30.
    y = std::atan2(-at(2, 0), at(0, 0));
    z = 0;
  }
  return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

}  // namespace engine
