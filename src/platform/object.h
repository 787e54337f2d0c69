#pragma once
// A scene object: name, tag, active flag, transform, components, children.
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/transform.h"

namespace engine {

class Component;
class World;
class Engine;

class Object : public Handled {
 public:
  Object(World& world, std::string name);
  ~Object() override;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name);
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);

  bool activeSelf() const { return active_; }
  // This object and every parent up its chain active, and not destroyed.
  bool activeInHierarchy() const { return chainActive_ && !destroyed_; }
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  Object* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  // Moves this object under `parent` (null: to the roots), keeping its world placement if asked.
  void setParent(Object* parent, bool keepWorldPlacement = true);
  Object* findChild(const std::string& name) const;  // direct child, active or not
  bool isDescendantOf(const Object* ancestor) const;

  // Components, in the order they were added.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (c->alive())
        if (T* t = componentAs<T>(c.get())) return t;
    return nullptr;
  }
  // This object or the first of its descendants (depth first) that has a T.
  template <class T>
  T* getInChildren() const {
    if (T* t = get<T>()) return t;
    for (auto& child : children_)
      if (T* t = child->getInChildren<T>()) return t;
    return nullptr;
  }
  template <class T, class... Args>
  T& add(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    addComponent(std::move(owned));
    return ref;
  }
  Component& addComponent(std::unique_ptr<Component> component);

  World& world() const { return *world_; }
  Engine& engine() const;
  bool destroyed() const { return destroyed_; }
  bool survivesLoads() const { return survivesLoads_; }

 private:
  friend class World;
  friend class Transform;
  friend class Physics;
  // Its transform changed, or its parent or active flag: the overlap step looks again at
  // the colliders of this subtree, once, at its next step (a move only while it keeps boxes).
  void placementChanged();
  void activityChanged();
  // Works out chainActive_ again after its flag or its parent changed, and down the
  // subtree as far as it changes.
  void refreshChainActive();

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_ = true;
  bool chainActive_ = true;  // active_ here and up the parent chain
  bool registered_ = false;  // in the world's indexes (false while being built or copied)
  bool destroyed_ = false;
  bool survivesLoads_ = false;
  bool placementNoted_ = false;  // told to the overlap step since its last step
  uint32_t firstCollider_ = ~0u;  // the overlap step's slot of its first collider; they chain
  uint64_t order_ = 0;  // position in hierarchy order, renumbered lazily by the world
  Transform transform_;
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;  // owned; roots are owned by the world
  std::vector<std::unique_ptr<Component>> components_;
};

inline bool Component::isActiveAndEnabled() const { return enabled_ && alive() && object_->activeInHierarchy(); }

}  // namespace engine
