#pragma once
// A sprite item, pressed through its collider, locked until the player watches a
// rewarded video of the video network to its end. While locked its toolkit button is off;
// a press plays the video when one is ready and the "RewardedPop" popup otherwise. The
// unlock is stored under the item's object name and restored on every later creation.
#include <string>

#include "platform/collider.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/values.h"

namespace salon {

class Dravik_Rewaded_vieo_pixo_final : public engine::Component {
 public:
  engine::Ref<engine::SpriteRenderer> itemRenderer;
  engine::Ref<engine::BoxCollider> myBoxCollider;
  engine::Sprite lockIcon;
  engine::Ref<engine::Object> RewardedPopUp;  // with an Animator
  engine::Ref<engine::Object> videoIcon;      // with a SpriteRenderer
  engine::Sprite videoIconSprite;

  void onStart() override;
  void onFrame() override;
  void onPointerPress() override;

  void describe(engine::Describer& d) override;

 private:
  void unlock();
  engine::SpriteRenderer* iconRenderer();

  std::string placementId = "rewardedVideo";
  bool adAvailable = false;
  bool warned_ = false;
};

}  // namespace salon
