#include "platform/physics.h"

namespace engine {

void Physics::step() {}

}  // namespace engine
