#pragma once
// A UI button locked until the player watches a rewarded video of the video network to
// its end. The unlock is stored under the button's object name and restored whenever the
// button is created again, in later visits and later runs.
#include <string>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/ui.h"
#include "platform/values.h"

namespace salon {

class Dravik_Canvas : public engine::Component {
 public:
  engine::Ref<engine::Button> myButton;
  engine::Ref<engine::Object> videoIcon;  // with an Image
  engine::Sprite videoIconSprite;
  engine::Sprite lockIcon;

  void onStart() override;
  void onFrame() override;
  void onDestroy() override;

  void describe(engine::Describer& d) override;

 private:
  void ShowAd();
  void unlock();
  engine::Image* iconImage();

  std::string placementId = "rewardedVideo";
  int listener_ = 0;  // ShowAd among the button's press listeners
  bool warned_ = false;
};

}  // namespace salon
