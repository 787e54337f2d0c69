#pragma once
// Shared pieces of the game flow tests: an ad object whose requests are read from the
// test ad networks' trace, and a camera.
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
#include "platform/ads/ad_networks.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "support/frame.h"
#include "support/log_capture.h"
#include "support/temp_data.h"

namespace flow_test {

using testing_support::kFrame;

// What the game asked of an engine's test ad networks, one entry per request line of
// their trace, with the ad named by network and kind only ("primary banner: hide").
// The networks' answers (events) and the viewer's actions are left out.
class AdRequests {
 public:
  explicit AdRequests(engine::Engine& e) : ads_(e.adNetworks()) {
    sink_ = ads_.addTraceSink([this](const engine::AdTraceLine& l) { note(l.text); });
  }
  ~AdRequests() { ads_.removeTraceSink(sink_); }
  AdRequests(const AdRequests&) = delete;
  AdRequests& operator=(const AdRequests&) = delete;

  // The ads asked to go on screen ("primary interstitial"), oldest first.
  std::vector<std::string> shows() const {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
      const size_t colon = l.find(": ");
      if (l.compare(colon + 2, 4, "show") == 0) out.push_back(l.substr(0, colon));
    }
    return out;
  }

  std::vector<std::string> lines;  // oldest first

 private:
  void note(const std::string& text) {
    const size_t colon = text.find(": ");
    if (colon == std::string::npos) return;
    std::string ad = text.substr(0, colon);
    const std::string request = text.substr(colon + 2);
    if (ad == "viewer" || request.rfind("event ", 0) == 0) return;
    if (const size_t unit = ad.find(" \""); unit != std::string::npos) ad.erase(unit);
    if (const size_t number = ad.find(" #"); number != std::string::npos) ad.erase(number);
    lines.push_back(ad + ": " + request);
  }

  engine::AdNetworks& ads_;
  int sink_ = 0;
};

class FlowTest : public ::testing::Test {
 protected:
  // A camera tagged as the main one, at an aspect the controllers must change.
  static engine::Camera& addCamera(engine::Engine& e) {
    engine::Object& o = e.create("Main Camera");
    o.setTag("MainCamera");
    o.transform().setLocalPosition({0, 0, -10});
    auto& cam = o.add<engine::Camera>();
    cam.aspect = 1.0f;
    return cam;
  }

  // An ad object with a facade and the ad manager, as the loading scene leaves it for the
  // scenes after it (started, see startAds); `requests` is cleared after that.
  static salon::DravikAds& addAdObject(engine::Engine& e, AdRequests& requests) {
    engine::Object& o = e.create("AdObject");
    auto& ads = o.add<salon::DravikAds>();
    o.add<salon::AdsManager>();
    startAds(e);
    requests.lines.clear();
    return ads;
  }

  // The ad manager's start-up, a secondary banner put up as an earlier scene could have
  // left it, and a second for the loads: from then on every request the facade passes on
  // leaves a line in the trace (hiding a banner that was never made leaves none).
  static void startAds(engine::Engine& e) {
    frames(e, 1);
    salon::AdsManager::instance->Marvo_Banner_Top();
    frames(e, 60);
  }

  static void frames(engine::Engine& e, int n) {
    for (int i = 0; i < n; ++i) e.step(kFrame);
  }
};

}  // namespace flow_test
