#pragma once
// Paint area of one nail: covers the nail with a grid of paint dots, each given the area's
// tag, the first time it is enabled, and colours every dot of its tag that enters its
// trigger volume.
#include <string>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/object.h"

namespace salon {

class Mask_Script : public engine::Component {
 public:
  static inline engine::Ref<Mask_Script> instance;
  engine::Ref<engine::Object> start_point;
  engine::Ref<engine::Object> end_point;

 private:
  glm::vec3 start_axis{0};
  glm::vec3 end_axis{0};

 public:
  std::string Tag_String;
  engine::Ref<engine::Object> zoom_obj;

 private:
  bool ch = false;

 public:
  // Step between neighbouring dots, in world units at the moment the grid is built.
  static constexpr float kDotStep = 0.075f;

  void onCreate() override;
  void onStart() override;
  void onTriggerEnter(engine::BoxCollider& other) override;
  void describe(engine::Describer& d) override;

  void instantiate_fun();

};

}  // namespace salon
