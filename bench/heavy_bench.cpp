// The heaviest moments of a visit, one engine frame each: the rinse, while the shower is
// dragged with every foam spot on the hand, and the brush dragged over the fifth nail with
// every earlier dot and item in place. Each also with the foam spots or paint dots
// multiplied by 4 and by 16, to show how a frame grows. And a whole headless visit
// against the game time it covers.
//
// Goals, read by tools/bench_table.py: a counter goal_ms is a goal for the time of one
// iteration; goal_min_NAME a lower bound for the counter NAME.
#include <benchmark/benchmark.h>

#include <chrono>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/runner/options.h"
#include "app/runner/script_player.h"
#include "app/runner/session.h"
#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/reflect.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "washing/washingHandScript.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kFrameGoalMs = 0.25;  // one frame of the game's heaviest moment, on one core

void frames(engine::Engine& e, int n) {
  for (int i = 0; i < n; ++i) e.step(kFrame);
}

glm::vec2 screenOf(engine::Engine& e, glm::vec2 world) { return e.mainCamera()->worldToScreen({world, 0}); }

void pointer(engine::Engine& e, glm::vec2 world, bool held) { e.setPointer({screenOf(e, world), held}); }

// A bindable operation, as the button bound to it calls it.
void call(engine::Component& c, const char* operation, std::optional<int> argument = {}) {
  const engine::Reflection r = engine::Reflection::of(c);  // owns the entries
  const engine::OperationEntry* op = r.operation(operation);
  if (!op) std::abort();
  op->op(c, argument);
}

glm::vec2 colliderCentre(engine::Object& o) {
  const auto corners = o.get<engine::BoxCollider>()->worldCorners();
  return (corners[0] + corners[2]) * 0.5f;
}

// Copies of `objects` under their own parents, each shifted by the offsets (local units).
void multiply(engine::Engine& e, const std::vector<engine::Object*>& objects, const std::vector<glm::vec2>& offsets) {
  for (engine::Object* o : objects)
    for (glm::vec2 d : offsets) {
      engine::Object& copy = e.instantiate(*o, o->parent());
      copy.transform().setLocalPosition(o->transform().localPosition() + glm::vec3(d, 0));
    }
}

// k = m * m: offsets that turn a grid of `step` into one of step / m.
std::vector<glm::vec2> finerGrid(int k, glm::vec2 step) {
  const int m = static_cast<int>(std::lround(std::sqrt(k)));
  std::vector<glm::vec2> out;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j)
      if (i || j) out.push_back({step.x * i / m, step.y * j / m});
  return out;
}

void reportGoal(benchmark::State& state, int k) {
  state.counters["goal_ms"] = kFrameGoalMs * k;  // the budget grows with the load, no faster
}

// ---------------------------------------------------------------- the rinse

struct Rinse {
  engine::Engine e;
  std::vector<engine::SpriteRenderer*> foam;
  engine::Object* shower = nullptr;
  glm::vec2 held{0};

  explicit Rinse(int k) {
    engine::resetStatics();
    salon::GameManager::Instance().handSelection = 2;
    if (!e.loadSceneNow("handWashingScene")) std::abort();
    frames(e, 60);
    salon::washingHandScript* c = salon::washingHandScript::instance.get();
    call(*c, "goToNextScene");  // to the washing half, behind the loading screen
    frames(e, 240);
    std::vector<engine::Object*> spots = e.findWithTag("soapMask");
    if (spots.empty()) std::abort();
    multiply(e, spots, finerGrid(k, {0.3f, 0.3f}));
    frames(e, 1);
    for (engine::Object* s : e.findWithTag("soapMask")) foam.push_back(s->get<engine::SpriteRenderer>());
    foam_();
    call(*c, "toolKitFun", 3);  // the shower slides in and can be taken after 0.7 s
    frames(e, 60);
    shower = e.find("shower");
    held = colliderCentre(*shower);
    pointer(e, held, true);
    frames(e, 1);
  }
  // Every spot foamy, as the soap leaves them.
  void foam_() {
    for (auto* r : foam) r->color.a = 1;
  }
};

void BM_RinseFrame(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  auto r = std::make_unique<Rinse>(k);
  int frame = 0;
  for (auto _ : state) {
    // 0.01 of foam goes per frame: top the spots up before the rinse can finish.
    if (++frame % 60 == 0) r->foam_();
    const float a = 0.15f * static_cast<float>(frame);
    pointer(r->e, r->held + glm::vec2(-1.5f + 1.2f * std::cos(a), -1.5f + 0.8f * std::sin(a)), true);
    r->e.step(kFrame);
  }
  if (salon::GameManager::Instance().selectedTool != 3) state.SkipWithError("the shower was not rinsing");
  state.counters["foam_spots"] = static_cast<double>(r->foam.size());
  state.counters["objects"] = static_cast<double>(r->e.world().liveObjectCount());
  reportGoal(state, k);
}
BENCHMARK(BM_RinseFrame)->ArgName("x")->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- painting the fifth nail

struct Painting {
  engine::Engine e;
  salon::decorationSceneScript* c = nullptr;
  size_t dots = 0;
  glm::vec2 centre{0};

  explicit Painting(int k) {
    engine::resetStatics();
    salon::GameManager::Instance().handSelection = 2;
    if (!e.loadSceneNow("decorationScene")) std::abort();
    c = salon::decorationSceneScript::instance.get();
    frames(e, 120);
    for (int nail = 1; nail <= 5; ++nail) {
      const glm::vec2 button = colliderCentre(*c->nailButtons[nail - 1]);
      pointer(e, button, true);
      frames(e, 1);
      pointer(e, button, false);
      frames(e, 70);
      engine::Object& area = *c->coloredNails[nail - 1];
      denser(area, k);
      c->nailPoslishSelected(1 + nail);
      for (auto& dot : area.children()) {
        if (auto* r = dot->get<engine::SpriteRenderer>()) r->sprite = c->nailsDotCollection[nail];
        if (auto* m = dot->get<engine::SpriteMask>()) m->sprite = c->nailsDotCollection[nail];
      }
      dots += area.children().size();
      if (nail < 5) {
        c->resetPositionFun();
        frames(e, 70);
      }
    }
    everyItemOn();
    frames(e, 70);
    centre = glm::vec2(c->coloredNails[4]->transform().position());
    // In painting mode a press on the nail brings the brush's tip to the pointer and takes it.
    pointer(e, centre, true);
    frames(e, 1);
  }
  // One frame of the stroke: the brush held down, circling the nail's centre.
  void brush(int frame) {
    const float a = 0.2f * static_cast<float>(frame);
    pointer(e, centre + glm::vec2(0.9f * std::cos(a), 0.7f * std::sin(a)), true);
    e.step(kFrame);
  }
  // The nail's grid of dots made k times as fine.
  void denser(engine::Object& area, int k) {
    std::vector<engine::Object*> grid;
    for (auto& dot : area.children()) grid.push_back(dot.get());
    if (k == 1 || grid.size() < 2) return;
    const glm::vec3 a = grid[0]->transform().localPosition(), b = grid[1]->transform().localPosition();
    const float step = std::abs(b.x - a.x);
    multiply(e, grid, finerGrid(k, {step, -step}));
  }
  void everyItemOn() {
    using S = salon::decorationSceneScript;
    struct Kind {
      std::vector<engine::Ref<engine::Object>>* list;
      void (S::*apply)(int);
      const char* tag;
    };
    const Kind kinds[] = {{&c->animalMasks, &S::applyAnimalMask, "animalMask"},
                          {&c->patternMasks, &S::applyPatters, "patternMask"},
                          {&c->expressionMasks, &S::applyExpressions, "expressionMask"},
                          {&c->stickersMasks, &S::applyStickers, "stickerMask"},
                          {&c->diamondsMasks, &S::applyDiamonds, "diamondMask"},
                          {&c->tatoosMasks, &S::applyTatoos, "tatoosMask"}};
    for (const Kind& kind : kinds)
      for (int n = 1; n <= static_cast<int>(kind.list->size()); ++n) {
        (c->*kind.apply)(n);
        (*kind.list)[n - 1]->setTag(kind.tag);  // final, as closing its panel makes it
      }
    c->applyJewelery(1);
  }
};

void BM_PaintFrame(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  auto p = std::make_unique<Painting>(k);
  engine::BoxCollider* area = p->c->maskColliders[4]->get<engine::BoxCollider>();
  int frame = 0;
  auto brush = [&] { p->brush(frame++); };
  // The press sets the nail gliding into place; the figure is the stroke after it, the
  // same frames whatever the number of iterations.
  engine::Object* zoomed = p->e.find("zoomed_Object");
  auto placement = [&] { return zoomed ? zoomed->transform().worldMatrix() : glm::mat4(1); };
  int settling = 0, still = 0;
  for (glm::mat4 last = placement(); settling < 600 && still < 90; ++settling) {
    brush();
    const glm::mat4 now = placement();
    still = now == last ? still + 1 : 0;
    last = now;
  }
  state.counters["settling_frames"] = settling;
  for (auto _ : state) brush();
  if (!area->enabled()) state.SkipWithError("the brush was not being dragged");
  state.counters["dots"] = static_cast<double>(p->dots);
  state.counters["objects"] = static_cast<double>(p->e.world().liveObjectCount());
  reportGoal(state, k);
}
BENCHMARK(BM_PaintFrame)->ArgName("x")->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// The stroke's first frames, while the pressed nail glides into place and every dot of the
// zoomed hand moves each frame: timed frame by frame from the press, on a fresh scene each time.
void BM_GlideFrame(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  constexpr int kFrames = 150;  // the press to the nail at rest
  size_t dots = 0;
  for (auto _ : state) {
    auto p = std::make_unique<Painting>(k);
    dots = p->dots;
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFrames; ++frame) p->brush(frame);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(spent.count() / kFrames);
  }
  state.counters["dots"] = static_cast<double>(dots);
  reportGoal(state, k);
}
BENCHMARK(BM_GlideFrame)->ArgName("x")->Arg(1)->Arg(4)->Arg(16)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- a whole visit

// The scenario visit_full (title, hand selection, the washing scene, five nails, photo,
// title) through the headless runner, log lines and all, with nothing printed.
void BM_HeadlessVisit(benchmark::State& state) {
  salon::app::Options options;
  options.script = std::string(SALON_DATA_DIR) + "/tests/scenarios/visit_full.txt";
  options.store = ":memory:";
  double game = 0;
  for (auto _ : state) {
    engine::resetStatics();  // each visit as in a new process
    salon::app::Session session(options);
    session.output = [](const std::string&) {};
    salon::app::ScriptPlayer player(session);
    player.loadScript(options.script);
    if (player.run() != 0) {
      state.SkipWithError(("the visit failed: " + player.outcome().message).c_str());
      break;
    }
    game = session.engine().now();
  }
  state.counters["game_s"] = game;
  // Game seconds played per second of wall time.
  state.counters["x_real_time"] = benchmark::Counter(game, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["goal_min_x_real_time"] = 1000;
}
BENCHMARK(BM_HeadlessVisit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
