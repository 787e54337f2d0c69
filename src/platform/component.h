#pragma once
// Behaviour attached to an object. Hooks are named after what happens.
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/describe.h"
#include "platform/ref.h"
#include "platform/sequence.h"

namespace engine {

class Object;
class Engine;
class BoxCollider;
class Transform;
struct ComponentType;

class Component : public Handled {
 public:
  Component() = default;
  Component(const Component& other) : Handled(other), enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override = default;

  Object& object() const { return *object_; }
  Transform& transform() const;
  Engine& engine() const;
  // The type name the component is registered under (scene files, scripts).
  const std::string& typeName() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  inline bool isActiveAndEnabled() const;  // defined in object.h

  // Hooks. The base onFrame marks the component as having no frame step.
  virtual void onCreate() {}
  virtual void onStart() {}
  virtual void onFrame() { hasFrameStep_ = false; }
  virtual void onDestroy() {}
  virtual void onTriggerEnter(BoxCollider& other) {}
  virtual void onTriggerLeave(BoxCollider& other) {}
  virtual void onPointerPress() {}
  virtual void onPointerDrag() {}
  virtual void onPointerRelease() {}

  // Fields (editor-set and run state) and bindable operations, declared once per class.
  virtual void describe(Describer& d);

  // Starts a sequence owned by this component; it runs at once up to its first wait.
  void start(TimedSequence sequence);
  // Runs `fn` once, `seconds` of game time from now, unless this component is destroyed first.
  void after(double seconds, std::function<void()> fn);

 protected:
  // After setEnabled changed the flag.
  virtual void onEnabledChanged() {}

 private:
  friend class World;
  friend class Object;
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool hasFrameStep_ = true;
  bool inFrameList_ = false;
  uint32_t slot_ = 0;  // index among the object's components
  mutable const ComponentType* type_ = nullptr;  // its registry entry, found once
};

// c as a T, or null. The engine's own component types are final: for them the exact type
// answers, without dynamic_cast's search of the class tree (a look for one kind on every
// object's components, every frame, was most of that search's time).
template <class T, class C>
T* componentAs(C* c) {
  if constexpr (std::is_final_v<T>)
    return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
  else
    return dynamic_cast<T*>(c);
}

}  // namespace engine
