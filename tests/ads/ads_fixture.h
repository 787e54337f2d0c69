#pragma once
// Shared pieces of the ad tests: an engine with its test ad networks, the trace and log
// lines they produce, and an ad object with known identifiers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "ads/DravikAds.h"
#include "platform/ads/ad_networks.h"
#include "platform/ads/ad_viewer.h"
#include "platform/ads/primary.h"
#include "platform/ads/secondary.h"
#include "platform/ads/video.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "support/frame.h"
#include "support/log_capture.h"
#include "support/temp_data.h"

namespace ads_test {

using testing_support::kFrame;
using engine::AdNetworkId;
using engine::ViewerMode;

// The identifiers every ad object of these tests carries.
struct Ids {
  static constexpr const char* app = "app-A";
  static constexpr const char* banner = "banner-A";
  static constexpr const char* interstitial = "inter-A";
  static constexpr const char* rewarded = "rewarded-A";
  static constexpr const char* marvoBanner = "m-banner";
  static constexpr const char* marvoInterstitial = "m-inter";
  static constexpr const char* marvoRewarded = "m-rewarded";
  static constexpr const char* game = "game-T";
};

class AdsTest : public ::testing::Test {
 protected:
  // `storeFile` empty: the store is kept in memory; else a file of that name in `data`.
  explicit AdsTest(const std::string& storeFile = {})
      : e(engine::EngineConfig{data.path(), storeFile.empty() ? std::string() : data.file(storeFile)}), logs(e.log()) {
    sink_ = ads().addTraceSink([this](const engine::AdTraceLine& l) { trace.push_back(l); });
  }

  engine::AdNetworks& ads() { return e.adNetworks(); }
  engine::AdViewer& viewer() { return ads().viewer(); }
  // The script's `ads close`: there must be an ad to close.
  void closeAd() {
    ASSERT_NE(viewer().fullScreen(), nullptr);
    viewer().close();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) e.step(kFrame);
  }
  // Frames of 1/60 s until `seconds` more of game time have passed.
  void run(double seconds) {
    const double until = e.now() + seconds;
    while (e.now() + 1e-6 < until) e.step(kFrame);
  }

  // An ad object with a facade and the real ad manager, as the loading scene holds it:
  // the facade first unless `managerFirst`. Each identifier is the one of `Ids` followed
  // by `suffix`.
  salon::AdsManager& addAdObject(const std::string& name = "AdObject", bool managerFirst = false,
                                 const std::string& suffix = {}) {
    engine::Object& o = e.create(name);
    o.setActive(false);  // the identifiers are set before the facade's creation publishes them
    salon::AdsManager* manager = managerFirst ? &o.add<salon::AdsManager>() : nullptr;
    auto& facade = o.add<salon::DravikAds>();
    if (!manager) manager = &o.add<salon::AdsManager>();
    facade.AndroidAppID = Ids::app + suffix;
    facade.AndroidBannerID = Ids::banner + suffix;
    facade.AndroidInterstatialID = Ids::interstitial + suffix;
    facade.AndroidRewardedID = Ids::rewarded + suffix;
    facade.MarvoAndroidBannerID = Ids::marvoBanner + suffix;
    facade.MarvoAndroidInterstatialID = Ids::marvoInterstitial + suffix;
    facade.MarvoAndroidRewardedID = Ids::marvoRewarded + suffix;
    facade.TessuAndroidID = Ids::game + suffix;
    o.setActive(true);
    return *manager;
  }

  // Trace lines containing `text`, from index `from` on.
  size_t traced(const std::string& text, size_t from = 0) const {
    size_t n = 0;
    for (size_t i = from; i < trace.size(); ++i) n += trace[i].text.find(text) != std::string::npos;
    return n;
  }
  // Game time of the first trace line containing `text` from index `from` on (-1: none).
  double tracedAt(const std::string& text, size_t from = 0) const {
    for (size_t i = from; i < trace.size(); ++i)
      if (trace[i].text.find(text) != std::string::npos) return trace[i].time;
    return -1;
  }
  std::string traceDump() const {
    std::string s;
    for (auto& l : trace) s += "  [" + std::to_string(l.time) + "] " + l.text + "\n";
    return s;
  }

  testing_support::TempData data;
  engine::Engine e;
  testing_support::LogCapture logs;
  std::vector<engine::AdTraceLine> trace;

 private:
  int sink_ = 0;
};

}  // namespace ads_test
