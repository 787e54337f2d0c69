/*
 * Keeps a scene object's own state in step with what the world and the overlap step hold about it.
 * Setters change the object first and then tell the world, which hears of names, tags, activations
 * and components only once the object is registered. Activity flows down from parent to child
 * through a stored flag, while moves and switches are noted once for the next overlap step.
 */
#include "platform/object.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace engine {

Object::Object(World& world, std::string name) : world_(&world), name_(std::move(name)), transform_(*this) {}

Object::~Object() = default;

Engine& Object::engine() const { return world_->engine(); }

void Object::setName(std::string name) {
  if (name == name_) return;
  std::string old = std::exchange(name_, std::move(name));
  if (registered_) world_->onRenamed(*this, old);
}

void Object::setTag(std::string tag) {
  if (tag == tag_) return;
  std::string old = std::exchange(tag_, std::move(tag));
  if (registered_) world_->onRetagged(*this, old);
}

void Object::refreshChainActive() {
  const bool now = active_ && (!parent_ || parent_->chainActive_);
  // Stopping here is sound only because each change to a flag or a parent refreshes at once, so a
  // child never holds a stale value.
  if (now == chainActive_) return;  // then its children's are as they were too
  chainActive_ = now;
  for (auto& c : children_) c->refreshChainActive();
}

void Object::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  refreshChainActive();
  activityChanged();
  if (active && registered_) world_->onActivated(*this);
}

void Object::placementChanged() {
  world_->onPlacementChanged();  // kept world matrices
  // While no box is kept, a move changes nothing there: the boxes are all worked out anew.
  if (!placementNoted_ && engine().physics().keepsBoxes()) activityChanged();
}

void Object::activityChanged() {
  if (placementNoted_ || !registered_ || destroyed_) return;
  // Physics clears this flag when it takes the moved objects, so many moves between two steps
  // queue the object once.
  placementNoted_ = true;
  engine().physics().objectMoved(*this);
}

bool Object::isDescendantOf(const Object* ancestor) const {
  for (const Object* o = parent_; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

Object* Object::findChild(const std::string& name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

void Object::setParent(Object* parent, bool keepWorldPlacement) {
  // Moving under itself or a descendant would make a loop of owners cut off from the roots.
  if (parent == parent_ || parent == this || (parent && parent->isDescendantOf(this))) return;
  // Read before the move, while the old parents still count.
  const glm::vec3 pos = transform_.position();
  const glm::quat rot = transform_.rotation();
  const glm::vec3 scale = transform_.lossyScale();
  std::unique_ptr<Object> self = world_->detach(*this);
  parent_ = parent;
  if (parent)
    parent->children_.push_back(std::move(self));
  else
    world_->siblingsOf(*this).push_back(std::move(self));
  refreshChainActive();
  if (keepWorldPlacement) {
    transform_.setPosition(pos);
    transform_.setRotation(rot);
    const glm::vec3 ps = parent ? parent->transform_.lossyScale() : glm::vec3(1);
    // A world scale of 6 under a parent scaled by 2 gives a local scale of 3.
    transform_.setLocalScale(scale / ps);
  }
  world_->onStructureChanged();
  activityChanged();
  if (registered_ && activeInHierarchy()) world_->onActivated(*this);
}

Component& Object::addComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.object_ = this;
  c.slot_ = static_cast<uint32_t>(components_.size());
  components_.push_back(std::move(component));
  // Told last, so the world finds the component already owned, with its object and slot set.
  if (registered_) world_->onComponentAdded(c);
  return c;
}

}  // namespace engine
