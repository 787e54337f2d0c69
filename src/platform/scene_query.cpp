/*
 * Looks up objects, components and list entries for game code, and turns a miss into a log line
 * and a null. Calls by name go through object() and then the part() template, which stays silent
 * on null, so a failed chain logs one line and the closing `if` skips the action. The header's
 * entry() and target() templates rely on has() for their bounds check before indexing. Nothing
 * found is kept between calls; the query holds just the engine reference and the owner's name.
 */
#include "platform/scene_query.h"

#include <typeindex>

#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace engine {

namespace {

// The 0-based index of entry `number`, in 64 bits so that the lowest int has one too.
std::string indexOf(int number) { return std::to_string(static_cast<long long>(number) - 1); }

}  // namespace

// Copies the type name and does not keep the component; the engine is held by reference and must
// outlive the query.
SceneQuery::SceneQuery(const Component& owner) : engine_(owner.engine()), owner_(owner.typeName()) {}

SceneQuery::SceneQuery(Engine& engine, std::string owner) : engine_(engine), owner_(std::move(owner)) {}

void SceneQuery::error(std::string_view text) const {
  std::string line = owner_;
  line += ": ";
  line += text;
  engine_.log().error(line);
}

Object* SceneQuery::object(const std::string& name) const {
  Object* o = engine_.find(name);
  if (!o) error("no active object \"" + name + "\"");
  return o;
}

// Names the type as registered, or by its implementation-defined type_info name when the registry
// does not have it.
void SceneQuery::missingPart(const Object& o, const std::type_info& type) const {
  const ComponentType* registered = TypeRegistry::get().find(std::type_index(type));
  error("object \"" + o.name() + "\" has no " + (registered ? registered->name : std::string(type.name())));
}

bool SceneQuery::has(size_t size, int number, std::string_view listName) const {
  // The test for 1 comes first because a negative number cast to size_t would become huge. Numbers
  // count from 1 but the message counts from 0: number 4 of a 3-entry list logs "has no entry 3 (3
  // entries)".
  if (number >= 1 && static_cast<size_t>(number) <= size) return true;
  error(std::string(listName) + " has no entry " + indexOf(number) + " (" + std::to_string(size) + " entries)");
  return false;
}

void SceneQuery::unsetEntry(std::string_view listName, int number) const {
  error(std::string(listName) + " entry " + indexOf(number) + " is not set");
}

void SceneQuery::setButton(Object* o, bool enabled) const {
  if (auto* b = part<SpriteButton>(o)) b->setEnabled(enabled);
}

void SceneQuery::setCollider(Object* o, bool enabled) const {
  if (auto* c = part<BoxCollider>(o)) c->setEnabled(enabled);
}

void SceneQuery::setRenderer(const std::string& name, bool enabled) const {
  if (auto* r = part<SpriteRenderer>(name)) r->setEnabled(enabled);
}

void SceneQuery::playParticles(const std::string& name) const {
  if (auto* p = part<ParticleSystem>(name)) p->play();
}

void SceneQuery::stopParticles(const std::string& name) const {
  if (auto* p = part<ParticleSystem>(name)) p->stop();
}

void SceneQuery::playSound(const std::string& name) const {
  if (auto* a = part<AudioSource>(name)) a->play();
}

void SceneQuery::stopSound(const std::string& name) const {
  if (auto* a = part<AudioSource>(name)) a->stop();
}

// `field` only labels the error line; no lookup is made with it.
void SceneQuery::play(const Ref<AudioSource>& sound, std::string_view field) const {
  if (sound)
    sound->play();
  else
    error("the sound " + std::string(field) + " is not set");
}

void SceneQuery::stop(const Ref<AudioSource>& sound, std::string_view field) const {
  if (sound)
    sound->stop();
  else
    error("the sound " + std::string(field) + " is not set");
}

void SceneQuery::tween(const std::string& name, TweenSpec spec) const {
  // The spec is moved into the tween service; when the object is missing it is simply dropped.
  if (Object* o = object(name)) engine_.tweens().start(*o, std::move(spec));
}

Camera* SceneQuery::camera() const {
  Camera* camera = engine_.mainCamera();
  if (!camera) error("no main camera");
  return camera;
}

void SceneQuery::setCameraAspect(float aspect) const {
  if (Camera* c = camera()) c->aspect = aspect;
}

}  // namespace engine
