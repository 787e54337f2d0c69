/*
 * Stores component types by name and by C++ type, and the describe and reset functions of statics
 * by owner; a lookup of an unknown key gives null.
 */
#include "platform/registry.h"

namespace engine {

TypeRegistry& TypeRegistry::get() {
  // Built on the first call, so registrars in other source files can run in any order during
  // static initialization.
  static TypeRegistry registry;
  return registry;
}

void TypeRegistry::add(std::type_index type, ComponentType info) {
  // Registering a name again overwrites its entry in place, so pointers to it stay valid.
  ComponentType& entry = byName_[info.name];
  entry = std::move(info);
  byType_[type] = &entry;  // map entries stay put
}

void TypeRegistry::addStatics(const std::string& owner, std::function<void(Describer&)> describe) {
  statics_[owner] = std::move(describe);
}

void TypeRegistry::addReset(const std::string& owner, std::function<void()> reset) {
  resets_[owner] = std::move(reset);
}

void TypeRegistry::resetStatics() const {
  for (const auto& [owner, reset] : resets_) reset();
}

const ComponentType* TypeRegistry::find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &it->second;
}

const ComponentType* TypeRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const std::function<void(Describer&)>* TypeRegistry::statics(const std::string& owner) const {
  auto it = statics_.find(owner);
  return it == statics_.end() ? nullptr : &it->second;
}

}  // namespace engine
