#include "platform/pointer.h"

namespace engine {

void PointerDispatch::step() {}

}  // namespace engine
