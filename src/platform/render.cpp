/*
 * Keeps the running state of particles, sounds and animations, and declares the fields and
 * operations by which components here are set up and driven. Particle systems and animators add up
 * engine().dt() in onFrame(), whereas a sound stores only its start time and works out its end
 * when asked. An Animator turns its state's time into a pose in apply(), which writes the
 * transform and the sprite's alpha. The codec at the end reads animation states from JSON and puts
 * their keys in the time order that sample() relies on.
 */
#include "platform/render.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/engine.h"
#include "platform/registry.h"

namespace engine {

SALON_COMPONENT(SpriteRenderer);
SALON_COMPONENT(SpriteMask);
SALON_COMPONENT(ParticleSystem);
SALON_COMPONENT(AudioSource);
SALON_COMPONENT(Animator);

const std::vector<std::pair<MaskInteraction, const char*>> EnumNames<MaskInteraction>::names = {
    {MaskInteraction::none, "none"},
    {MaskInteraction::insideMask, "insideMask"},
    {MaskInteraction::outsideMask, "outsideMask"},
};

const std::vector<std::pair<ParticleLook, const char*>> EnumNames<ParticleLook>::names = {
    {ParticleLook::sparkle, "sparkle"}, {ParticleLook::bubble, "bubble"}, {ParticleLook::drop, "drop"},
    {ParticleLook::star, "star"},       {ParticleLook::heart, "heart"},
};

// ---------------------------------------------------------------- sprites

void SpriteRenderer::describe(Describer& d) {
  Component::describe(d);
  d.field("sprite", sprite)
      .field("color", color)
      .field("order", order)
      .field("size", size)
      .field("maskInteraction", maskInteraction)
      .field("mask", mask);
}

void SpriteMask::describe(Describer& d) {
  Component::describe(d);
  d.field("sprite", sprite).field("size", size);
}

// ---------------------------------------------------------------- particles

void ParticleSystem::play() {
  // A call while already playing starts the clock again from zero instead of being ignored.
  playing_ = true;
  playTime_ = 0;
  ++playCount_;
}

void ParticleSystem::stop() { playing_ = false; }

void ParticleSystem::onCreate() {
  if (playOnCreate) play();
}

void ParticleSystem::onFrame() {
  if (!playing_) return;
  // The clock runs on past the end of emission: with duration 1 and lifetime 1.5, a burst counts
  // as playing until about 2.5 seconds, less the tolerance.
  playTime_ += engine().dt();
  // A burst is over once its last particle has died.
  if (!loop && playTime_ >= static_cast<double>(duration) + lifetime - kTimeTolerance) playing_ = false;
}

void ParticleSystem::describe(Describer& d) {
  Component::describe(d);
  d.field("look", look)
      .field("playOnCreate", playOnCreate)
      .field("loop", loop)
      .field("duration", duration)
      .field("rate", rate)
      .field("lifetime", lifetime)
      .field("speed", speed)
      .field("spread", spread)
      .field("direction", direction)
      .field("gravity", gravity)
      .field("size", size)
      .field("area", area)
      .field("color", color)
      .field("playing", playing_)
      .field("playTime", playTime_);
  d.op("play", &ParticleSystem::play).op("stop", &ParticleSystem::stop);
}

// ---------------------------------------------------------------- sound

void AudioSource::play() {
  playing_ = true;
  startedAt_ = engine().now();
  ++playCount_;
}

void AudioSource::stop() { playing_ = false; }

// The flag stays set when a one-shot clip runs out, so the end is derived on each call: a 2 second
// clip started at 10 reports true until just before 12.
bool AudioSource::playing() const {
  if (!playing_) return false;
  // Tested before loop, so a looping source without a clip does not count as playing.
  if (clip.empty()) return false;
  if (loop) return true;
  const double length = engine().assets().clipSeconds(clip.name);
  return engine().now() < startedAt_ + length - kTimeTolerance;
}

void AudioSource::onCreate() {
  if (playOnCreate) play();
}

void AudioSource::describe(Describer& d) {
  Component::describe(d);
  d.field("clip", clip).field("loop", loop).field("volume", volume).field("playOnCreate", playOnCreate);
  d.op("play", &AudioSource::play).op("stop", &AudioSource::stop);
}

// ---------------------------------------------------------------- animation

namespace {

// The value of one keyframe property at time t: linear between the keys that set it,
// held before the first and after the last. False when no key sets it.
template <class T, class Get>
bool sample(const std::vector<Keyframe>& keys, double t, Get get, T& out) {
  // These end up as the last key at or before t and the first key at or after it, which holds only
  // if the keys are sorted by time.
  const Keyframe* before = nullptr;
  const Keyframe* after = nullptr;
  for (const Keyframe& k : keys) {
    const auto& v = get(k);
    // Keys that leave this property out are skipped, so it is interpolated straight across them.
    if (!v) continue;
    if (k.time <= t) before = &k;
    if (k.time >= t && !after) after = &k;
  }
  if (!before && !after) return false;
  // Covers t outside the keys, t exactly on a key, and two keys sharing a time, so the division
  // below has a span above zero. Where two keys share time t, the later one in the list gives the
  // value.
  if (!before || !after || before == after || after->time <= before->time) {
    out = *get(before ? *before : *after);
    return true;
  }
  // With 10 at second 1 and 20 at second 3, t = 1.5 gives f = 0.25 and a result of 12.5.
  const float f = static_cast<float>((t - before->time) / (after->time - before->time));
  out = *get(*before) + (*get(*after) - *get(*before)) * f;
  return true;
}

// The latest key time is the length, so a loop wraps as soon as its last key is reached.
double lengthOf(const AnimationState& s) {
  double len = 0;
  for (auto& k : s.keys) len = std::max(len, static_cast<double>(k.time));
  return len;
}

}  // namespace

const AnimationState* Animator::currentState() const {
  for (auto& s : states)
    if (s.name == current_) return &s;
  return nullptr;
}

void Animator::enter(const std::string& state) {
  current_ = state;
  stateTime_ = 0;
  // An unknown name is logged but still becomes the current state; apply() then does nothing and
  // the object keeps its pose. An empty name means no state and is not an error.
  if (!currentState() && !state.empty())
    engine().log().error("Animator on \"" + object().name() + "\": no state \"" + state + "\"");
  // Writes the first pose at once instead of waiting for the next onFrame().
  if (isActiveAndEnabled()) apply();
}

void Animator::play(const std::string& state) { enter(state); }

void Animator::reset() {
  std::string initial = initialState;
  if (initial.empty() && !states.empty()) initial = states.front().name;
  enter(initial);
}

void Animator::onCreate() {
  std::string initial = initialState;
  // Without an initialState the first listed state is used; with no states at all the name stays
  // empty.
  if (initial.empty() && !states.empty()) initial = states.front().name;
  // Set directly rather than through enter(), so creation neither touches the transform nor logs
  // an unknown name.
  current_ = initial;
  stateTime_ = 0;
}

void Animator::onFrame() {
  stateTime_ += engine().dt();
  apply();
}

void Animator::apply() {
  const AnimationState* s = currentState();
  if (!s || s->keys.empty()) return;
  const double len = lengthOf(*s);
  // stateTime_ itself is never wrapped, only this copy. With a length of 2 and 5 seconds on the
  // clock, a looping state is sampled at 1 and a non-looping one at 2.
  double t = stateTime_;
  // When all keys sit at time 0 there is no length, and fmod by zero would give NaN.
  if (len <= 0)
    t = 0;
  else if (s->loop)
    t = std::fmod(t, len);
  else
    t = std::min(t, len);
  Transform& tr = transform();
  glm::vec3 v;
  if (sample(s->keys, t, [](const Keyframe& k) -> const std::optional<glm::vec3>& { return k.position; }, v))
    tr.setLocalPosition(v);
  if (sample(s->keys, t, [](const Keyframe& k) -> const std::optional<glm::vec3>& { return k.scale; }, v))
    tr.setLocalScale(v);
  float f = 0;
  if (sample(s->keys, t, [](const Keyframe& k) -> const std::optional<float>& { return k.rotation; }, f)) {
    // Only z is animated, so x and y are read back and written unchanged.
    const glm::vec3 e = tr.localEulerAngles();
    tr.setLocalEulerAngles({e.x, e.y, f});
  }
  // Without a SpriteRenderer on the object, the alpha is dropped.
  if (sample(s->keys, t, [](const Keyframe& k) -> const std::optional<float>& { return k.alpha; }, f))
    if (auto* r = object().get<SpriteRenderer>()) r->color.a = f;
}

void Animator::describe(Describer& d) {
  Component::describe(d);
  d.field("states", states).field("initialState", initialState).field("state", current_).field("stateTime", stateTime_);
  d.op("reset", &Animator::reset);
}

// ---------------------------------------------------------------- animation state codec

std::string Codec<AnimationState>::fromJson(void* f, const nlohmann::json& j, ValueContext& ctx) {
  if (!j.is_object()) return "expected an animation state {\"name\", \"loop\", \"keys\"}, got " + codec::describeJson(j);
  // Filled locally and moved to the target only at the end, so a failed read leaves the target as
  // it was.
  AnimationState out;
  for (auto& [key, value] : j.items()) {
    if (key == "name") {
      if (!value.is_string()) return "an animation state's \"name\" is a string";
      out.name = value.get<std::string>();
    } else if (key == "loop") {
      if (!value.is_boolean()) return "an animation state's \"loop\" is true or false";
      out.loop = value.get<bool>();
    } else if (key == "keys") {
      if (!value.is_array()) return "an animation state's \"keys\" is a list";
      for (size_t i = 0; i < value.size(); ++i) {
        const auto& kj = value[i];
        const std::string where = "key " + std::to_string(i) + ": ";
        if (!kj.is_object()) return where + "expected {\"time\", ...}, got " + codec::describeJson(kj);
        Keyframe k;
        bool hasTime = false;
        for (auto& [kk, kv] : kj.items()) {
          if (kk == "time") {
            // numberFromJson() has to run before the sign test, because it is what fills k.time.
            if (!kv.is_number() || !codec::numberFromJson(kv, k.time).empty() || k.time < 0)
              return where + "\"time\" is a number of seconds, at least 0";
            hasTime = true;
          } else if (kk == "position" || kk == "scale") {
            glm::vec3 v;
            if (auto err = Codec<glm::vec3>::codec.fromJson(&v, kv, ctx); !err.empty()) return where + kk + ": " + err;
            (kk == "position" ? k.position : k.scale) = v;
          } else if (kk == "rotation" || kk == "alpha") {
            float v = 0;
            if (auto err = codec::numberFromJson(kv, v); !err.empty()) return where + "\"" + kk + "\": " + err;
            (kk == "rotation" ? k.rotation : k.alpha) = v;
          } else {
            return where + "unknown key \"" + kk + "\"";
          }
        }
        if (!hasTime) return where + "needs a \"time\"";
        out.keys.push_back(k);
      }
    } else {
      return "unknown animation state key \"" + key + "\"";
    }
  }
  if (out.name.empty()) return "an animation state needs a \"name\"";
  // The stable sort keeps file order among keys of equal time. This lets two such keys make a
  // jump: sample() heads towards the first and continues from the second.
  std::stable_sort(out.keys.begin(), out.keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  *static_cast<AnimationState*>(f) = std::move(out);
  return {};
}

std::string Codec<AnimationState>::fromText(void* f, std::string_view t, ValueContext& ctx) {
  return codec::fromJsonViaText<AnimationState>(f, t, ctx);
}

// Writes the same shape that fromJson() accepts; unset properties are left out, so they read back
// as unset and not as zero.
std::string Codec<AnimationState>::toText(const void* f) {
  const auto& s = *static_cast<const AnimationState*>(f);
  nlohmann::json keys = nlohmann::json::array();
  for (auto& k : s.keys) {
    nlohmann::json kj{{"time", k.time}};
    if (k.position) kj["position"] = {k.position->x, k.position->y, k.position->z};
    if (k.scale) kj["scale"] = {k.scale->x, k.scale->y, k.scale->z};
    if (k.rotation) kj["rotation"] = *k.rotation;
    if (k.alpha) kj["alpha"] = *k.alpha;
    keys.push_back(std::move(kj));
  }
  return nlohmann::json{{"name", s.name}, {"loop", s.loop}, {"keys", keys}}.dump();
}

const FieldCodec Codec<AnimationState>::codec{"animation state", fromJson, fromText, toText, codec::noRemap};

}  // namespace engine
