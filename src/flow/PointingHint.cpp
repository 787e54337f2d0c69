#include "flow/PointingHint.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "flow/PressCue.h"
#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/pointer.h"
#include "platform/registry.h"
#include "platform/ui.h"
#include "washing/Drag.h"

namespace salon {

using namespace engine;

SALON_COMPONENT(PointingHint);

namespace {

const char* kindName(Gesture::Kind k) {
  switch (k) {
    case Gesture::Kind::tap: return "tap";
    case Gesture::Kind::rub: return "rub";
    case Gesture::Kind::hold: return "hold";
  }
  return "none";
}

bool sameGesture(const std::optional<Gesture>& a, const std::optional<Gesture>& b) {
  if (!a || !b) return !a && !b;
  return a->kind == b->kind && a->target == b->target && a->to == b->to && a->reach == b->reach;
}

// 0 to 1 and back to 0 as `phase` goes 0 to 1, smoothly.
float swing(double phase) { return static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * phase)); }

float smooth(double x) {
  const double c = std::clamp(x, 0.0, 1.0);
  return static_cast<float>(c * c * (3 - 2 * c));
}

bool overlaps(const std::array<glm::vec2, 2>& a, glm::vec2 lo, glm::vec2 hi) {
  return a[0].x < hi.x && lo.x < a[1].x && a[0].y < hi.y && lo.y < a[1].y;
}

// A UI button answers a press: interactable, and its picture takes the pointer.
bool answers(const Button& b) {
  const Image* image = b.object().get<Image>();
  return b.interactable && b.isActiveAndEnabled() && image && image->isActiveAndEnabled() && image->raycastTarget &&
         image->canvas();
}

// A touch that does something: it reached a button that answers, or a tool to take.
bool useful(const Object* o) {
  if (!o) return false;
  if (answersPress(*o)) return true;
  if (const auto* b = o->get<Button>(); b && answers(*b)) return true;
  const auto* tool = o->get<Drag>();
  return tool && tool->isActiveAndEnabled();
}

}  // namespace

void PointingHint::describe(Describer& d) {
  Component::describe(d);
  d.field("source", source)
      .field("waitSeconds", waitSeconds)
      .field("hands", hands)
      .field("showing", showing)
      .field("pointsAt", pointsAt);
}

void PointingHint::onCreate() {
  idleSince_ = engine().now();
  if (hands.size() != kPoses)
    engine().log().error("PointingHint: hands has " + std::to_string(hands.size()) + " entries, not " +
                         std::to_string(kPoses) + ": no hand is shown");
  hide();
}

void PointingHint::hide() {
  showing = "none";
  pointsAt.clear();
  gesture_.reset();  // shown again, a gesture starts from its beginning
  placement_.reset();
  if (Image* image = object().get<Image>()) image->setEnabled(false);
}

std::optional<Gesture> PointingHint::currentGesture() {
  if (source)
    for (const auto& c : source->components())
      if (auto* s = dynamic_cast<HintSource*>(c.get()); s && c->isActiveAndEnabled())
        if (auto g = s->hint()) return g;
  // The glowing button that answers and can be seen.
  for (PressCue* cue : engine().world().componentsOf<PressCue>()) {
    if (!cue->glow || !cue->isActiveAndEnabled() || !cue->answers()) continue;
    glm::vec2 centre, half;
    Gesture tap{Gesture::Kind::tap, &cue->object()};
    if (startBox(tap, centre, half) && std::abs(centre.x) < kCanvasHalf.x && std::abs(centre.y) < kCanvasHalf.y &&
        half.x > 0.05f)
      return tap;
  }
  return std::nullopt;
}

void PointingHint::onFrame() {
  const FrameInput& in = engine().input();
  const double now = engine().now();
  // A gesture is useful when its press will reach a button that answers or a tool, as the
  // scene stands before the press changes it; it keeps the hand away until it ends.
  if (in.pointerDown) usefulGesture_ = useful(whatAPressReaches(in.pointerScreen));
  if ((in.pointerDown || in.pointerHeld || in.pointerUp) && usefulGesture_) idleSince_ = now;
  Image* image = object().get<Image>();
  if (!image || hands.size() != kPoses || in.pointerDown || in.pointerHeld || now - idleSince_ < waitSeconds)
    return hide();
  const std::optional<Gesture> g = currentGesture();
  if (!sameGesture(g, gesture_)) {
    gesture_ = g;
    gestureSince_ = now;
    placement_ = g ? place(*g) : std::nullopt;  // none: nowhere to show it without hiding a press
  }
  if (!gesture_ || !placement_) {
    showing = "none";
    pointsAt.clear();
    image->setEnabled(false);
    return;
  }
  float alpha = 1;
  const double t = std::fmod(now - gestureSince_, cycleSeconds(*gesture_));
  const glm::vec2 tip = tipAt(*gesture_, *placement_, t, alpha);
  const auto body = bodyAt(tip, placement_->pose);
  // The canvas is the view (x -7.5..7.5, y -5..5) and the picture's rectangle is centred.
  object().transform().setPosition({(body[0] + body[1]) * 0.5f, 0});
  image->sprite = hands[placement_->pose];
  image->color.a = alpha;
  image->raycastTarget = false;
  image->setEnabled(true);
  showing = kindName(gesture_->kind);
  pointsAt = gesture_->target ? gesture_->target->name() : "";
}

double PointingHint::cycleSeconds(const Gesture& g) const {
  return g.kind == Gesture::Kind::tap ? 2 * kTapSeconds + kFadeSeconds : kTravelSeconds + kWorkSeconds + kFadeSeconds;
}

glm::vec2 PointingHint::tipAt(const Gesture& g, const Placement& p, double t, float& alpha) const {
  const double end = cycleSeconds(g);
  alpha = std::min(smooth(t / kFadeSeconds), smooth((end - t) / kFadeSeconds));
  glm::vec2 centre{0}, half{0};
  startBox(g, centre, half);
  if (g.kind == Gesture::Kind::tap) {
    // Two taps: the fingertip comes up to the button's edge and back.
    const glm::vec2 away = glm::length(p.tipShift) > 0 ? glm::normalize(p.tipShift) : glm::vec2(1, 0);
    return centre + p.tipShift + away * (kTapTravel * (1 - swing(t / kTapSeconds)));
  }
  const glm::vec2 to = toCanvas(g.to);
  if (t < kTravelSeconds) return glm::mix(centre, to, smooth(t / kTravelSeconds));
  if (g.kind == Gesture::Kind::hold) return to;
  const double strokes = (t - kTravelSeconds) / kStrokeSeconds;
  return to + glm::vec2(g.reach * std::sin(2 * std::numbers::pi * strokes), 0);
}

glm::vec2 PointingHint::pictureSize() const {
  const Image* image = object().get<Image>();
  return image ? image->size * glm::vec2(transform().localScale()) : glm::vec2(1);
}

std::array<glm::vec2, 2> PointingHint::bodyAt(glm::vec2 tip, Pose pose) const {
  const glm::vec2 size = pictureSize();
  const glm::vec2 mirror(pose == upLeft || pose == downLeft ? -1 : 1, pose == downRight || pose == downLeft ? -1 : 1);
  const glm::vec2 centre = tip - kTipRight * mirror * size;
  return {centre - size * 0.5f, centre + size * 0.5f};
}

// Beside the button, under it, then above it pointing down (taps); on the tool pointing up,
// then down (tools): the first place in which every pose of the whole gesture is in view
// and hides no press.
std::optional<PointingHint::Placement> PointingHint::place(const Gesture& g) const {
  glm::vec2 centre, half;
  if (!startBox(g, centre, half)) return std::nullopt;
  std::vector<Placement> places;
  if (g.kind == Gesture::Kind::tap) {
    // The picture reaches past its fingertip: a little along the finger, more sideways.
    const glm::vec2 past = (glm::vec2(0.5f) - glm::abs(kTipRight)) * pictureSize() + kClearance;
    const glm::vec2 side(half.x + past.x, 0), under(0, half.y + past.y);
    places = {{upRight, side},     {upLeft, -side},    {upRight, -under},  {downRight, under},
              {downLeft, under},   {downRight, side},  {downLeft, -side}};
  } else {
    places = {{upRight, {}}, {upLeft, {}}, {downRight, {}}, {downLeft, {}}};
  }
  for (const Placement& p : places) {
    bool clear = true;
    for (double t = 0; clear && t < cycleSeconds(g); t += 0.05) {
      float alpha = 0;
      const auto body = bodyAt(tipAt(g, p, t, alpha), p.pose);
      clear = inView(body) && !hidesAPress(body);
    }
    if (clear) return p;
  }
  return std::nullopt;
}

bool PointingHint::inView(const std::array<glm::vec2, 2>& body) {
  return body[0].x >= -kCanvasHalf.x && body[1].x <= kCanvasHalf.x && body[0].y >= -kCanvasHalf.y &&
         body[1].y <= kCanvasHalf.y;
}

bool PointingHint::hidesAPress(const std::array<glm::vec2, 2>& body) const {
  for (SpriteButton* b : engine().world().componentsOf<SpriteButton>()) {
    if (!answersPress(b->object())) continue;
    const auto box = canvasBox(*b->object().get<BoxCollider>());
    if (overlaps(body, box[0], box[1])) return true;
  }
  for (Button* b : engine().world().componentsOf<Button>()) {
    if (!answers(*b)) continue;
    const Image* image = b->object().get<Image>();
    const glm::vec2 c = image->rectCenter(), s = image->rectSize() * 0.5f;
    if (overlaps(body, c - s, c + s)) return true;
  }
  return false;
}

std::array<glm::vec2, 2> PointingHint::canvasBox(const BoxCollider& box) const {
  glm::vec2 lo{1e9f}, hi{-1e9f};
  for (glm::vec2 corner : box.worldCorners()) {
    lo = glm::min(lo, toCanvas(corner));
    hi = glm::max(hi, toCanvas(corner));
  }
  return {lo, hi};
}

// Pointer dispatch's choice: the topmost UI element that takes the pointer, else the
// topmost collider.
Object* PointingHint::whatAPressReaches(glm::vec2 screen) const {
  PointerDispatch& pointer = engine().pointer();
  if (pointer.eventSystemActive())
    if (Image* element = pointer.uiAt(pointer.canvasPoint(screen))) return &element->object();
  const std::optional<glm::vec3> world = pointer.worldPoint(screen);
  BoxCollider* hit = world ? pointer.colliderAt(glm::vec2(*world)) : nullptr;
  return hit ? &hit->object() : nullptr;
}

glm::vec2 PointingHint::toCanvas(glm::vec2 world) const {
  Camera* camera = engine().mainCamera();
  if (!camera) return world;
  return engine().pointer().canvasPoint(camera->worldToScreen({world, 0}));
}

bool PointingHint::startBox(const Gesture& g, glm::vec2& centre, glm::vec2& half) const {
  if (!g.target) {
    centre = toCanvas(g.to);
    half = glm::vec2(0);
    return true;
  }
  if (const Image* image = g.target->get<Image>(); image && image->canvas()) {
    centre = image->rectCenter();
    half = image->rectSize() * 0.5f;
    return true;
  }
  if (const BoxCollider* box = g.target->get<BoxCollider>()) {
    const auto [lo, hi] = canvasBox(*box);
    centre = (lo + hi) * 0.5f;
    half = (hi - lo) * 0.5f;
    return true;
  }
  centre = toCanvas(glm::vec2(g.target->transform().position()));
  half = glm::vec2(0);
  return true;
}

}  // namespace salon
