/*
 * Turns a press into an eating mark: the pointer's screen position becomes a world point, which
 * goes to a FinalScene owned by this component. That helper is made in onCreate, and presses
 * before then leave no mark. The callbacks of ActionDownEvent run last, when offset already holds
 * the new point.
 */
#include "flow/EatScript.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene_query.h"

namespace salon {

int EatScript::Event::subscribe(std::function<void()> fn) {
  subscribers_.emplace_back(next_, std::move(fn));
  return next_++;
}

void EatScript::Event::unsubscribe(int id) {
  std::erase_if(subscribers_, [id](auto& s) { return s.first == id; });
}

void EatScript::Event::raise() const {
  // A copy, so that a subscriber may subscribe or unsubscribe while it runs.
  auto now = subscribers_;
  // A callback unsubscribed during this round is still called in it; one added waits for the next.
  for (auto& [id, fn] : now) fn();
}

EatScript::EatScript(const EatScript& other)
    : Component(other), screenPoint(other.screenPoint), offset(other.offset), i(other.i) {}

void EatScript::onCreate() { fsScript = std::make_unique<FinalScene>(engine()); }

void EatScript::onPointerPress() {
  engine::Camera* cam = engine::SceneQuery(*this).camera();
  if (!cam) return;
  offset = cam->screenToWorld(engine().input().pointerScreen, screenPoint.z);
  if (fsScript) fsScript->AddMask(offset.x, offset.y);
  engine().setCursorVisible(false);
  if (!ActionDownEvent.empty()) ActionDownEvent.raise();
}

void EatScript::describe(engine::Describer& d) {
  Component::describe(d);
  d.field("screenPoint", screenPoint).field("offset", offset).field("i", i);
}

SALON_COMPONENT(EatScript);

}  // namespace salon
