#pragma once
// Overlaps between box colliders (frame step 6).
namespace engine {

class Engine;

class Physics {
 public:
  explicit Physics(Engine& engine) : engine_(engine) {}
  void step();

 private:
  Engine& engine_;
};

}  // namespace engine
