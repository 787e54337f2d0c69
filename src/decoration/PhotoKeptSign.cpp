/*
 * Compares the engine's count of kept photos with the last one seen on each frame, and runs a
 * timed grow and shrink when it differs.
 */
#include "decoration/PhotoKeptSign.h"

#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/tween.h"

namespace salon {

void PhotoKeptSign::onCreate() {
  seen_ = engine().photos().keptCount();
  object().transform().setLocalScale({0, 0, 1});
}

void PhotoKeptSign::onFrame() {
  const uint64_t kept = engine().photos().keptCount();
  if (kept == seen_) return;
  seen_ = kept;
  start(show());
}

engine::TimedSequence PhotoKeptSign::show() {
  engine().tweens().start(object(), engine::scaleTo(1, 1, {}, 0.35, engine::EaseCurve::easeOutElastic));
  // The wait includes the 0.35 s growth, leaving about 1.65 s at full size.
  co_await engine::seconds(kShownSeconds);
  engine().tweens().start(object(), engine::scaleTo(0, 0, {}, 0.25, engine::EaseCurve::linear));
}

SALON_COMPONENT(PhotoKeptSign);

}  // namespace salon
