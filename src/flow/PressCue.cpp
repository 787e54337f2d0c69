/*
 * Compares what a press would do now with what the button has done before, and sets its colour,
 * glow and done mark to match. onCreate finds the button's parts and records the resting colours
 * and scale. Each frame onFrame picks a Look, show applies it and swell animates the glow, working
 * from the recorded values so that changes don't pile up.
 */
#include "flow/PressCue.h"

#include <cmath>
#include <numbers>

#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/render.h"

namespace salon {

using namespace engine;

SALON_COMPONENT(PressCue);

namespace {
SpriteRenderer* picture(Object* o) { return o ? o->get<SpriteRenderer>() : nullptr; }

// Acts only on a change, as show calls it every frame.
void showObject(const Ref<Object>& o, bool shown) {
  if (o && o->activeSelf() != shown) o->setActive(shown);
}
}  // namespace

void PressCue::describe(Describer& d) {
  Component::describe(d);
  d.field("glow", glow).field("doneMark", doneMark);
}

bool answersPress(const Object& o) { return answersPress(o, o.get<SpriteButton>(), o.get<BoxCollider>()); }

bool answersPress(const Object& o, const SpriteButton* button, const BoxCollider* box) {
  return o.activeInHierarchy() && button && button->enabled() && box && box->enabled();
}

void PressCue::onCreate() {
  button_ = object().get<SpriteButton>();
  box_ = object().get<BoxCollider>();
  picture_ = picture(&object());
  // Must be read before show() below, which may dim the picture; a dimmed colour would otherwise
  // become the resting one.
  if (picture_) colour_ = picture_->color;
  if (glow) {
    glowScale_ = glow->transform().localScale();
    if (SpriteRenderer* r = picture(glow.get())) glowColour_ = r->color;
  }
  show(answers() ? Look::answers : Look::dimmed);
}

void PressCue::onFrame() {
  const bool now = answers();
  // Has to run before show() overwrites look_: a button that turns from silent to answering starts
  // its swell at rest.
  if (now && look_ != Look::answers) glowSince_ = engine().now();
  // Stays true once set, which tells a finished button from one that has not had its turn and is
  // merely dimmed.
  hasAnswered_ = hasAnswered_ || now;
  show(now ? Look::answers : (hasAnswered_ && doneMark ? Look::done : Look::dimmed));
  if (now) swell();
}

void PressCue::show(Look look) {
  look_ = look;
  SpriteRenderer* r = picture_.get();
  if (r) {
    r->color = colour_;
    if (look != Look::answers) r->color.a = colour_.a * kDimmedAlpha;
  }
  showObject(glow, look == Look::answers);
  // A button put away while its tool is out shows no mark until its picture is back.
  showObject(doneMark, look == Look::done && r && r->enabled());
}

// A sine from rest to the top and back: smooth, so nothing flickers.
void PressCue::swell() {
  if (!glow) return;
  // At 2.0 s the phase is 0.4 / 1.6 = 0.25, so rise is 0.5, the scale 1.09 times its resting size
  // and the alpha factor 0.8.
  const double phase = std::fmod(engine().now() - glowSince_, kGlowSeconds) / kGlowSeconds;
  const float rise = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * phase));
  glow->transform().setLocalScale(glowScale_ * (1 + kGlowGrowth * rise));
  if (SpriteRenderer* r = picture(glow.get())) {
    r->color = glowColour_;
    r->color.a = glowColour_.a * (kGlowLow + (kGlowHigh - kGlowLow) * rise);
  }
}

}  // namespace salon
