/*
 * Forwards a component's requests to its object and that object's world; only the type name and
 * the enabled flag can be used before object_ is set.
 */
#include "platform/component.h"

#include "platform/engine.h"
#include "platform/world.h"
#include "platform/registry.h"

namespace engine {

Transform& Component::transform() const { return object_->transform(); }
Engine& Component::engine() const { return object_->engine(); }

const std::string& Component::typeName() const {
  static const std::string unknown = "Component";
  // The lookup goes by the most derived type; a miss leaves type_ null, so the next call searches
  // again.
  if (!type_) type_ = TypeRegistry::get().find(typeid(*this));
  return type_ ? type_->name : unknown;
}

void Component::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // The flag is already written when the world and the hook hear of it.
  if (enabled && object_) object_->world().onMayStart();
  onEnabledChanged();
}

void Component::describe(Describer& d) {
  d.field("enabled", enabled_);
  // A describer may write the flag (scene files, scripts).
  if (object_) object_->world().onMayStart();
}

void Component::start(TimedSequence sequence) { object_->world().startSequence(*this, std::move(sequence)); }

void Component::after(double seconds, std::function<void()> fn) {
  object_->world().callLater(*this, seconds, std::move(fn));
}

}  // namespace engine
