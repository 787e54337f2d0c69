// Engine costs: a frame of a big scene, the tag search, and the overlap step over paint
// dots against an all-pairs reference.
#include <benchmark/benchmark.h>

#include <cmath>
#include <set>

#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/scene_file.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60;

// Moves its object each frame, so the scene has transforms changing during the measurement. All
// instances share the static call count, which is what the frame benchmark reports.
struct Spinner : Component {
  static inline long calls = 0;
  float speed = 1;
  void onFrame() override {
    ++calls;
    glm::vec3 p = transform().localPosition();
    p.x += speed * static_cast<float>(engine().dt());
    // The wrap keeps positions bounded however many iterations the library chooses to run.
    if (p.x > 5) p.x = -5;
    transform().setLocalPosition(p);
  }
};

struct Idle : Component {};  // no frame step

// 5,000 objects in 50 groups of 99 children (plus the groups), 300 of them with a frame step.
void buildBigScene(Engine& e) {
  // Groups count towards the total as well: each pass adds one group and 99 children, so 50 passes
  // give exactly 5,000.
  int made = 0, stepping = 0;
  for (int g = 0; made < 5000; ++g) {
    Object& group = e.create("group" + std::to_string(g));
    ++made;
    for (int i = 0; i < 99 && made < 5000; ++i, ++made) {
      Object& o = e.create("item" + std::to_string(i), &group);
      // Matches i = 7 and i = 57, two children per group, so 100 objects carry the tag that
      // BM_FindByTag searches for.
      o.setTag(i % 50 == 7 ? "soapMask" : "Untagged");
      // Inside this loop the count is never a multiple of 100, because those numbers fall to the
      // groups. Of the 312 multiples of 16 up to 5,000, 12 are lost that way (400, 800 and so on),
      // which leaves 300 on children.
      if (made % 16 == 0 && stepping < 300) {
        o.add<Spinner>();
        ++stepping;
      } else {
        o.add<Idle>();
      }
    }
  }
}

void BM_FrameOfABigScene(benchmark::State& state) {
  Engine e;
  buildBigScene(e);
  for (int i = 0; i < 3; ++i) e.step(kFrame);  // starts and first frames are behind us
  // The count is static and outlives an engine, so it is cleared after the warm-up; the average
  // below then covers timed frames only.
  Spinner::calls = 0;
  for (auto _ : state) e.step(kFrame);
  state.counters["objects"] = static_cast<double>(e.world().liveObjectCount());
  state.counters["frameSteps"] = benchmark::Counter(static_cast<double>(Spinner::calls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameOfABigScene)->Unit(benchmark::kMicrosecond);

void BM_FindByTag(benchmark::State& state) {
  Engine e;
  buildBigScene(e);
  e.step(kFrame);
  size_t found = 0;
  for (auto _ : state) {
    auto v = e.findWithTag("soapMask");
    found = v.size();
    benchmark::DoNotOptimize(v.data());
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_FindByTag);

// ---------------------------------------------------------------- overlaps

struct Touches : Component {
  // Enters and leaves are summed, the same figure that AllPairs counts in its reports.
  long n = 0;
  void onTriggerEnter(BoxCollider&) override { ++n; }
  void onTriggerLeave(BoxCollider&) override { ++n; }
};

struct PaintScene {
  Engine e;
  std::vector<BoxCollider*> colliders;
  Object* brush;
  long frame = 0;
  float spacing = 0, height = 0;

  // `dots` paint dots 0.075 apart over five nail areas, under a zoomed parent as in the game.
  PaintScene(int dots, bool dotsAreTriggers) {
    Object& zoomed = e.create("zoomed_Object");
    zoomed.transform().setLocalScale({1.2f, 1.2f, 1});
    // With 1,000 dots this gives 200 per nail, 13 columns and 16 rows.
    const int perNail = dots / 5;
    const int cols = static_cast<int>(std::ceil(std::sqrt(perNail * 0.75)));  // nails are taller than wide
    const int rows = (perNail + cols - 1) / cols;
    // The spacing is in the zoomed parent's local units, while the height already includes its 1.2
    // scale; moveBrush relies on that difference.
    spacing = cols * 0.075f + 0.4f;
    height = rows * 0.075f * 1.2f;
    const float lift[5] = {-0.6f, 0.3f, 0.6f, 0.2f, -1.0f};
    for (int n = 0; n < 5; ++n) {
      Object& nail = e.create("nail" + std::to_string(n), &zoomed);
      nail.transform().setLocalPosition({(n - 2) * spacing, lift[n], 0});
      // The nails tilt from -14 to 14 degrees in steps of 7, so the boxes are not all
      // axis-aligned.
      nail.transform().setLocalEulerAngles({0, 0, n * 7.0f - 14});
      for (int i = 0; i < perNail; ++i) {
        Object& dot = e.create("msk(Clone)", &nail);
        dot.setTag("nail" + std::to_string(n));
        dot.transform().setLocalPosition({(i % cols) * 0.075f, -(i / cols) * 0.075f, 0});
        auto& c = dot.add<BoxCollider>();
        // Slightly smaller than the 0.075 pitch, so neighbouring dots on a nail do not overlap,
        // even when they are triggers.
        c.size = {0.07f, 0.07f};
        c.isTrigger = dotsAreTriggers;
        colliders.push_back(&c);
      }
    }
    brush = &e.create("brush_red");
    auto& c = brush->add<BoxCollider>();
    c.size = {0.3f, 0.3f};
    // The brush has to be a trigger: when the dots are not, its pairs are the only ones that can
    // be reported.
    c.isTrigger = true;
    brush->add<Touches>();
    colliders.push_back(&c);
    e.step(kFrame);
  }
  // The brush sweeps over the nails, a little each frame.
  void moveBrush() {
    const float t = static_cast<float>(++frame) * 0.02f;
    // Horizontally the brush swings 2.6 spacings either way, past the outer nails' origins at 2;
    // vertically it runs between 0 and -height. The differing sine rates vary the path from sweep
    // to sweep.
    brush->transform().setPosition({2.6f * 1.2f * spacing * std::sin(t), -height / 2 + height / 2 * std::sin(t * 2.3f), 0});
  }
};

void BM_OverlapStep(benchmark::State& state) {
  PaintScene s(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    s.moveBrush();
    s.e.physics().step();
  }
  state.counters["colliders"] = static_cast<double>(s.colliders.size());
  state.counters["reports/step"] =
      benchmark::Counter(static_cast<double>(s.brush->get<Touches>()->n), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OverlapStep)
    ->ArgNames({"dots", "dotTriggers"})
    ->Args({1000, 0})
    ->Args({4000, 0})
    ->Args({10000, 0})
    ->Args({16000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

// The reference: every pair tested each step, the same overlap sets and reports.
struct AllPairs {
  // Pairs touching at the end of the previous step. Each is keyed in the order of the collider
  // list, so that order must stay the same between steps for a pair to be recognised again.
  std::set<std::pair<BoxCollider*, BoxCollider*>> pairs;
  long reports = 0;

  // Rebuilds the whole overlap set, then counts the differences from the last one. The cost is
  // quadratic: 10,001 colliders make about 50 million pairs.
  void step(const std::vector<BoxCollider*>& all) {
    struct Box {
      Corners c;
      float minX, minY, maxX, maxY;
    };
    std::vector<Box> boxes(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
      Box& b = boxes[i];
      // Corners and bounds are worked out once per collider here, not once per pair in the loop
      // below.
      b.c = all[i]->worldCorners();
      b.minX = b.maxX = b.c[0].x;
      b.minY = b.maxY = b.c[0].y;
      for (auto& p : b.c) {
        b.minX = std::min(b.minX, p.x);
        b.maxX = std::max(b.maxX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxY = std::max(b.maxY, p.y);
      }
    }
    std::set<std::pair<BoxCollider*, BoxCollider*>> now;
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t j = i + 1; j < all.size(); ++j) {
        if (!all[i]->isTrigger && !all[j]->isTrigger) continue;
        const Box &a = boxes[i], &b = boxes[j];
        // A cheap bounds test before the exact one for rotated boxes. The comparisons are strict,
        // so bounds that only share an edge do not count as overlapping.
        if (!(a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY)) continue;
        if (cornersOverlap(a.c, b.c)) now.insert({all[i], all[j]});
      }
    // Pairs that are gone count as leaves and new ones as enters: going from {A, B} to {B, C} adds
    // two reports, and B adds none.
    for (auto& p : pairs)
      if (!now.count(p)) ++reports;
    for (auto& p : now)
      if (!pairs.count(p)) ++reports;
    pairs = std::move(now);
  }
};

void BM_OverlapStepAllPairs(benchmark::State& state) {
  PaintScene s(static_cast<int>(state.range(0)), state.range(1) != 0);
  AllPairs ref;
  for (auto _ : state) {
    s.moveBrush();
    ref.step(s.colliders);
  }
  state.counters["colliders"] = static_cast<double>(s.colliders.size());
  state.counters["reports/step"] = benchmark::Counter(static_cast<double>(ref.reports), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OverlapStepAllPairs)
    ->ArgNames({"dots", "dotTriggers"})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Unit(benchmark::kMicrosecond);

// A shipped scene file read, parsed and built into detached objects (thrown away again):
// what every scene change pays before the first frame of the new scene.
void BM_LoadSceneFile(benchmark::State& state, const char* scene) {
  Engine e;
  const std::string path = e.assets().scenePath(scene);
  size_t objects = 0;
  for (auto _ : state) {
    // The result goes out of scope at the end of each iteration, so discarding it is part of the
    // measured time.
    SceneFileResult r = loadSceneFile(e.world(), e.assets(), path);
    if (!r.error.empty()) {
      state.SkipWithError(r.error.c_str());
      break;
    }
    objects = r.roots.size();
  }
  state.counters["roots"] = static_cast<double>(objects);
}
BENCHMARK_CAPTURE(BM_LoadSceneFile, decorationScene, "decorationScene")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadSceneFile, handWashingScene, "handWashingScene")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
