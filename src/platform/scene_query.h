#pragma once
// What game code asks of its scene: objects by name, their parts, numbered entries of
// its lists, buttons and colliders switched on and off, the camera. Whatever the scene
// lacks costs one error line, "OWNER: ...", and a null or a skipped step, never a crash;
// OWNER is the asking component's type name, so a line says whose expectation failed.
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/ref.h"

namespace engine {

class AudioSource;
class Camera;
struct TweenSpec;

class SceneQuery {
 public:
  explicit SceneQuery(const Component& owner);
  // For code that works in an engine without sitting on an object of its own.
  SceneQuery(Engine& engine, std::string owner);

  // The first active object of that name; null, after an error line, when there is none.
  Object* object(const std::string& name) const;

  // The object's component of type T; null, after an error line, when it has none. A null
  // object gives null without a line of its own: whoever made it null has said why.
  template <class T>
  T* part(Object* o) const {
    if (!o) return nullptr;
    T* t = o->get<T>();
    if (!t) missingPart(*o, typeid(T));
    return t;
  }
  template <class T>
  T* part(const std::string& name) const {
    return part<T>(object(name));
  }

  // Entry `number` (counted from 1) of a list; null, after an error line naming the list,
  // when there is no such entry: 0, a negative number, one past the end, an empty list.
  template <class T>
  T* entry(std::vector<T>& list, int number, std::string_view listName) const {
    if (!has(list.size(), number, listName)) return nullptr;
    return &list[static_cast<size_t>(number) - 1];
  }
  template <class T>
  const T* entry(const std::vector<T>& list, int number, std::string_view listName) const {
    if (!has(list.size(), number, listName)) return nullptr;
    return &list[static_cast<size_t>(number) - 1];
  }
  // What reference entry `number` points at; null, after an error line, also when the
  // entry is there but not set.
  template <class T>
  T* target(const std::vector<Ref<T>>& list, int number, std::string_view listName) const {
    const Ref<T>* ref = entry(list, number, listName);
    if (!ref) return nullptr;
    if (!*ref) unsetEntry(listName, number);
    return ref->get();
  }

  // A sprite toolkit button's, a box collider's or a sprite renderer's enabled flag.
  void setButton(Object* o, bool enabled) const;
  void setButton(const std::string& name, bool enabled) const { setButton(object(name), enabled); }
  void setCollider(Object* o, bool enabled) const;
  void setCollider(const std::string& name, bool enabled) const { setCollider(object(name), enabled); }
  void setRenderer(const std::string& name, bool enabled) const;

  void playParticles(const std::string& name) const;
  void stopParticles(const std::string& name) const;
  void playSound(const std::string& name) const;
  void stopSound(const std::string& name) const;
  // A sound that a field of the owner names; an error line naming the field when it is not set.
  void play(const Ref<AudioSource>& sound, std::string_view field) const;
  void stop(const Ref<AudioSource>& sound, std::string_view field) const;
  // Starts a tween on the named object.
  void tween(const std::string& name, TweenSpec spec) const;

  // The main camera; null, after an error line, when the scene has none.
  Camera* camera() const;
  void setCameraAspect(float aspect) const;

  // One error line with the owner's prefix.
  void error(std::string_view text) const;
  Engine& engine() const { return engine_; }

 private:
  bool has(size_t size, int number, std::string_view listName) const;
  void missingPart(const Object& o, const std::type_info& type) const;
  void unsetEntry(std::string_view listName, int number) const;

  Engine& engine_;
  std::string owner_;
};

}  // namespace engine
