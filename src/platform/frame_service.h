#pragma once
// A part of the engine outside the world that takes part in every frame (the test ad
// networks' screen is one). The engine asks its services, in the order they were added.
#include "platform/ref.h"

namespace engine {

struct FrameInput;

class FrameService : public Handled {
 public:
  // Step 5: true takes this frame's pointer; the scene and the services after this one
  // get none of it.
  virtual bool takePointer(const FrameInput& input) { return false; }
  // Step 8b, once the delayed calls and then the deliveries that are due have run.
  virtual void afterDelayedCalls() {}
};

}  // namespace engine
