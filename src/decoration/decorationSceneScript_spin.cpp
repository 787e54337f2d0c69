// Turning the item last put on with the finger, with a coast and a lap count.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "decoration/decorationSceneScript.h"

namespace salon {

namespace {

// Turns the object about its own back axis: a positive step turns it clockwise on screen.
void turnBy(engine::Object& object, float degrees) {
  // Multiplying on the right applies the turn in the object's own frame, so a tilt it already has
  // is kept.
  engine::Transform& t = object.transform();
  t.setLocalRotation(t.localRotation() * glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, -1)));
}

// (to - from) brought into (-180, 180].
float shortestDelta(float from, float to) {
  // fmod keeps the sign of its first argument, so negative results are lifted by 360 first. From
  // 350 to 10 gives -340, then 20; from 10 to 350 gives 340, then -20.
  float d = std::fmod(to - from, 360.0f);
  if (d < 0) d += 360.0f;
  if (d > 180.0f) d -= 360.0f;
  return d;
}

}  // namespace

// Angle of the second point seen from the first, counterclockwise from the x axis: straight up is
// 90, straight down 270. Points that coincide give 0.
float decorationSceneScript::angleBetweenPoints(glm::vec2 v2Position1, glm::vec2 v2Position2) {
  const glm::vec2 d = v2Position2 - v2Position1;
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  float a = 0;
  if (length > 1e-15f) a = glm::degrees(std::acos(std::clamp(d.x / length, -1.0f, 1.0f)));
  // z of (d.x, d.y, 0) x (1, 0, 0) is -d.y.
  return -d.y > 0 ? 360.0f - a : a;
}

void decorationSceneScript::RotateThis() {
  engine::Object* item = objectToBeRotated.get();
  if (!item) return;  // nothing put on yet
  const engine::FrameInput& input = engine().input();
  const glm::vec3 itemPosition = item->transform().position();
  const glm::vec3 finger = pointerWorld();
  const float angle = angleBetweenPoints({itemPosition.x, itemPosition.y}, {finger.x, finger.y});
  // A new press stops any coast and takes the finger's angle as the start, so the item does not
  // jump to the finger.
  if (input.pointerDown && glPlBoolCanRotate()) {
    glPrFltDeltaRotation = 0;
    glPrFltPreviousRotation = angle;
  } else if (input.pointerHeld && glPlBoolCanRotate()) {
    glPrFltCurrentRotation = angle;
    // Previous minus current, because turnBy counts clockwise as positive: a finger going from 10
    // to 350 gives a step of 20.
    float step = shortestDelta(glPrFltCurrentRotation, glPrFltPreviousRotation);
    if (std::fabs(step) > glPlFltDeltaLimit) step = std::copysign(glPlFltDeltaLimit, step);
    glPrFltDeltaRotation = step;
    glPrFltPreviousRotation = glPrFltCurrentRotation;
    turnBy(*item, glPrFltDeltaRotation);
  } else {
    turnBy(*item, glPrFltDeltaRotation);
    // Clamped to 1, so a long frame ends the coast at zero instead of reversing it.
    const float t = std::clamp(glPlFltDeltaReduce * static_cast<float>(engine().dt()), 0.0f, 1.0f);
    glPrFltDeltaRotation = glPrFltDeltaRotation + (0 - glPrFltDeltaRotation) * t;
  }
  PlaySound();
}

// Adds up the step that RotateThis left, clockwise only. A sum of 365 takes one lap off and
// carries 5 over; when no laps remain, turning is locked until the wait ends.
void decorationSceneScript::CountRotations() {
  if (!boolCountRotations) return;
  if (glPrFltDeltaRotation >= 0) glPrFloatRotation += glPrFltDeltaRotation;
  if (glPrFloatRotation >= 360) {
    glPrFloatRotation -= 360;
    glPrIntCurrentLaps -= 1;
    if (glPrIntCurrentLaps <= 0) {
      glPlBoolCanRotate(false);
      EnableSpinForever(22);
    }
  }
}

void decorationSceneScript::EnableSpinForever(int intWaitSeconds) { start(spinForeverAfter(intWaitSeconds)); }

engine::TimedSequence decorationSceneScript::spinForeverAfter(int intWaitSeconds) {
  co_await engine::seconds(intWaitSeconds);
  glPlBoolCanRotate(true);
  boolCountRotations = false;
}

}  // namespace salon
