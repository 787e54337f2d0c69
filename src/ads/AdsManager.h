#pragma once
// The ad manager: drives the three ad networks. It sits on the ad object next to the
// facade DravikAds, which forwards every scene request to it.
#include "platform/component.h"
#include "platform/ref.h"

namespace salon {

class AdsManager : public engine::Component {
 public:
  static inline engine::Ref<AdsManager> instance;  // the live ad manager

  // One ad manager per process: a later copy of the ad object removes itself, the
  // first one is kept across scene loads (which is what keeps the facade alive too).
  void onCreate() override;

  // The operations the facade forwards to. The ad networks are wired in later; until
  // then each one is a no-op that returns to its caller. Virtual so that tests can
  // watch what the facade asks for.
  virtual void Banner_Top_Smart() {}
  virtual void Banner_Bottom_Smart() {}
  virtual void Banner_Top_Left() {}
  virtual void Banner_Top_Center() {}
  virtual void Banner_Top_Right() {}
  virtual void Banner_Bottom_Left() {}
  virtual void Banner_Bottom_Center() {}
  virtual void Banner_Bottom_Right() {}
  virtual void Hide_Banner() {}
  virtual void Hide_Marvo_Banner() {}
  virtual void ShowMediationBanner_Top() {}
  virtual void ShowMediationBanner_Bottom() {}
  virtual void Show_Kelno_Interstatial() {}
  virtual void ShowMediationInterstatial() {}
  virtual void Show_Tessu_Video_Ad() {}
  virtual void Show_Rewarded_Video() {}

  void describe(engine::Describer& d) override;
};

}  // namespace salon
