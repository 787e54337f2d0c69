// The test ad networks' settings file (config/ads.json, --ads FILE) from the fuzzer.
// Every input is taken whole or refused with a message, and a refused one changes no
// setting. What is taken then plays: an interstitial, a banner, the rewarded video and
// both video placements are loaded and shown over a few seconds of game time, so that
// the settings reach the networks and the viewer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/runner/ad_settings.h"
#include "fuzz_support.h"
#include "platform/ads/ad_networks.h"
#include "platform/ads/ad_viewer.h"
#include "platform/ads/primary.h"
#include "platform/ads/video.h"
#include "platform/engine.h"

namespace {

// An engine with an empty data folder: nothing to scan, so one per input costs little
// and no setting carries over to the next input.
engine::EngineConfig config() {
  engine::EngineConfig c;
  c.dataDir = "/nonexistent";
  return c;
}

void play(engine::Engine& e, engine::AdNetworks& ads) {
  auto run = [&](double seconds) {
    for (double t = 0; t < seconds; t += 0.25) e.step(0.25);
  };
  auto interstitial = ads.primary().createInterstitial("fuzz-interstitial");
  auto banner = ads.primary().createBanner("fuzz-banner", engine::BannerSize::Smart, engine::BannerPlace::Bottom);
  const auto& rewarded = ads.primary().rewardedVideo();
  interstitial->load({});
  banner->load({});
  rewarded->load({}, "fuzz-rewarded");
  ads.video().initialize("fuzz", true, engine::AdRequest{true});
  run(3);
  interstitial->show();
  run(3);
  rewarded->show();
  run(3);
  for (const char* placement : {"video", "rewardedVideo"}) {
    ads.video().show(placement, [](engine::ShowResult) {});
    run(3);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::Engine e(config());
  engine::AdNetworks& ads = e.adNetworks();
  size_t traced = 0;
  ads.addTraceSink([&](const engine::AdTraceLine&) { ++traced; });
  const std::string err = salon::app::loadAdSettings(ads, text);
  if (!err.empty()) {
    fuzzing::note(err);
    if (traced != 0) fuzzing::broken("a refused file changed a setting: " + err);
    return 0;
  }
  fuzzing::note("taken: " + std::to_string(traced) + " settings");
  play(e, ads);
  return 0;
}
