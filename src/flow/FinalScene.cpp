/*
 * Stamps eating marks into the world through a stored engine pointer. Either the constructor or
 * onCreate sets it, so AddMask works on an object or off one.
 */
#include "flow/FinalScene.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene_query.h"

namespace salon {

void FinalScene::onCreate() { engine_ = &engine(); }

void FinalScene::AddMask(float x, float y) {
  if (!engine_) return;  // neither on an object nor given an engine: nowhere to work
  engine::Engine& e = *engine_;
  const engine::SceneQuery scene(e, "FinalScene");
  e.log().info("Rect Start");
  if (y > kBottom && x < kRight && x > kLeft && y < kTop) {
    scene.playSound("eatingsound");
    if (engine::Object* mask = scene.object("DepthMask")) {
      engine::Object& copy = e.instantiate(*mask);
      copy.transform().setPosition({x, y, 0});
      // glm takes w first: this is the identity, which drops any turn copied from the template.
      copy.transform().setRotation(glm::quat(1, 0, 0, 0));
    }
    e.log().info("In To The Rect Start");
  }
  e.log().info("Rect End");
}

SALON_COMPONENT(FinalScene);

}  // namespace salon
