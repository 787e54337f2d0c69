#pragma once
// Shared pieces of the game flow tests: a clean process state per test, an ad manager
// that writes down what the facade asks of it, and a camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "ads/DravikAds.h"
#include "flow/BgSoundScript.h"
#include "flow/GameManager.h"
#include "flow/LoadingScene.h"
#include "flow/mainSceneScript.h"
#include "flow/selectionSceneScript.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "support/log_capture.h"
#include "support/temp_data.h"

namespace flow_test {

constexpr double kFrame = 1.0 / 60;

// Every static the flow keeps, back to its program-start value.
inline void resetProcessState() {
  salon::GameManager::resetForTests();
  salon::LoadingScene::resetForTests();
  salon::DravikAds::resetForTests();
  salon::AdsManager::instance.reset();
  salon::BgSoundScript::instance.reset();
  salon::mainSceneScript::instance.reset();
  salon::selectionSceneScript::instance.reset();
}

// Writes each forwarded request into a shared journal.
class RecordingAdsManager : public salon::AdsManager {
 public:
  explicit RecordingAdsManager(std::vector<std::string>* journal = nullptr) : journal_(journal) {}
  void Banner_Top_Smart() override { note("Banner_Top_Smart"); }
  void Banner_Bottom_Smart() override { note("Banner_Bottom_Smart"); }
  void Banner_Top_Left() override { note("Banner_Top_Left"); }
  void Banner_Top_Center() override { note("Banner_Top_Center"); }
  void Banner_Top_Right() override { note("Banner_Top_Right"); }
  void Banner_Bottom_Left() override { note("Banner_Bottom_Left"); }
  void Banner_Bottom_Center() override { note("Banner_Bottom_Center"); }
  void Banner_Bottom_Right() override { note("Banner_Bottom_Right"); }
  void Hide_Banner() override { note("Hide_Banner"); }
  void Hide_Marvo_Banner() override { note("Hide_Marvo_Banner"); }
  void ShowMediationBanner_Top() override { note("ShowMediationBanner_Top"); }
  void ShowMediationBanner_Bottom() override { note("ShowMediationBanner_Bottom"); }
  void Show_Kelno_Interstatial() override { note("Show_Kelno_Interstatial"); }
  void ShowMediationInterstatial() override { note("ShowMediationInterstatial"); }
  void Show_Tessu_Video_Ad() override { note("Show_Tessu_Video_Ad"); }
  void Show_Rewarded_Video() override { note("Show_Rewarded_Video"); }

 private:
  void note(const char* what) {
    if (journal_) journal_->push_back(what);
  }
  std::vector<std::string>* journal_;
};

class FlowTest : public ::testing::Test {
 protected:
  FlowTest() { resetProcessState(); }
  ~FlowTest() override { resetProcessState(); }

  // A camera tagged as the main one, at an aspect the controllers must change.
  static engine::Camera& addCamera(engine::Engine& e) {
    engine::Object& o = e.create("Main Camera");
    o.setTag("MainCamera");
    o.transform().setLocalPosition({0, 0, -10});
    auto& cam = o.add<engine::Camera>();
    cam.aspect = 1.0f;
    return cam;
  }

  // An ad object with a facade and a recording ad manager, as the loading scene holds it.
  static salon::DravikAds& addAdObject(engine::Engine& e, std::vector<std::string>* journal,
                                       const std::string& name = "AdObject") {
    engine::Object& o = e.create(name);
    auto& ads = o.add<salon::DravikAds>();
    o.add<RecordingAdsManager>(journal);
    return ads;
  }
};

}  // namespace flow_test
