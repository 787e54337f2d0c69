#pragma once
// Component types and classes with statics, registered by name where they are defined.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "platform/codecs.h"  // a type describes its fields where it is registered
#include "platform/component.h"

namespace engine {

struct ComponentType {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::function<std::unique_ptr<Component>(const Component&)> clone;
};

class TypeRegistry {
 public:
  static TypeRegistry& get();  // filled by static registrars before main

  void add(std::type_index type, ComponentType info);
  void addStatics(const std::string& owner, std::function<void(Describer&)> describe);

  const ComponentType* find(const std::string& name) const;
  const ComponentType* find(std::type_index type) const;
  const std::function<void(Describer&)>* statics(const std::string& owner) const;
  const std::map<std::string, std::function<void(Describer&)>>& allStatics() const { return statics_; }
  // How a class's statics go back to their program-start values.
  void addReset(const std::string& owner, std::function<void()> reset);
  void resetStatics() const;

 private:
  std::map<std::string, ComponentType> byName_;
  // Looked up for every component named in a frame (scripts, queries): hashed, straight to its entry.
  std::unordered_map<std::type_index, const ComponentType*> byType_;
  std::map<std::string, std::function<void(Describer&)>> statics_;
  std::map<std::string, std::function<void()>> resets_;
};

template <class T>
struct ComponentRegistrar {
  explicit ComponentRegistrar(const char* name) {
    TypeRegistry::get().add(typeid(T), ComponentType{
                                           name,
                                           [] { return std::make_unique<T>(); },
                                           [](const Component& c) { return std::make_unique<T>(static_cast<const T&>(c)); },
                                       });
  }
};

struct StaticsRegistrar {
  StaticsRegistrar(const char* owner, std::function<void(Describer&)> describe) {
    TypeRegistry::get().addStatics(owner, std::move(describe));
  }
};

struct StaticsResetRegistrar {
  StaticsResetRegistrar(const char* owner, std::function<void()> reset) {
    TypeRegistry::get().addReset(owner, std::move(reset));
  }
};

// Every registered class's statics back to their program-start values, as if a new
// process had started: for a process that plays many games in a row (the tests).
inline void resetStatics() { TypeRegistry::get().resetStatics(); }

}  // namespace engine

#define SALON_CAT2(a, b) a##b
#define SALON_CAT(a, b) SALON_CAT2(a, b)
// Registers a component type under its own name, for scene files and scripts.
#define SALON_COMPONENT(Type) \
  static const ::engine::ComponentRegistrar<Type> SALON_CAT(salonComponent_, __LINE__)(#Type)
// Registers the statics of a class (a function taking a Describer&).
#define SALON_STATICS(Owner, fn) \
  static const ::engine::StaticsRegistrar SALON_CAT(salonStatics_, __LINE__)(#Owner, fn)
// Registers how the statics of a class go back to their program-start values (a function
// taking nothing). Every class with statics registers one, handles to its live component
// too: a game started while another engine still runs must not find that one's.
#define SALON_STATICS_RESET(Owner, fn) \
  static const ::engine::StaticsResetRegistrar SALON_CAT(salonStaticsReset_, __LINE__)(#Owner, fn)
