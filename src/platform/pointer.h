#pragma once
// Pointer dispatch (frame step 5): press, drag and release to UI or colliders.
//
// A press goes to the UI when an enabled EventSystem exists and a raycast-target Image
// under an enabled Canvas is under the pointer; a Button on that element clicks when the
// pointer is released over the same element. Otherwise the press goes to the topmost
// enabled collider under the pointer's world point (highest SpriteRenderer order, then
// nearest the camera, then later in hierarchy order): its object's enabled components get
// onPointerPress, then onPointerDrag in every later frame while held, and onPointerRelease
// at the release wherever the pointer is. A pressed object that is destroyed ends the gesture.
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ref.h"

namespace engine {

class Engine;
class Object;
class Image;
class EventSystem;
class BoxCollider;
class Component;

class PointerDispatch {
 public:
  explicit PointerDispatch(Engine& engine);
  ~PointerDispatch();
  void step();

  // Called by Image::onCreate and EventSystem::onCreate.
  void addImage(Image& image);
  void addEventSystem(EventSystem& system);

  // The object whose collider took the current press (null when none or when it is gone).
  Object* pressed() const { return pressed_.get(); }
  // The UI element that took the current press.
  Object* pressedUI() const { return pressedUI_.get(); }
  // What the last press went to (collider object or UI element), kept after the release.
  Object* lastPressed() const { return lastPressed_.get(); }
  // During the release of a collider press: the pointer is over the pressed object.
  bool releasedOverPressed() const { return releasedOver_; }

  bool eventSystemActive();
  // The topmost UI element that takes the pointer at a canvas point.
  Image* uiAt(glm::vec2 canvasPoint);
  // The topmost enabled collider at a world point.
  BoxCollider* colliderAt(glm::vec2 worldPoint);

  // Screen pixels (y down) to canvas units (y up) and back.
  glm::vec2 canvasPoint(glm::vec2 screen) const;
  glm::vec2 screenFromCanvas(glm::vec2 canvas) const;
  // The pointer world point: the main camera's conversion at depth 0 (none without a camera).
  std::optional<glm::vec3> worldPoint(glm::vec2 screen);

 private:
  void press(glm::vec2 screen);
  void release(glm::vec2 screen);
  void broadcast(Object& o, void (Component::*hook)());
  enum class Gesture { none, ui, collider };

  Engine& engine_;
  std::vector<Ref<Image>> images_;
  std::vector<Ref<EventSystem>> systems_;
  Ref<Object> pressed_;
  Ref<Object> pressedUI_;
  Ref<Object> lastPressed_;
  Gesture gesture_ = Gesture::none;
  bool releasedOver_ = false;
  bool warnedNoCamera_ = false;
};

}  // namespace engine
