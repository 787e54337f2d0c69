#pragma once
// Pointer dispatch (frame step 5): press, drag and release to UI or colliders.
namespace engine {

class Engine;

class PointerDispatch {
 public:
  explicit PointerDispatch(Engine& engine) : engine_(engine) {}
  void step();

 private:
  Engine& engine_;
};

}  // namespace engine
