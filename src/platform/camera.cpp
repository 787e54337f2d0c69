/*
 * Converts between screen pixels and world positions through coordinates that run from -1 to 1
 * across the view, centred on the camera's position and taking no account of rotation.
 */
#include "platform/camera.h"

#include "platform/engine.h"
#include "platform/registry.h"

namespace engine {

SALON_COMPONENT(Camera);

void Camera::describe(Describer& d) {
  Component::describe(d);
  d.field("halfHeight", halfHeight).field("aspect", aspect).field("background", background);
}

glm::vec3 Camera::screenToWorld(glm::vec2 screen, float depth) const {
  const glm::vec2 size = engine().screenSize();
  const glm::vec3 eye = transform().position();
  const float nx = screen.x / size.x * 2 - 1;
  // Screen y grows downwards, hence the flip: y = 150 on a 600 pixel screen gives 0.5, or 2.5
  // units above the eye at halfHeight 5.
  const float ny = 1 - screen.y / size.y * 2;
  return {eye.x + nx * halfWidth(), eye.y + ny * halfHeight, eye.z + depth};
}

glm::vec2 Camera::worldToScreen(glm::vec3 world) const {
  const glm::vec2 size = engine().screenSize();
  const glm::vec3 eye = transform().position();
  const float nx = (world.x - eye.x) / halfWidth();
  const float ny = (world.y - eye.y) / halfHeight;
  return {(nx + 1) / 2 * size.x, (1 - ny) / 2 * size.y};
}

}  // namespace engine
