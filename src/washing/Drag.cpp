/*
 * Lets the pointer carry a tool: the press stores the tool's position in GameManager and its
 * offset to the pointer, a drag moves it by that offset, and the release puts it down. The
 * object's name picks the sounds, particles, colliders and fading that go with each stage. Press
 * and release share GameManager state: is_old_position holds the press point and dryerFlag says
 * the dryer ran long enough. Apart from the gesture, each frame moves the painting brush and,
 * while tool 3 is selected, counts the rinsed spots.
 */
#include "washing/Drag.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/scene_query.h"
#include "platform/tween.h"
#include "washing/washingHandScript.h"

namespace salon {

using namespace engine;

SALON_COMPONENT(Drag);

namespace {
constexpr int kRinseThreshold = 68;

// The washing controller's drying sound; null, after an error line, when there is none.
AudioSource* dryingSound(const SceneQuery& scene) {
  washingHandScript* controller = washingHandScript::instance.get();
  if (!controller) {
    scene.error("no washing scene controller for the drying sound");
    return nullptr;
  }
  if (!controller->dryingSound) scene.error("the sound dryingSound is not set");
  return controller->dryingSound.get();
}

// Whether a visible picture drawn over `tool` (a higher order, or the same order later in
// hierarchy order) lies over a world point. The tool's own pictures do not hide it.
bool covered(Engine& e, Object& tool, glm::vec3 point) {
  const SpriteRenderer* own = tool.get<SpriteRenderer>();
  const int toolOrder = own ? own->order : 0;
  const uint64_t toolRank = e.world().hierarchyOrder(tool);
  for (SpriteRenderer* r : e.world().componentsOf<SpriteRenderer>()) {
    Object& o = r->object();
    if (&o == &tool || o.isDescendantOf(&tool) || !r->isActiveAndEnabled() || r->alpha() <= 0 || r->sprite.empty())
      continue;
    // Skips what is drawn under the tool: with the tool at order 3, a picture at order 2 is passed
    // over, and one at order 3 counts only if its hierarchy rank is not lower.
    if (r->order < toolOrder || (r->order == toolOrder && e.world().hierarchyOrder(o) < toolRank)) continue;
    // The test is made in the picture's own space, against a box of its size centred on the
    // origin. The edge counts as covered, and so do see-through pixels inside the box.
    const glm::vec3 local = o.transform().worldToLocal(point);
    if (std::abs(local.x) <= r->size.x / 2 && std::abs(local.y) <= r->size.y / 2) return true;
  }
  return false;
}
}  // namespace

void Drag::describe(Describer& d) {
  Component::describe(d);
  d.field("screenPoint", screenPoint).field("offset", offset);
}

// Gives false and leaves `out` untouched when there is no camera, so callers must test the result
// before using the point.
bool Drag::pointerWorld(glm::vec3& out) const {
  Camera* cam = SceneQuery(*this).camera();
  if (!cam) return false;
  out = cam->screenToWorld(engine().input().pointerScreen, screenPoint.z);
  return true;
}

void Drag::onPointerPress() {
  held_ = true;
  start(press());
}

TimedSequence Drag::press() {
  auto& gm = GameManager::Instance();
  const SceneQuery scene(*this);
  const glm::vec3 here = transform().position();
  gm.is_old_position = here;
  glm::vec3 pointer;
  // Keeps the grabbed spot under the finger: a tool at x 5 pressed at x 4 gets offset 1, so a
  // pointer at x 7 later puts it at x 8.
  if (pointerWorld(pointer)) offset = here - pointer;
  ActionDownEvent.raise();
  const std::string& name = object().name();
  if (name == "dryer") {
    if (AudioSource* sound = dryingSound(scene)) sound->play();
    if (auto* p = object().getInChildren<ParticleSystem>()) p->play();
    // The flag is set 3 seconds after the press. A release that finds it unset stops the dryer's
    // sound and particles but does not finish the step.
    co_await seconds(3);
    GameManager::Instance().dryerFlag = true;
  } else if (name == "soap") {
    scene.playSound("soapSound");
    for (Object* spot : engine().findWithTag("soapMask")) scene.setCollider(spot, true);
    scene.playParticles("soaping_P");
  } else if (name == "shower") {
    scene.playParticles("shower_particl");
    scene.playParticles("soaping_P");
    scene.playSound("waterShower");
  } else if (name == "brush_red") {
    if (auto* r = object().get<SpriteRenderer>()) r->setEnabled(true);
  }
}

void Drag::onPointerDrag() {
  if (!held_) return;
  glm::vec3 pointer;
  if (pointerWorld(pointer)) transform().setPosition(pointer + offset);
  ActionMoveEvent.raise();
  const std::string& name = object().name();
  if (name == "brush_red") setBrushMaskCollider(true);
  if (name == "shower") {
    const SceneQuery scene(*this);
    SpriteRenderer* dirt = scene.part<SpriteRenderer>("dirt");
    // Each drag event takes 0.01 off every foam spot, so foam at alpha 0.5 is gone after about 50
    // events, while 10 spots take 1.0 off the dirt in a single event.
    for (Object* spot : engine().findWithTag("soapMask")) {
      if (auto* foam = scene.part<SpriteRenderer>(spot)) foam->color = Color::white(foam->alpha() - 0.01f);
      // Inside the loop: the dirt fades once per foam spot.
      if (dirt) dirt->color = Color::white(dirt->alpha() - 0.1f);
    }
  }
}

glm::vec3 Drag::putDownPlace(glm::vec3 pressedAt) const {
  if (!restingPlace_) return pressedAt;
  Camera* cam = SceneQuery(*this).camera();
  if (!cam) return pressedAt;
  const glm::vec3 view = cam->transform().position();
  const bool onScreen =
      std::abs(pressedAt.x - view.x) <= cam->halfWidth() && std::abs(pressedAt.y - view.y) <= cam->halfHeight;
  if (onScreen && !covered(engine(), object(), pressedAt)) return pressedAt;
  return *restingPlace_;
}

void Drag::onPointerRelease() {
  // Tests and clears held_ in one step, so a release without a press, or a second release, changes
  // nothing.
  if (!std::exchange(held_, false)) return;
  auto& gm = GameManager::Instance();
  const SceneQuery scene(*this);
  // Done before the event is raised, so that subscribers already find the tool at its put-down
  // place.
  transform().setPosition(putDownPlace(gm.is_old_position));
  ActionUpEvent.raise();
  const std::string& name = object().name();
  if (name == "dryer") {
    if (AudioSource* sound = dryingSound(scene)) sound->stop();
    if (auto* p = object().getInChildren<ParticleSystem>()) p->stop();
    if (gm.dryerFlag) {
      gm.dryerFlag = false;
      engine().tweens().start(object(), moveTo(-14.34f, {}, {}, 0.5, EaseCurve::easeOutElastic));
      scene.playParticles("afterDryer_P");
      scene.tween("nextBtnScene", moveTo(3.77f, {}, {}, 1.0, EaseCurve::easeOutElastic));
    }
  } else if (name == "soap") {
    scene.stopSound("soapSound");
    for (Object* spot : engine().findWithTag("soapMask")) scene.setCollider(spot, false);
    scene.stopParticles("soaping_P");
  } else if (name == "shower") {
    scene.stopSound("waterShower");
    scene.stopParticles("shower_particl");
    scene.stopParticles("soaping_P");
  } else if (name == "brush_red") {
    setBrushMaskCollider(false);
    if (auto* r = object().get<SpriteRenderer>()) r->setEnabled(false);
  }
}

void Drag::setBrushMaskCollider(bool enabled) {
  const SceneQuery scene(*this);
  decorationSceneScript* deco = decorationSceneScript::instance.get();
  if (!deco) {
    scene.error("no decoration scene controller for the brush");
    return;
  }
  const int nail = GameManager::Instance().selectedNailNumber;
  scene.setCollider(scene.target(deco->maskColliders, nail, "decorationSceneScript.maskColliders"), enabled);
}

void Drag::onFrame() {
  paintingModeStep();
  rinseCount();
}

// Works only in painting mode with the pointer down. The world point is used as a local position,
// so the brush's parent must not shift or scale it. A pointer at (3, 1) gives (0.71, 2.35, 0).
void Drag::paintingModeStep() {
  if (!GameManager::Instance().paintingFlag || !engine().input().pointerDown) return;
  Object* brush = engine().find("brush_red");
  if (!brush) return;  // not the decoration scene
  glm::vec3 world;
  if (!pointerWorld(world)) return;
  // The brush's tip sits at the pointer.
  brush->transform().setLocalPosition({world.x - 2.29f, world.y + 1.35f, 0});
}

// Counts clear foam spots in a row; a spot that still has foam sets the counter back to 0. The
// counter is not cleared between frames, so a run goes on into the next one: with a single Drag
// counting, 34 clear spots give 34, then 68, and the step ends.
void Drag::rinseCount() {
  auto& gm = GameManager::Instance();
  if (gm.selectedTool != 3) return;
  const SceneQuery scene(*this);
  const std::vector<Object*> spots = engine().findWithTag("soapMask");
  for (Object* spot : spots) {
    auto* foam = scene.part<SpriteRenderer>(spot);
    if (!foam) continue;
    if (foam->alpha() <= 0)
      gm.polishSpotCounter += 1;
    else
      gm.polishSpotCounter = 0;
  }
  engine().log().info("Value: " + std::to_string(gm.polishSpotCounter));
  if (gm.polishSpotCounter < kRinseThreshold) return;
  for (Object* spot : spots) scene.setCollider(spot, false);
  scene.stopParticles("shower_particl");
  scene.playParticles("afterShower_P");
  scene.stopParticles("soaping_P");
  scene.setRenderer("shower_tool", true);
  scene.stopSound("waterShower");
  // Both resets matter: with no tool selected this ending does not repeat on the next frame, and
  // the next step that uses the counter starts from 0.
  gm.polishSpotCounter = 0;
  gm.selectedTool = 0;
  Object* shower = scene.object("shower");
  if (shower) {
    if (Drag* drag = shower->get<Drag>()) engine().destroy(*drag);
    engine().tweens().start(*shower, moveTo(13.18f, {}, {}, 0.5, EaseCurve::easeInElastic));
  }
  scene.setButton("dryer_tool", true);
}

}  // namespace salon
