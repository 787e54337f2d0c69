// One engine frame of the decoration scene with five painted nails and every item on,
// while the brush is dragged over the last nail (paint area live against every dot).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/registry.h"

namespace {

constexpr double kFrame = 1.0 / 60;

struct DecoratedHand {
  engine::Engine e;
  salon::decorationSceneScript* c = nullptr;
  size_t dots = 0;
  glm::vec2 centre{0};

  void frames(int n) {
    for (int i = 0; i < n; ++i) e.step(kFrame);
  }
  void paintAll(int nail, int colour) {
    for (auto& dot : c->coloredNails[nail - 1]->children()) {
      dot->get<engine::SpriteRenderer>()->sprite = c->nailsDotCollection[colour - 1];
      dot->get<engine::SpriteMask>()->sprite = c->nailsDotCollection[colour - 1];
    }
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
    for (const Kind& k : kinds)
      for (int n = 1; n <= static_cast<int>(k.list->size()); ++n) {
        (c->*k.apply)(n);
        (*k.list)[n - 1]->setTag(k.tag);  // final, as closing its panel makes it
      }
    c->applyExpressions(static_cast<int>(c->expressionMasks.size()));  // and a copy
    c->applyJewelery(1);
  }

  DecoratedHand() {
    engine::resetStatics();
    salon::GameManager::Instance().handSelection = 2;
    if (!e.loadSceneNow("decorationScene")) std::abort();
    c = salon::decorationSceneScript::instance.get();
    frames(120);
    for (int nail = 1; nail <= 5; ++nail) {
      // Tapped, as a player does (the grid is taken one frame into the zoom).
      engine::BoxCollider* button = c->nailButtons[nail - 1]->get<engine::BoxCollider>();
      const auto corners = button->worldCorners();
      const glm::vec2 middle = (corners[0] + corners[2]) * 0.5f;
      press(middle, true);
      press(middle, false);
      frames(70);
      c->nailPoslishSelected(1 + nail);
      paintAll(nail, 1 + nail);
      dots += c->coloredNails[nail - 1]->children().size();
      if (nail < 5) {
        c->resetPositionFun();
        frames(70);
      }
    }
    everyItemOn();
    frames(70);
    centre = glm::vec2(c->coloredNails[4]->transform().position());
    // Press on the nail: in painting mode the brush's tip comes to the pointer and is dragged.
    press(centre, true);
  }
  void press(glm::vec2 world, bool held) {
    e.setPointer({e.mainCamera()->worldToScreen({world, 0}), held});
    frames(1);
  }
};

void BM_DecorationFrameWhilePainting(benchmark::State& state) {
  auto hand = std::make_unique<DecoratedHand>();
  engine::BoxCollider* area = hand->c->maskColliders[4]->get<engine::BoxCollider>();
  int frame = 0;
  for (auto _ : state) {
    const float a = 0.2f * static_cast<float>(frame++);
    const glm::vec2 p = hand->centre + glm::vec2(0.9f * std::cos(a), 0.7f * std::sin(a));
    hand->e.setPointer({hand->e.mainCamera()->worldToScreen({p, 0}), true});
    hand->e.step(kFrame);
  }
  if (!area->enabled()) state.SkipWithError("the brush was not being dragged");
  state.counters["dots"] = static_cast<double>(hand->dots);
  state.counters["objects"] = static_cast<double>(hand->e.world().liveObjectCount());
}
BENCHMARK(BM_DecorationFrameWhilePainting)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
