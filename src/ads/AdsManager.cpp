#include "ads/AdsManager.h"

#include "platform/engine.h"
#include "platform/registry.h"

namespace salon {

void AdsManager::onCreate() {
  if (AdsManager* live = instance.get(); live && live != this) {
    engine().destroy(object());
    return;
  }
  engine().keepAcrossLoads(object());
  instance = this;
}

void AdsManager::describe(engine::Describer& d) {
  Component::describe(d);
  d.op("Banner_Top_Smart", &AdsManager::Banner_Top_Smart)
      .op("Banner_Bottom_Smart", &AdsManager::Banner_Bottom_Smart)
      .op("Banner_Top_Left", &AdsManager::Banner_Top_Left)
      .op("Banner_Top_Center", &AdsManager::Banner_Top_Center)
      .op("Banner_Top_Right", &AdsManager::Banner_Top_Right)
      .op("Banner_Bottom_Left", &AdsManager::Banner_Bottom_Left)
      .op("Banner_Bottom_Center", &AdsManager::Banner_Bottom_Center)
      .op("Banner_Bottom_Right", &AdsManager::Banner_Bottom_Right)
      .op("Hide_Banner", &AdsManager::Hide_Banner)
      .op("Hide_Marvo_Banner", &AdsManager::Hide_Marvo_Banner)
      .op("ShowMediationBanner_Top", &AdsManager::ShowMediationBanner_Top)
      .op("ShowMediationBanner_Bottom", &AdsManager::ShowMediationBanner_Bottom)
      .op("Show_Kelno_Interstatial", &AdsManager::Show_Kelno_Interstatial)
      .op("ShowMediationInterstatial", &AdsManager::ShowMediationInterstatial)
      .op("Show_Tessu_Video_Ad", &AdsManager::Show_Tessu_Video_Ad)
      .op("Show_Rewarded_Video", &AdsManager::Show_Rewarded_Video);
}

SALON_COMPONENT(AdsManager);

}  // namespace salon
