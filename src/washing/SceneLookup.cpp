/*
 * Looks up a named object, takes from it the component a call needs, and then plays, stops,
 * switches or moves it. The lookup logs an error and gives null when something is missing, so the
 * helpers act only on a non-null result and otherwise just return. Nothing is cached here: each
 * call by name searches again.
 */
#include "washing/SceneLookup.h"

#include "platform/collider.h"

namespace salon {

using namespace engine;

void SceneLookup::missing(const std::string& name, const char* what) const {
  engine_.log().error("handWashingScene: object \"" + name + "\" has no " + what);
}

Object* SceneLookup::object(const std::string& name) const {
  Object* o = engine_.find(name);
  if (!o) engine_.log().error("handWashingScene: no active object \"" + name + "\"");
  return o;
}

void SceneLookup::playParticles(const std::string& name) const {
  if (auto* p = part<ParticleSystem>(name, "particle system")) p->play();
}

void SceneLookup::stopParticles(const std::string& name) const {
  if (auto* p = part<ParticleSystem>(name, "particle system")) p->stop();
}

void SceneLookup::playSound(const std::string& name) const {
  if (auto* a = part<AudioSource>(name, "audio source")) a->play();
}

void SceneLookup::stopSound(const std::string& name) const {
  if (auto* a = part<AudioSource>(name, "audio source")) a->stop();
}

void SceneLookup::setButton(const std::string& name, bool enabled) const {
  if (auto* b = part<SpriteButton>(name, "sprite button")) b->setEnabled(enabled);
}

void SceneLookup::setRenderer(const std::string& name, bool enabled) const {
  if (auto* r = part<SpriteRenderer>(name, "sprite renderer")) r->setEnabled(enabled);
}

void SceneLookup::setCollider(Object& o, bool enabled) const {
  if (auto* c = part<BoxCollider>(&o, "box collider")) c->setEnabled(enabled);
}

// Finds the object once for both parts, so a missing object logs one line instead of two. Button
// and picture are then handled apart: an object without a button still gets its picture hidden.
void SceneLookup::retireButton(const std::string& name) const {
  Object* o = object(name);
  if (!o) return;
  if (auto* b = part<SpriteButton>(o, "sprite button")) b->setEnabled(false);
  if (auto* r = part<SpriteRenderer>(o, "sprite renderer")) r->setEnabled(false);
}

// When the object is missing, the tween is dropped after the error line.
void SceneLookup::move(const std::string& name, TweenSpec spec) const {
  if (Object* o = object(name)) move(*o, std::move(spec));
}

void SceneLookup::move(Object& o, TweenSpec spec) const { engine_.tweens().start(o, std::move(spec)); }

// The field text serves only the error line; an empty reference is reported with it and nothing is
// played.
void SceneLookup::play(const Ref<AudioSource>& source, const char* field) const {
  if (source)
    source->play();
  else
    engine_.log().error(std::string("handWashingScene: the sound ") + field + " is not set");
}

void SceneLookup::stop(const Ref<AudioSource>& source, const char* field) const {
  if (source)
    source->stop();
  else
    engine_.log().error(std::string("handWashingScene: the sound ") + field + " is not set");
}

}  // namespace salon
