/*
 * Moves, scales and rotates objects over time along easing curves. start() turns a spec into a
 * Running record holding the start value, the target and the timing, and retires any unfinished
 * tween of the same kind on that object. step() advances the records, asks ease() for the value at
 * the current fraction and writes it to the object's transform. Records are ended by setting their
 * done flag and are erased only at the end of step(), which lets completion callbacks start or
 * stop tweens while the list is being walked.
 */
#include "platform/tween.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/object.h"

namespace engine {

namespace {

constexpr double kPi = std::numbers::pi;

// Four parabolas of equal steepness, shifted so that neighbours meet at height 1. Since n equals d
// * d, the first reaches 1 at t = 1 / d; the second, centred on 1.5 / d, starts there at 0.25 +
// 0.75 = 1.
double bounceOut(double t) {
  constexpr double n = 7.5625, d = 2.75;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5 / d;
    return n * t * t + 0.75;
  }
  if (t < 2.5 / d) {
    t -= 2.25 / d;
    return n * t * t + 0.9375;
  }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}

// A sine of period p under a growing exponential. The shift s is a quarter period, which puts the
// sine at -1 when t is 1, so the result lands on 1. Near t = 0 it is small but not exactly 0, and
// ease() supplies the exact start.
double elasticIn(double t) {
  constexpr double p = 0.3, s = p / 4;
  t -= 1;
  return -(std::pow(2.0, 10 * t) * std::sin((t - s) * (2 * kPi) / p));
}

double elasticOut(double t) {
  constexpr double p = 0.3, s = p / 4;
  return std::pow(2.0, -10 * t) * std::sin((t - s) * (2 * kPi) / p) + 1;
}

// The two halves meet at 0.5: the first is the growing swing at half height, the second the
// decaying one. The period is 0.45 in doubled time.
double elasticInOut(double t) {
  constexpr double p = 0.3 * 1.5, s = p / 4;
  t *= 2;
  if (t < 1) {
    t -= 1;
    return -0.5 * (std::pow(2.0, 10 * t) * std::sin((t - s) * (2 * kPi) / p));
  }
  t -= 1;
  return std::pow(2.0, -10 * t) * std::sin((t - s) * (2 * kPi) / p) * 0.5 + 1;
}

// The equations with start 0 and change 1, for t strictly inside (0, 1); every curve
// is start + (end - start) * f(t).
double unit(EaseCurve curve, double t) {
  constexpr double back = 1.70158;
  // The InOut cases double t and play the "in" shape at half height, then shift t and play the
  // "out" shape for the rest. For easeInOutCubic at 0.75, t becomes 1.5, then -0.5, giving 0.5 *
  // (-0.125 + 2) = 0.9375.
  switch (curve) {
    case EaseCurve::linear: return t;

    case EaseCurve::easeInQuad: return t * t;
    case EaseCurve::easeOutQuad: return -t * (t - 2);
    case EaseCurve::easeInOutQuad:
      t *= 2;
      if (t < 1) return 0.5 * t * t;
      t -= 1;
      return -0.5 * (t * (t - 2) - 1);

    case EaseCurve::easeInCubic: return t * t * t;
    case EaseCurve::easeOutCubic: t -= 1; return t * t * t + 1;
    case EaseCurve::easeInOutCubic:
      t *= 2;
      if (t < 1) return 0.5 * t * t * t;
      t -= 2;
      return 0.5 * (t * t * t + 2);

    case EaseCurve::easeInQuart: return t * t * t * t;
    case EaseCurve::easeOutQuart: t -= 1; return -(t * t * t * t - 1);
    case EaseCurve::easeInOutQuart:
      t *= 2;
      if (t < 1) return 0.5 * t * t * t * t;
      t -= 2;
      return -0.5 * (t * t * t * t - 2);

    case EaseCurve::easeInQuint: return t * t * t * t * t;
    case EaseCurve::easeOutQuint: t -= 1; return t * t * t * t * t + 1;
    case EaseCurve::easeInOutQuint:
      t *= 2;
      if (t < 1) return 0.5 * t * t * t * t * t;
      t -= 2;
      return 0.5 * (t * t * t * t * t + 2);

    case EaseCurve::easeInSine: return 1 - std::cos(t * kPi / 2);
    case EaseCurve::easeOutSine: return std::sin(t * kPi / 2);
    case EaseCurve::easeInOutSine: return -0.5 * (std::cos(kPi * t) - 1);

    case EaseCurve::easeInExpo: return std::pow(2.0, 10 * (t - 1));
    case EaseCurve::easeOutExpo: return 1 - std::pow(2.0, -10 * t);
    case EaseCurve::easeInOutExpo:
      t *= 2;
      if (t < 1) return 0.5 * std::pow(2.0, 10 * (t - 1));
      t -= 1;
      return 0.5 * (2 - std::pow(2.0, -10 * t));

    case EaseCurve::easeInCirc: return -(std::sqrt(1 - t * t) - 1);
    case EaseCurve::easeOutCirc: t -= 1; return std::sqrt(1 - t * t);
    case EaseCurve::easeInOutCirc:
      t *= 2;
      if (t < 1) return -0.5 * (std::sqrt(1 - t * t) - 1);
      t -= 2;
      return 0.5 * (std::sqrt(1 - t * t) + 1);

    case EaseCurve::easeInBounce: return 1 - bounceOut(1 - t);
    case EaseCurve::easeOutBounce: return bounceOut(t);
    case EaseCurve::easeInOutBounce:
      if (t < 0.5) return (1 - bounceOut(1 - 2 * t)) * 0.5;
      return bounceOut(2 * t - 1) * 0.5 + 0.5;

    // The result leaves the 0 to 1 range on purpose: at t = 0.5 it is 0.25 * (1.35079 - 1.70158),
    // about -0.088, a short pull back before moving forward.
    case EaseCurve::easeInBack: return t * t * ((back + 1) * t - back);
    case EaseCurve::easeOutBack: t -= 1; return t * t * ((back + 1) * t + back) + 1;
    case EaseCurve::easeInOutBack: {
      constexpr double s = back * 1.525;
      t *= 2;
      if (t < 1) return 0.5 * (t * t * ((s + 1) * t - s));
      t -= 2;
      return 0.5 * (t * t * ((s + 1) * t + s) + 2);
    }

    case EaseCurve::easeInElastic: return elasticIn(t);
    case EaseCurve::easeOutElastic: return elasticOut(t);
    case EaseCurve::easeInOutElastic: return elasticInOut(t);

    case EaseCurve::spring:
      // Overshoots, swings back and settles on the end.
      return (std::sin(t * kPi * (0.2 + 2.5 * t * t * t)) * std::pow(1 - t, 2.2) + t) * (1 + 1.2 * (1 - t));
    case EaseCurve::punch:
      // A decaying shake towards `end` and back around `start`.
      return std::pow(2.0, -10 * t) * std::sin(t * (2 * kPi) / 0.3);
  }
  // Reached only by a value that matches no enumerator; it then behaves as linear.
  return t;
}

// Brings an angle difference into (-180, 180], the shortest way round. From 350 to 10 the raw
// difference is -340, which becomes 20; exactly -180 becomes 180.
float wrapDelta(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

// A duration, speed or delay from a script or a scene: never negative, never NaN.
double checkedSeconds(Object& object, double value, const char* what) {
  // Infinity is refused as well as NaN and negatives, since an infinite duration or delay would
  // never finish.
  if (std::isfinite(value) && value >= 0) return value;
  object.engine().log().error("tween on \"" + object.name() + "\": " + what + " " + std::to_string(value) +
                              " is not a usable number, taken as 0");
  return 0;
}

}  // namespace

float ease(EaseCurve curve, float start, float end, float t) {
  // Endpoints are exact for every curve (NaN counts as the start).
  if (!(t > 0)) return start;
  // punch swings around its start, so it also finishes there.
  if (t >= 1) return curve == EaseCurve::punch ? start : end;
  const double f = unit(curve, t);
  return static_cast<float>(static_cast<double>(start) + (static_cast<double>(end) - start) * f);
}

// One tween in progress. `from` is captured once at the start. `path` and `to` differ for
// rotations: going from 350 to 10 eases towards 370, then writes 10 at the end.
struct Tweens::Running {
  Ref<Object> object;
  TweenKind kind = TweenKind::move;
  bool local = false;
  std::array<bool, 3> axis{};
  glm::vec3 from{0};
  glm::vec3 to{0};    // written as given when the tween ends
  glm::vec3 path{0};  // end of the eased path (rotations: from + shortest delta)
  double duration = 0;
  double delay = 0;
  // Counts from start() and so includes the delay; step() subtracts it to get the active time.
  double elapsed = 0;
  EaseCurve curve = EaseCurve::linear;
  LoopMode loop = LoopMode::none;
  std::function<void()> onComplete;
  bool done = false;

  // Must read in the same space that write() uses, or the start value would not match what is
  // written back. Scale has only a local form here.
  glm::vec3 read(Object& o) const {
    Transform& tr = o.transform();
    switch (kind) {
      case TweenKind::move: return local ? tr.localPosition() : tr.position();
      case TweenKind::scale: return tr.localScale();
      case TweenKind::rotate: return local ? tr.localEulerAngles() : tr.eulerAngles();
    }
    return {};
  }

  void write(Object& o, glm::vec3 v) const {
    Transform& tr = o.transform();
    if (kind == TweenKind::rotate) {
      // Untouched axes keep their start angles: a fresh decomposition of the current
      // rotation may name the same rotation with other angles (x past 90).
      glm::vec3 e = from;
      for (int i = 0; i < 3; ++i)
        if (axis[i]) e[i] = v[i];
      local ? tr.setLocalEulerAngles(e) : tr.setEulerAngles(e);
      return;
    }
    // Position and scale re-read the current value at each write, so axes this tween does not
    // drive can still be changed by other code while it runs.
    glm::vec3 current = read(o);
    for (int i = 0; i < 3; ++i)
      if (axis[i]) current[i] = v[i];
    if (kind == TweenKind::scale) tr.setLocalScale(current);
    else if (local) tr.setLocalPosition(current);
    else tr.setPosition(current);
  }

  glm::vec3 at(float t) const {
    glm::vec3 v = from;
    for (int i = 0; i < 3; ++i)
      if (axis[i]) v[i] = ease(curve, from[i], path[i], t);
    return v;
  }

  // The value a forward pass ends on: the target as given rather than the computed path, free of
  // rounding from adding the delta.
  glm::vec3 restingValue() const { return curve == EaseCurve::punch ? from : to; }
};

void Tweens::start(Object& object, TweenSpec spec) {
  if (!object.alive() || object.destroyed()) return;
  auto r = std::make_shared<Running>();
  r->object = Ref<Object>(&object);
  r->kind = spec.kind;
  r->local = spec.kind == TweenKind::scale ? true : spec.local;
  r->axis = {spec.x.has_value(), spec.y.has_value(), spec.z.has_value()};
  r->curve = spec.ease;
  r->loop = spec.loop;
  r->onComplete = std::move(spec.onComplete);
  // Kind and local must be set before this read, because read() chooses the property from them.
  // Axes without a target keep this value in both `to` and `path`.
  r->from = r->read(object);
  r->to = r->from;
  r->path = r->from;
  const std::array<std::optional<float>, 3> targets{spec.x, spec.y, spec.z};
  float distance2 = 0;
  for (int i = 0; i < 3; ++i) {
    if (!targets[i]) continue;
    r->to[i] = *targets[i];
    const float delta = spec.kind == TweenKind::rotate ? wrapDelta(r->to[i] - r->from[i]) : r->to[i] - r->from[i];
    r->path[i] = r->from[i] + delta;
    distance2 += delta * delta;
  }
  const double speed = checkedSeconds(object, spec.speed, "speed");
  // A positive speed takes precedence over time. Targets 3 and 4 units away on two axes make a
  // distance of 5, so speed 2 gives 2.5 seconds. For rotations the distance is in degrees.
  r->duration = speed > 0 ? std::sqrt(distance2) / speed : checkedSeconds(object, spec.time, "time");
  r->delay = checkedSeconds(object, spec.delay, "delay");

  // A replaced tween ends without its onComplete being called. Local and world moves count as the
  // same kind. The flag is set rather than the entry erased because a callback inside step() may
  // be the caller, and the new tween is added afterwards so that it does not retire itself.
  for (auto& other : running_)
    if (!other->done && other->kind == r->kind && other->object.get() == &object) other->done = true;
  running_.push_back(std::move(r));
}

// Ends the object's tweens of every kind where they stand: no final value is written and no
// onComplete is called.
void Tweens::stop(Object& object) {
  for (auto& r : running_)
    if (r->object.get() == &object) r->done = true;
}

bool Tweens::isTweening(const Object& object) const {
  return std::any_of(running_.begin(), running_.end(),
                     [&](const auto& r) { return !r->done && r->object.get() == &object; });
}

// Tweens whose object is gone are left out even before step() has removed them.
size_t Tweens::count() const {
  return std::count_if(running_.begin(), running_.end(), [](const auto& r) { return !r->done && r->object; });
}

void Tweens::step(double dt) {
  // By index over the tweens present now: completion callbacks may start or stop tweens.
  // One started by a callback takes its first step next frame, like one started by a
  // sequence that waited for the first to end.
  const size_t present = running_.size();
  for (size_t i = 0; i < present; ++i) {
    // The copied pointer keeps the record alive and reachable: a callback that starts a tween may
    // make the vector reallocate, which would leave a reference into it dangling.
    std::shared_ptr<Running> r = running_[i];
    if (r->done) continue;
    Object* o = r->object.get();
    if (!o) {
      r->done = true;
      continue;
    }
    r->elapsed += dt;
    double active = r->elapsed - r->delay;
    if (active < -kTimeTolerance) continue;
    // Within the tolerance the active time may be slightly negative; it counts as the very start.
    active = std::max(active, 0.0);

    // A duration of practically zero finishes at once even for a looping tween, which also keeps
    // the divisions below away from zero. Such a loop ends without calling onComplete.
    if (r->duration <= kTimeTolerance || (r->loop == LoopMode::none && active >= r->duration - kTimeTolerance)) {
      r->write(*o, r->restingValue());
      // Marked done before the callback, so isTweening() no longer counts this tween when the
      // callback asks.
      r->done = true;
      if (r->loop == LoopMode::none && r->onComplete) {
        auto done = std::move(r->onComplete);
        done();
      }
      continue;
    }
    if (r->loop == LoopMode::none) {
      r->write(*o, r->at(static_cast<float>(active / r->duration)));
      continue;
    }

    // Each pass covers (k, k + 1] of the duration, so a pass that ends on a frame shows
    // its end value before the next pass starts.
    double leg = std::floor((active - kTimeTolerance) / r->duration);
    // At the very start the tolerance makes the floor -1, which still belongs to the first pass.
    if (leg < 0) leg = 0;
    if (leg >= 2) {
      // Drop whole back-and-forth pairs to keep the clock precise in long loops.
      const double pairs = std::floor(leg / 2) * 2;
      // Removing an even number of passes keeps the pingPong direction. With duration 2 and active
      // 11, leg is 5, so 4 passes go: active becomes 3 and leg 1, still a backward pass.
      r->elapsed -= pairs * r->duration;
      active -= pairs * r->duration;
      leg -= pairs;
    }
    double phase = (active - leg * r->duration) / r->duration;
    // The tolerance is in seconds, so it is divided by the duration to compare with a phase.
    // Setting exactly 1 makes the equality test below reliable.
    if (phase >= 1 - kTimeTolerance / r->duration) phase = 1;
    phase = std::clamp(phase, 0.0, 1.0);
    const bool backwards = r->loop == LoopMode::pingPong && leg == 1;
    if (phase == 1) {
      // A pass ending on a frame lands exactly on its end.
      r->write(*o, backwards ? r->from : r->restingValue());
    } else {
      // A backward pass replays the same curve in reverse time, so an ease-in slows down as it
      // nears the start.
      r->write(*o, r->at(static_cast<float>(backwards ? 1 - phase : phase)));
    }
  }
  // Erasing waits until the loop is over because it shifts the indexes used there.
  std::erase_if(running_, [](const auto& r) { return r->done; });
}

// An empty axis is left undriven, while 0 is a real target. The other two builders reuse this one
// and change only the kind.
TweenSpec moveTo(std::optional<float> x, std::optional<float> y, std::optional<float> z, double time, EaseCurve ease) {
  TweenSpec s;
  s.kind = TweenKind::move;
  s.x = x, s.y = y, s.z = z;
  s.time = time;
  s.ease = ease;
  return s;
}

TweenSpec scaleTo(std::optional<float> x, std::optional<float> y, std::optional<float> z, double time, EaseCurve ease) {
  TweenSpec s = moveTo(x, y, z, time, ease);
  s.kind = TweenKind::scale;
  return s;
}

TweenSpec rotateTo(std::optional<float> x, std::optional<float> y, std::optional<float> z, double time, EaseCurve ease) {
  TweenSpec s = moveTo(x, y, z, time, ease);
  s.kind = TweenKind::rotate;
  return s;
}

// Pairs each curve with its text name, spelled like the enumerator.
const std::vector<std::pair<EaseCurve, const char*>> EnumNames<EaseCurve>::names = {
    {EaseCurve::linear, "linear"},
    {EaseCurve::easeInQuad, "easeInQuad"},
    {EaseCurve::easeOutQuad, "easeOutQuad"},
    {EaseCurve::easeInOutQuad, "easeInOutQuad"},
    {EaseCurve::easeInCubic, "easeInCubic"},
    {EaseCurve::easeOutCubic, "easeOutCubic"},
    {EaseCurve::easeInOutCubic, "easeInOutCubic"},
    {EaseCurve::easeInQuart, "easeInQuart"},
    {EaseCurve::easeOutQuart, "easeOutQuart"},
    {EaseCurve::easeInOutQuart, "easeInOutQuart"},
    {EaseCurve::easeInQuint, "easeInQuint"},
    {EaseCurve::easeOutQuint, "easeOutQuint"},
    {EaseCurve::easeInOutQuint, "easeInOutQuint"},
    {EaseCurve::easeInSine, "easeInSine"},
    {EaseCurve::easeOutSine, "easeOutSine"},
    {EaseCurve::easeInOutSine, "easeInOutSine"},
    {EaseCurve::easeInExpo, "easeInExpo"},
    {EaseCurve::easeOutExpo, "easeOutExpo"},
    {EaseCurve::easeInOutExpo, "easeInOutExpo"},
    {EaseCurve::easeInCirc, "easeInCirc"},
    {EaseCurve::easeOutCirc, "easeOutCirc"},
    {EaseCurve::easeInOutCirc, "easeInOutCirc"},
    {EaseCurve::easeInBounce, "easeInBounce"},
    {EaseCurve::easeOutBounce, "easeOutBounce"},
    {EaseCurve::easeInOutBounce, "easeInOutBounce"},
    {EaseCurve::easeInBack, "easeInBack"},
    {EaseCurve::easeOutBack, "easeOutBack"},
    {EaseCurve::easeInOutBack, "easeInOutBack"},
    {EaseCurve::easeInElastic, "easeInElastic"},
    {EaseCurve::easeOutElastic, "easeOutElastic"},
    {EaseCurve::easeInOutElastic, "easeInOutElastic"},
    {EaseCurve::spring, "spring"},
    {EaseCurve::punch, "punch"},
};

const std::vector<std::pair<LoopMode, const char*>> EnumNames<LoopMode>::names = {
    {LoopMode::none, "none"},
    {LoopMode::loop, "loop"},
    {LoopMode::pingPong, "pingPong"},
};

}  // namespace engine
