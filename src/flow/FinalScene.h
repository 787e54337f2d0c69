#pragma once
// Leaves an eating mark where the last scene is pressed: inside a fixed rectangle of the
// world it plays the eating sound and puts a copy of "DepthMask" at the point.
#include "platform/component.h"

namespace engine {
class Engine;
}

namespace salon {

class FinalScene : public engine::Component {
 public:
  // The rectangle, all bounds strict: a press on an edge leaves no mark.
  static constexpr float kLeft = -2.4f, kRight = 2.4f, kBottom = -1.91f, kTop = 0.0f;

  FinalScene() = default;
  // A FinalScene that sits on no object, as EatScript makes one: it works in `engine`.
  explicit FinalScene(engine::Engine& engine) : engine_(&engine) {}

  void AddMask(float x, float y);

  void onCreate() override;
  void describe(engine::Describer& d) override { Component::describe(d); }

 private:
  engine::Engine* engine_ = nullptr;
};

}  // namespace salon
