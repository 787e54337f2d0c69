#pragma once
// Contact of the cotton, the soap and the shiner with the hand: each entry into a spot
// fades old polish, builds foam or empties a shine bar; every frame the selected tool's
// work is tested and, when complete, that step of the scene ends and the next unlocks.
#include "platform/collider.h"
#include "platform/component.h"

namespace salon {

class colliderScript : public engine::Component {
 public:
  void onTriggerEnter(engine::BoxCollider& other) override;
  void onTriggerLeave(engine::BoxCollider& other) override;
  void onFrame() override;
  void describe(engine::Describer& d) override { Component::describe(d); }

 private:
  void removerStep();
  void soapStep();
  void shinerStep();
};

}  // namespace salon
