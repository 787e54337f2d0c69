#pragma once
// Placement of an object: local position, rotation and scale under a parent. Every
// change is told to the object (the overlap step keeps boxes until they move).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

namespace engine {

class Object;

class Transform {
 public:
  explicit Transform(Object& owner) : owner_(&owner) {}

  Object& object() const { return *owner_; }
  Transform* parent() const;

  glm::vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(glm::vec3 p);
  glm::quat localRotation() const { return localRotation_; }
  void setLocalRotation(glm::quat q);
  // Euler angles in degrees, each in [0, 360); applied z, then x, then y.
  glm::vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
  void setLocalEulerAngles(glm::vec3 degrees);
  glm::vec3 localScale() const { return localScale_; }
  void setLocalScale(glm::vec3 s);

  glm::vec3 position() const;
  void setPosition(glm::vec3 world);
  glm::quat rotation() const;
  void setRotation(glm::quat world);
  glm::vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(glm::vec3 degrees) { setRotation(quatFromEuler(degrees)); }
  // Product of the scales up the chain (exact without skew).
  glm::vec3 lossyScale() const;

  glm::mat4 localMatrix() const;
  // Kept until anything in the world moves or changes parent (a hit test asks it for
  // every collider under the same parent).
  glm::mat4 worldMatrix() const;
  glm::vec3 localToWorld(glm::vec3 p) const { return glm::vec3(worldMatrix() * glm::vec4(p, 1)); }
  glm::vec3 worldToLocal(glm::vec3 p) const;

  static glm::quat quatFromEuler(glm::vec3 degrees);
  static glm::vec3 eulerFromQuat(glm::quat q);

 private:
  Object* owner_;
  glm::vec3 localPosition_{0};
  glm::quat localRotation_{1, 0, 0, 0};
  glm::vec3 localScale_{1};
  mutable glm::mat4 worldMatrix_{1};
  mutable uint64_t worldMatrixAt_ = ~0ull;  // the placement version worldMatrix_ was worked out at
};

}  // namespace engine
