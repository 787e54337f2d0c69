#pragma once
// Orthographic camera looking along +z (from z = -10 in the scenes); the view is
// halfHeight*2 tall and aspect times as wide.
#include <glm/glm.hpp>

#include "platform/component.h"

namespace engine {

class Camera final : public Component {
 public:
  float halfHeight = 5;
  float aspect = 1.5f;
  Color background{0.98f, 0.9f, 0.95f, 1};

  // Screen pixels (y down) to world, at `depth` in front of the camera.
  glm::vec3 screenToWorld(glm::vec2 screen, float depth = 0) const;
  glm::vec2 worldToScreen(glm::vec3 world) const;
  float halfWidth() const { return halfHeight * aspect; }

  void describe(Describer& d) override;
};

}  // namespace engine
