/*
 * Turns the frame's pointer input into gestures on UI elements or collider objects. Each step
 * first drops a gesture whose object is gone, then handles press or drag, then release. A press
 * tries the UI in canvas units and falls through to colliders in world units only when no element
 * takes it. The gesture kind and the pressed reference, set at the press, decide what later frames
 * do: a UI gesture stays silent until its release, while a collider gesture broadcasts hooks to
 * the object's components.
 */
#include "platform/pointer.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace engine {

namespace {
// Canvas units: the view of a camera at the origin with half-height 5 and aspect 1.5.
constexpr float kCanvasHalfWidth = 7.5f;
constexpr float kCanvasHalfHeight = 5.0f;

int drawOrderOf(const Object& o) {
  // Tells "none found yet" from a real order of 0, so a lone renderer with order -3 yields -3.
  bool any = false;
  int best = 0;
  for (auto& c : o.components())
    if (auto* r = componentAs<SpriteRenderer>(c.get()); r && r->alive()) {
      best = any ? std::max(best, r->order) : r->order;
      any = true;
    }
  return best;  // an object without a picture counts as order 0
}
}  // namespace

PointerDispatch::PointerDispatch(Engine& engine) : engine_(engine) {}
PointerDispatch::~PointerDispatch() = default;

void PointerDispatch::addImage(Image& image) { images_.push_back(Ref<Image>(&image)); }
void PointerDispatch::addEventSystem(EventSystem& system) { systems_.push_back(Ref<EventSystem>(&system)); }

// Example: on a 1200x800 screen, pixel (900, 200) gives x = (0.75 * 2 - 1) * 7.5 = 3.75 and y = (1
// - 0.25 * 2) * 5 = 2.5. A screen without area maps to the centre, which avoids dividing by zero.
glm::vec2 PointerDispatch::canvasPoint(glm::vec2 screen) const {
  const glm::vec2 size = engine_.screenSize();
  if (size.x <= 0 || size.y <= 0) return {0, 0};
  return {(screen.x / size.x * 2 - 1) * kCanvasHalfWidth, (1 - screen.y / size.y * 2) * kCanvasHalfHeight};
}

// Inverse of canvasPoint: (3.75, 2.5) on 1200x800 returns to (900, 200). It only multiplies by the
// size, so it needs no guard for zero.
glm::vec2 PointerDispatch::screenFromCanvas(glm::vec2 canvas) const {
  const glm::vec2 size = engine_.screenSize();
  return {(canvas.x / kCanvasHalfWidth + 1) / 2 * size.x, (1 - canvas.y / kCanvasHalfHeight) / 2 * size.y};
}

std::optional<glm::vec3> PointerDispatch::worldPoint(glm::vec2 screen) {
  Camera* cam = engine_.mainCamera();
  if (!cam) return std::nullopt;
  return cam->screenToWorld(screen, 0);
}

bool PointerDispatch::eventSystemActive() {
  // Empty references must go first, because the test below dereferences each one unchecked.
  std::erase_if(systems_, [](const Ref<EventSystem>& s) { return !s; });
  return std::any_of(systems_.begin(), systems_.end(), [](const Ref<EventSystem>& s) { return s->isActiveAndEnabled(); });
}

Image* PointerDispatch::uiAt(glm::vec2 p) {
  std::erase_if(images_, [](const Ref<Image>& i) { return !i; });
  Image* best = nullptr;
  int bestCanvas = 0;
  uint64_t bestOrder = 0;
  for (auto& ref : images_) {
    Image* img = ref.get();
    if (!img->raycastTarget || !img->isActiveAndEnabled() || !img->contains(p)) continue;
    Canvas* canvas = img->canvas();
    if (!canvas || !canvas->isActiveAndEnabled()) continue;
    // The last drawn is on top: higher canvas order, then later in hierarchy order.
    const uint64_t order = engine_.world().hierarchyOrder(img->object());
    // Canvas order outranks hierarchy: an image on canvas order 2 beats any on order 1.
    if (!best || canvas->order > bestCanvas || (canvas->order == bestCanvas && order > bestOrder)) {
      best = img;
      bestCanvas = canvas->order;
      bestOrder = order;
    }
  }
  return best;
}

BoxCollider* PointerDispatch::colliderAt(glm::vec2 p) {
  BoxCollider* best = nullptr;
  int bestDraw = 0;
  float bestZ = 0;
  uint64_t bestOrder = 0;
  // Tests the boxes as they are now, not as of the last physics step.
  for (BoxCollider* c : engine_.physics().collidersAt(p)) {
    const Object& o = c->object();
    const int draw = drawOrderOf(o);
    const float z = o.transform().position().z;
    const uint64_t order = engine_.world().hierarchyOrder(o);
    // Drawn last wins; then nearest the camera (it looks along +z); then later in hierarchy order.
    const bool better = !best || draw > bestDraw || (draw == bestDraw && (z < bestZ || (z == bestZ && order >= bestOrder)));
    if (better) {
      best = c;
      bestDraw = draw;
      bestZ = z;
      bestOrder = order;
    }
  }
  return best;
}

void PointerDispatch::broadcast(Object& o, void (Component::*hook)()) {
  if (o.destroyed()) return;
  // A snapshot: a hook may add or destroy components (their memory lasts the frame).
  std::vector<Component*> receivers;
  for (auto& c : o.components()) receivers.push_back(c.get());
  // Enabled state is checked just before each call, so a component disabled by an earlier hook is
  // skipped; one added meanwhile waits for the next broadcast.
  for (Component* c : receivers)
    if (c->isActiveAndEnabled()) (c->*hook)();
}

void PointerDispatch::step() {
  const FrameInput& in = engine_.input();
  // A pressed object that was destroyed ends its gesture without a release.
  if ((gesture_ == Gesture::collider && !pressed_) || (gesture_ == Gesture::ui && !pressedUI_)) {
    gesture_ = Gesture::none;
    pressed_.reset();
    pressedUI_.reset();
  }
  // The press frame sends no drag, yet a press and release arriving in one frame are both handled,
  // in that order.
  if (in.pointerDown) {
    press(in.pointerScreen);
  } else if (in.pointerHeld) {
    if (gesture_ == Gesture::collider)
      if (Object* o = pressed_.get()) broadcast(*o, &Component::onPointerDrag);
  }
  if (in.pointerUp) release(in.pointerScreen);
}

void PointerDispatch::press(glm::vec2 screen) {
  // A gesture still open here is dropped without onPointerRelease.
  gesture_ = Gesture::none;
  pressed_.reset();
  pressedUI_.reset();
  releasedOver_ = false;
  if (eventSystemActive())
    if (Image* img = uiAt(canvasPoint(screen))) {
      gesture_ = Gesture::ui;
      pressedUI_ = Ref<Object>(&img->object());
      lastPressed_ = pressedUI_;
      return;
    }
  std::optional<glm::vec3> world = worldPoint(screen);
  if (!world) {
    // Logged once, until a press finds a camera again.
    if (!warnedNoCamera_ && engine_.physics().colliderCount() > 0) {
      engine_.log().error("pointer: no main camera, so a press reaches no collider");
      warnedNoCamera_ = true;
    }
    return;
  }
  warnedNoCamera_ = false;
  BoxCollider* hit = colliderAt(glm::vec2(*world));
  if (!hit) return;
  Object& o = hit->object();
  // Set before the broadcast, so the hooks already see this object through pressed().
  gesture_ = Gesture::collider;
  pressed_ = Ref<Object>(&o);
  lastPressed_ = pressed_;
  broadcast(o, &Component::onPointerPress);
}

void PointerDispatch::release(glm::vec2 screen) {
  const Gesture g = std::exchange(gesture_, Gesture::none);
  if (g == Gesture::ui) {
    Object* element = pressedUI_.get();
    pressedUI_.reset();
    if (!element) return;
    Image* img = uiAt(canvasPoint(screen));
    if (img && &img->object() == element)
      if (Button* b = element->get<Button>()) b->click();  // click() checks interactable
  } else if (g == Gesture::collider) {
    Object* o = pressed_.get();
    // Cleared before the broadcast: during onPointerRelease pressed() is null, and
    // releasedOverPressed() carries the result.
    pressed_.reset();
    if (!o) return;
    std::optional<glm::vec3> world = worldPoint(screen);
    // Without a camera nothing is hit, but the release is still delivered.
    BoxCollider* hit = world ? colliderAt(glm::vec2(*world)) : nullptr;
    releasedOver_ = hit && &hit->object() == o;
    broadcast(*o, &Component::onPointerRelease);
    releasedOver_ = false;
  }
}

}  // namespace engine
