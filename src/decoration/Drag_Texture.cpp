/*
 * Moves an item with the pointer by keeping the gap measured at the press, raises press, move and
 * release notifications, and makes an item tagged expressionMask the controller's object to be
 * rotated.
 */
#include "decoration/Drag_Texture.h"

#include "decoration/decorationSceneScript.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene_query.h"

namespace salon {

glm::vec3 Drag_Texture::pointerWorldPoint() const {
  engine::Camera* camera = engine::SceneQuery(*this).camera();
  // With no camera at press and drag, the offset is the item's own position, so the drag leaves it
  // in place.
  if (!camera) return glm::vec3(0);
  return camera->screenToWorld(engine().input().pointerScreen, screenPoint.z);
}

void Drag_Texture::takeOverIfExpression() {
  if (object().tag() != "expressionMask") return;
  engine().log().info("Inside");
  if (decorationSceneScript* controller = decorationSceneScript::instance.get())
    controller->objectToBeRotated = &object();
}

void Drag_Texture::onPointerPress() {
  // Item x 3 and pointer x 1 give offset 2; dragging to 4 puts the item at 6.
  offset = transform().position() - pointerWorldPoint();
  ActionDownEvent.raise();
  takeOverIfExpression();
}

void Drag_Texture::onPointerDrag() {
  transform().setPosition(pointerWorldPoint() + offset);
  ActionMoveEvent.raise();
  takeOverIfExpression();
}

void Drag_Texture::onPointerRelease() { ActionUpEvent.raise(); }

void Drag_Texture::describe(engine::Describer& d) {
  Component::describe(d);
  d.field("screenPoint", screenPoint).field("offset", offset);
}

SALON_COMPONENT(Drag_Texture);

}  // namespace salon
