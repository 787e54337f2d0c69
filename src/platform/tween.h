#pragma once
// The tweening facility: move, scale and rotate objects over time with ease curves.
#include <functional>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/describe.h"
#include "platform/ref.h"

namespace engine {

class Object;

// The published easing equations, plus linear, spring and punch.
enum class EaseCurve {
  linear,
  easeInQuad, easeOutQuad, easeInOutQuad,
  easeInCubic, easeOutCubic, easeInOutCubic,
  easeInQuart, easeOutQuart, easeInOutQuart,
  easeInQuint, easeOutQuint, easeInOutQuint,
  easeInSine, easeOutSine, easeInOutSine,
  easeInExpo, easeOutExpo, easeInOutExpo,
  easeInCirc, easeOutCirc, easeInOutCirc,
  easeInBounce, easeOutBounce, easeInOutBounce,
  easeInBack, easeOutBack, easeInOutBack,
  easeInElastic, easeOutElastic, easeInOutElastic,
  spring, punch,
};
enum class LoopMode { none, loop, pingPong };
enum class TweenKind { move, scale, rotate };

// Value of the curve from `start` to `end` at `t` in [0, 1].
float ease(EaseCurve curve, float start, float end, float t);

struct TweenSpec {
  TweenKind kind = TweenKind::move;
  std::optional<float> x, y, z;  // targets; an axis left empty keeps its value
  double time = 0;               // seconds
  double speed = 0;              // when > 0: time = distance to the target / speed
  double delay = 0;              // seconds before it starts
  EaseCurve ease = EaseCurve::linear;
  LoopMode loop = LoopMode::none;
  bool local = false;            // local coordinates (move and rotate); scale is always local
  std::function<void()> onComplete;  // after the last write (never for loops)
};

class Tweens {
 public:
  // Start values are taken now. Replaces a running tween of the same kind on the object.
  void start(Object& object, TweenSpec spec);
  // Cancels every tween of the object.
  void stop(Object& object);
  bool isTweening(const Object& object) const;
  size_t count() const;
  // Advances every tween by dt and writes its values. A tween started before the step
  // in a frame advances in that frame; one started by a completion callback, next frame.
  void step(double dt);

 private:
  struct Running;
  std::vector<std::shared_ptr<Running>> running_;
};

// Shorthands: move to x = 3.67 over 1.0 s, elastic-out  ->
//   tweens.start(obj, moveTo(3.67f, {}, {}, 1.0, EaseCurve::easeOutElastic))
TweenSpec moveTo(std::optional<float> x, std::optional<float> y, std::optional<float> z, double time,
                 EaseCurve ease = EaseCurve::linear);
TweenSpec scaleTo(std::optional<float> x, std::optional<float> y, std::optional<float> z, double time,
                  EaseCurve ease = EaseCurve::linear);
TweenSpec rotateTo(std::optional<float> x, std::optional<float> y, std::optional<float> z, double time,
                   EaseCurve ease = EaseCurve::linear);

template <>
struct EnumNames<EaseCurve> {
  static const std::vector<std::pair<EaseCurve, const char*>> names;
};
template <>
struct EnumNames<LoopMode> {
  static const std::vector<std::pair<LoopMode, const char*>> names;
};

}  // namespace engine
