/*
 * Polls the controller each frame for the number of stages left behind, and sets the visibility,
 * picture and size of the marks from that number alone, keeping no progress of its own.
 */
#include "decoration/StageMarks.h"

#include "decoration/decorationSceneScript.h"
#include "platform/registry.h"
#include "platform/render.h"

namespace salon {

using namespace engine;

SALON_COMPONENT(StageMarks);

void StageMarks::describe(Describer& d) {
  Component::describe(d);
  d.field("marks", marks).field("toCome", toCome).field("done", done);
}

void StageMarks::showRow(bool shown) {
  for (auto& mark : marks)
    if (mark && mark->activeSelf() != shown) mark->setActive(shown);
}

void StageMarks::onFrame() {
  const decorationSceneScript* controller = decorationSceneScript::instance.get();
  const std::optional<int> left = controller ? controller->stagesLeftBehind() : std::nullopt;
  showRow(left.has_value());
  if (!left) return;
  for (size_t k = 0; k < marks.size(); ++k) {
    Object* mark = marks[k].get();
    SpriteRenderer* picture = mark ? mark->get<SpriteRenderer>() : nullptr;
    if (!picture) continue;
    const int stage = static_cast<int>(k);
    // With 2 stages left behind, marks 0 and 1 are done, mark 2 is still to come but enlarged, and
    // mark 3 is plain.
    picture->sprite = stage < *left ? done : toCome;
    const float scale = stage == *left ? kCurrentScale : 1.0f;
    mark->transform().setLocalScale({scale, scale, 1});
  }
}

}  // namespace salon
