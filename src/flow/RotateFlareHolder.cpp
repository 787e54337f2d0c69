#include "flow/RotateFlareHolder.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/engine.h"
#include "platform/registry.h"

namespace salon {

void RotateFlareHolder::onFrame() {
  const float dt = static_cast<float>(engine().dt());
  engine::Transform& t = transform();
  // A turn about a local axis multiplies on the right.
  auto turn = [&](float degrees, glm::vec3 axis) {
    t.setLocalRotation(t.localRotation() * glm::angleAxis(glm::radians(degrees), axis));
  };
  turn(kTurnY * dt, {0, 1, 0});
  turn(kTurnX * dt, {1, 0, 0});
  turn(kTurnZ * dt, {0, 0, 1});
}

SALON_COMPONENT(RotateFlareHolder);

}  // namespace salon
