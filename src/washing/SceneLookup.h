#pragma once
// Finding the washing scene's named parts and poking them, with one error line
// instead of a crash when the scene lacks a part the code relies on.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace salon {

class SceneLookup {
 public:
  explicit SceneLookup(engine::Engine& engine) : engine_(engine) {}

  // The first active object of that name; null, with an error line, when there is none.
  engine::Object* object(const std::string& name) const;
  // Its component of type T; null, with an error line, when either is missing.
  template <class T>
  T* part(const std::string& name, const char* what) const {
    engine::Object* o = object(name);
    if (!o) return nullptr;
    T* t = o->get<T>();
    if (!t) missing(name, what);
    return t;
  }
  template <class T>
  T* part(engine::Object* o, const char* what) const {
    if (!o) return nullptr;
    T* t = o->get<T>();
    if (!t) missing(o->name(), what);
    return t;
  }
  std::vector<engine::Object*> tagged(const std::string& tag) const { return engine_.findWithTag(tag); }

  void playParticles(const std::string& name) const;
  void stopParticles(const std::string& name) const;
  void playSound(const std::string& name) const;
  void stopSound(const std::string& name) const;
  void setButton(const std::string& name, bool enabled) const;
  void setRenderer(const std::string& name, bool enabled) const;
  void setCollider(engine::Object& o, bool enabled) const;
  // Disables the sprite toolkit button and hides its picture.
  void retireButton(const std::string& name) const;
  void move(const std::string& name, engine::TweenSpec spec) const;
  void move(engine::Object& o, engine::TweenSpec spec) const;

  // White with the given alpha, as the washing tools paint their spots.
  static void setWhite(engine::SpriteRenderer& r, float alpha) { r.color = engine::Color::white(alpha); }
  // Plays a sound that a controller field names; an error line when the field is empty.
  void play(const engine::Ref<engine::AudioSource>& source, const char* field) const;
  void stop(const engine::Ref<engine::AudioSource>& source, const char* field) const;

  engine::Engine& engine() const { return engine_; }

 private:
  void missing(const std::string& name, const char* what) const;
  engine::Engine& engine_;
};

}  // namespace salon
