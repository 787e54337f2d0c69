// Long play: visits in a row, title to title, by a seeded random child who taps and drags
// over whatever takes the pointer in each scene (colliders, UI buttons, the test ads'
// buttons, random points), while the test ad networks change their fill, latency, failures
// and viewer every visit and the network reachability switches now and then. A visit
// still makes progress: after a few random seconds in a scene the driver calls the
// scene's own leaving operation, as its button would.
//
// At the start of each visit (the first frame of the title) it records the live objects
// and the memory. From the third visit on the objects must be exactly as many (the one
// decorated hand the last decoration kept aside, whose size depends on what was painted,
// is counted apart, and only one may be kept); after a warm-up the process's resident
// memory and the heap in use may not grow by more than a few megabytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/runner/ad_settings.h"
#include "flow/GameManager.h"
#include "platform/ads/ad_networks.h"
#include "platform/ads/ad_viewer.h"
#include "platform/ads/primary.h"
#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/pointer.h"
#include "platform/reflect.h"
#include "platform/ui.h"
#include "support/memory.h"

namespace {

using salon::GameManager;
using testing_support::Memory;
using testing_support::memoryNow;

constexpr int kVisits = 200;
constexpr double kDt = 1.0 / 30;
constexpr uint64_t kSeed = 20240611;
// Resident memory and heap may grow this much after the warm-up visits: caches fill
// and the allocator settles during the first visits. A decorated hand kept per visit
// and never freed (about 200 objects, 0.14 MB of heap) goes past it within 30 visits.
constexpr int kWarmUpVisits = 20;
constexpr double kMaxGrowthMB = 4;

size_t subtreeSize(const engine::Object& o) {
  size_t n = 1;
  for (const auto& child : o.children()) n += subtreeSize(*child);
  return n;
}

// A child at the screen: one gesture after another, each a tap or a drag from something
// that takes the pointer (or from anywhere) to anywhere, with pauses between.
class Child {
 public:
  Child(engine::Engine& e, std::mt19937_64& rng) : e_(e), rng_(rng) {}

  // Sets the pointer for the coming frame.
  void act() {
    if (pause_ > 0) {
      --pause_;
      e_.setPointer({at_, false});
      return;
    }
    if (!busy_) begin();
    ++step_;
    const float t = std::min(1.0f, static_cast<float>(step_) / static_cast<float>(frames_));
    at_ = from_ + (to_ - from_) * t;
    if (step_ > frames_) {
      busy_ = false;
      pause_ = uniform(0, 12);
      e_.setPointer({at_, false});
      return;
    }
    e_.setPointer({at_, true});
  }
  // Lets go at once (before a leaving operation, or when a scene changes).
  void letGo() {
    busy_ = false;
    pause_ = 0;
    e_.setPointer({at_, false});
  }
  int gestures() const { return gestures_; }

 private:
  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  float real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
  glm::vec2 anywhere() { return {real(0, e_.screenSize().x), real(0, e_.screenSize().y)}; }

  // Screen points of everything that takes the pointer now.
  std::vector<glm::vec2> targets() {
    std::vector<glm::vec2> out;
    auto& dispatch = e_.pointer();
    if (e_.adNetworks().viewer().fullScreen()) {
      for (const auto& box : {engine::adlayout::closeButton(), engine::adlayout::skipButton(), engine::adlayout::card()})
        out.push_back(dispatch.screenFromCanvas(box.center));
      return out;
    }
    engine::Camera* camera = e_.mainCamera();
    const glm::vec2 screen = e_.screenSize();
    auto onScreen = [&](glm::vec2 p) {
      if (p.x >= 0 && p.y >= 0 && p.x < screen.x && p.y < screen.y) out.push_back(p);
    };
    e_.world().forEach([&](engine::Object& o) {
      if (!o.activeInHierarchy()) return;
      if (auto* button = o.get<engine::Button>(); button && button->enabled() && button->interactable)
        if (auto* image = o.get<engine::Image>()) onScreen(dispatch.screenFromCanvas(image->rectCenter()));
      if (auto* box = o.get<engine::BoxCollider>(); box && box->enabled() && camera) {
        const auto corners = box->worldCorners();
        onScreen(camera->worldToScreen({(corners[0] + corners[2]) * 0.5f, 0}));
      }
    });
    return out;
  }

  void begin() {
    busy_ = true;
    step_ = 0;
    ++gestures_;
    const std::vector<glm::vec2> aims = targets();
    from_ = aims.empty() || uniform(0, 9) == 0 ? anywhere() : aims[static_cast<size_t>(uniform(0, static_cast<int>(aims.size()) - 1))];
    const int kind = uniform(0, 9);
    if (kind < 5) {  // a tap
      to_ = from_;
      frames_ = uniform(1, 3);
    } else if (kind < 8) {  // a drag to another target or anywhere
      to_ = aims.empty() || kind == 7 ? anywhere() : aims[static_cast<size_t>(uniform(0, static_cast<int>(aims.size()) - 1))];
      frames_ = uniform(4, 40);
    } else {  // scribbling about where it pressed (painting, spinning)
      to_ = glm::clamp(from_ + glm::vec2(real(-150, 150), real(-150, 150)), glm::vec2(0), e_.screenSize() - 1.0f);
      frames_ = uniform(10, 60);
    }
  }

  engine::Engine& e_;
  std::mt19937_64& rng_;
  glm::vec2 at_{600, 400}, from_{0}, to_{0};
  bool busy_ = false;
  int step_ = 0, frames_ = 1, pause_ = 0, gestures_ = 0;
};

struct VisitStart {
  int visit = 0;
  double time = 0;
  size_t objects = 0;      // live objects, without the kept decorated hand
  size_t keptObjects = 0;  // the kept decorated hand's objects
  size_t keptHands = 0;    // objects named "zoomed_Object" at the title
  Memory memory;
  int fullScreenAds = 0;  // shown so far
  std::map<std::string, int> scenes;  // scenes entered during the visit before this one
};

class Soak {
 public:
  Soak() : e(config()), child(e, rng) {
    e.log().addSink([this](const engine::LogLine& l) {
      if (l.level != engine::LogLevel::Error) return;
      ++errorLines;
      if (errors.size() < 40 || errors.count(l.text)) errors[l.text]++;
    });
    const std::string file = e.assets().dataDir() + "/config/ads.json";
    if (std::ifstream(file)) {
      EXPECT_EQ(salon::app::loadAdSettingsFile(e.adNetworks(), file), "");
    }
  }

  static engine::EngineConfig config() {
    engine::EngineConfig c;
    c.seed = kSeed;
    return c;  // the store in memory
  }

  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
  bool chance(double p) { return real(0, 1) < p; }
  std::string seconds(double lo, double hi) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", real(lo, hi));
    return buf;
  }

  void command(const std::vector<std::string>& words) {
    EXPECT_EQ(salon::app::runAdWords(e.adNetworks(), words), "") << words[0];
  }

  // The test ad networks behave differently every visit.
  void randomiseAds() {
    for (const char* net : {"primary", "secondary", "video"}) {
      command({net, "fill", chance(0.8) ? "on" : "off"});
      command({net, "latency", seconds(0, 2)});
      if (chance(0.3)) command({net, "fail", "no fill from the soak"});
    }
    const int viewer = uniform(0, 9);
    if (viewer < 6) command({"viewer", "close-after", seconds(0.2, 3)});
    else if (viewer < 8) command({"viewer", "player"});
    else command({"viewer", "manual"});
    const char* results[] = {"failed", "skipped", "finished"};
    command({"video", "result", results[uniform(0, 2)]});
    command({"video", "length", seconds(1, 6)});
    for (const char* placement : {"video", "rewardedVideo"}) command({"video", "ready", placement, chance(0.8) ? "on" : "off"});
  }

  // A full-screen ad the simulated viewer leaves alone is dealt with by the driver.
  void lookAfterFullScreenAd() {
    engine::AdNetworks& ads = e.adNetworks();
    if (!ads.viewer().fullScreen()) {
      adSince = -1;
      return;
    }
    if (adSince < 0) {
      ++fullScreenAds;
      adSince = e.now();
      adPatience = real(0.5, 6);
    }
    if (e.now() - adSince < adPatience) return;
    const engine::FullScreenAd& ad = *ads.viewer().fullScreen();
    const int pick = uniform(0, 9);
    std::vector<std::string> words{"close"};
    if (ad.isVideo() && pick < 3) words = {"skip"};
    else if (pick == 3) words = {"click"};
    else if (pick == 4 && ad.sender.network == "secondary") words = {"secondary", "destroy"};
    else if (pick == 5 && ad.sender.network == "primary" && ad.look == engine::FullScreenAd::Look::RewardedVideo)
      words = {"reward", "coins", "10"};
    command(words);
    if (words[0] == "click" && ads.viewer().fullScreen()) command({"close"});
    adSince = -1;
  }

  void call(const std::string& type, const std::string& op, std::optional<int> argument = std::nullopt) {
    engine::Component* target = nullptr;
    e.world().forEach([&](engine::Object& o) {
      if (!target && o.activeInHierarchy()) target = engine::findComponent(o, type);
    });
    ASSERT_NE(target, nullptr) << "no live " << type << " in " << e.sceneName();
    ASSERT_EQ(engine::invoke(*target, op, argument), "");
  }

  // How long the child plays in a scene before the driver leaves it.
  double playTime(const std::string& scene) {
    if (scene == "mainScene") return real(1.5, 4);
    if (scene == "selectionScene") return real(1.5, 5);
    if (scene == "handWashingScene") return real(3, 14);
    if (scene == "decorationScene") return real(3, 18);
    return 1e9;  // the loading scene and the last scene leave by themselves
  }

  void leave(const std::string& scene) {
    child.letGo();
    if (scene == "mainScene") {
      call("mainSceneScript", "playBtnFun");
    } else if (scene == "selectionScene") {
      call("selectionSceneScript", "selectionBtnsFun", uniform(1, 4));
    } else if (scene == "handWashingScene") {
      call("washingHandScript", "goToNext");
    } else if (scene == "decorationScene") {
      // Mostly home to the title; now and then another hand, which goes on with this visit.
      call("decorationSceneScript", chance(0.8) ? "goToNext_Scene" : "goToNext");
    }
  }

  VisitStart measure(int visit) {
    VisitStart s;
    s.visit = visit;
    s.time = e.now();
    s.objects = e.world().liveObjectCount();
    if (const engine::Object* kept = GameManager::Instance().zoomedObject.get()) {
      s.keptObjects = subtreeSize(*kept);
      s.objects -= s.keptObjects;
    }
    s.keptHands = e.world().countNamed("zoomed_Object");
    s.memory = memoryNow();
    return s;
  }

  // Plays until the title has opened `visits` + 1 times: `visits` whole visits.
  void play(int visits) {
    std::string scene = e.sceneName();
    double leaveAt = 1e9, leftAt = -1, enteredAt = 0, halvesAt = -1, nextReach = real(1, 8);
    std::map<std::string, int> entered;
    int titles = 0;
    while (titles <= visits) {
      if (e.now() >= nextReach) {
        const engine::Reachability r[] = {engine::Reachability::None, engine::Reachability::Carrier,
                                          engine::Reachability::Local};
        e.setReachability(r[uniform(0, 2)]);
        ++reachabilitySwitches;
        nextReach = e.now() + real(1, 15);
      }
      lookAfterFullScreenAd();
      if (leftAt < 0 && e.now() >= leaveAt) {
        leave(scene);
        leftAt = e.now();
      }
      // The washing scene's own switch to its second half, which its next button makes.
      if (scene == "handWashingScene" && halvesAt >= 0 && e.now() >= halvesAt) {
        call("washingHandScript", "goToNextScene");
        halvesAt = -1;
      }
      child.act();
      e.step(kDt);
      ++frames;
      if (e.sceneName() != scene) {
        scene = e.sceneName();
        entered[scene]++;
        sceneEntries[scene]++;
        child.letGo();
        enteredAt = e.now();
        leftAt = -1;
        leaveAt = e.now() + playTime(scene);
        halvesAt = scene == "handWashingScene" && chance(0.5) ? e.now() + real(0.5, leaveAt - e.now()) : -1;
        if (scene == "mainScene") {
          VisitStart s = measure(++titles);
          s.scenes = entered;
          s.fullScreenAds = fullScreenAds;
          entered.clear();
          starts.push_back(s);
          if (titles <= visits) randomiseAds();
        }
      }
      // A scene that outstays its leaving (or a loading pass that never ends) is stuck.
      const double stuckAfter = leftAt >= 0 ? leftAt + 10 : enteredAt + 40;
      if (e.now() > stuckAfter && (leftAt >= 0 || scene == "LoadingScene" || scene == "lastScene")) {
        FAIL() << "stuck in " << scene << " at t=" << e.now() << " (visit " << titles << ")";
      }
    }
  }

  // What the log sink writes goes before the engine, which may still log while it is taken down.
  std::mt19937_64 rng{kSeed};
  std::vector<VisitStart> starts;
  std::map<std::string, int> errors;
  long errorLines = 0;
  long frames = 0;
  int fullScreenAds = 0, reachabilitySwitches = 0;
  std::map<std::string, int> sceneEntries;
  double adSince = -1, adPatience = 0;
  engine::Engine e;
  Child child;
};

TEST(Soak, TwoHundredVisitsKeepObjectsAndMemoryFlat) {
  Soak soak;
  ASSERT_TRUE(soak.e.loadSceneNow("LoadingScene"));  // as the game opens: number 0 leads to the title
  soak.play(kVisits);
  ASSERT_FALSE(HasFatalFailure());
  const auto& s = soak.starts;
  ASSERT_EQ(s.size(), static_cast<size_t>(kVisits) + 1);

  std::printf("soak: %d visits, %ld frames, %.0f s of game time, %d gestures, %ld error lines\n", kVisits,
              soak.frames, soak.e.now(), soak.child.gestures(), soak.errorLines);
  std::printf("soak: visit  objects  kept  rss MB  heap MB  ads\n");
  for (const VisitStart& v : s)
    if (v.visit <= 3 || v.visit % 20 == 0 || v.visit == kVisits + 1)
      std::printf("soak: %5d  %7zu  %4zu  %6.1f  %7.2f  %3d\n", v.visit, v.objects, v.keptObjects, v.memory.rssMB,
                  v.memory.heapMB, v.fullScreenAds);
  std::printf("soak: %d full-screen ads, %d reachability switches; scenes entered:", soak.fullScreenAds,
              soak.reachabilitySwitches);
  for (const auto& [scene, n] : soak.sceneEntries) std::printf(" %s %d", scene.c_str(), n);
  std::printf("\n");
  for (const auto& [text, n] : soak.errors) std::printf("soak: error line x%d: %s\n", n, text.c_str());
  std::printf("soak: primary banner views the network still holds: %zu; links opened: %zu\n",
              soak.e.adNetworks().primary().banners().size(), soak.e.links().opened().size());

  // Every visit went through the whole road.
  for (size_t i = 1; i < s.size(); ++i) {
    SCOPED_TRACE("visit " + std::to_string(s[i - 1].visit));
    for (const char* scene : {"selectionScene", "handWashingScene", "decorationScene", "LoadingScene"})
      EXPECT_GE(s[i].scenes.count(scene) ? s[i].scenes.at(scene) : 0, 1) << scene;
  }

  const size_t objects = s[2].objects;
  for (const VisitStart& v : s) {
    EXPECT_LE(v.keptHands, 1u) << "visit " << v.visit << ": decorated hands pile up";
    if (v.visit >= 3) {
      EXPECT_EQ(v.objects, objects) << "visit " << v.visit;
    }
  }

  const Memory base = s[kWarmUpVisits - 1].memory;
  double rssPeak = 0, heapPeak = 0;
  for (size_t i = kWarmUpVisits; i < s.size(); ++i) {
    rssPeak = std::max(rssPeak, s[i].memory.rssMB - base.rssMB);
    heapPeak = std::max(heapPeak, s[i].memory.heapMB - base.heapMB);
  }
  std::printf("soak: after visit %d: rss grew at most %.2f MB, heap at most %.2f MB\n", kWarmUpVisits, rssPeak,
              heapPeak);
  EXPECT_LT(heapPeak, kMaxGrowthMB);
  if (!testing_support::kResidentMemoryMeansLittle) EXPECT_LT(rssPeak, kMaxGrowthMB);
}

}  // namespace
