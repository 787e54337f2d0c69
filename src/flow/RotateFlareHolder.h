#pragma once
// Turns its object (a decorative flare) about its own three axes, every frame.
#include "platform/component.h"

namespace salon {

class RotateFlareHolder : public engine::Component {
 public:
  // Degrees per second about the local axes, applied y, then x, then z.
  static constexpr float kTurnY = -60, kTurnX = -30, kTurnZ = -12;

  void onFrame() override;
  void describe(engine::Describer& d) override { Component::describe(d); }
};

}  // namespace salon
