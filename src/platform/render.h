#pragma once
// What is drawn and heard: sprites, masks, particles, sounds, animations. The engine
// keeps their state (tests read it); the desktop front end draws and plays them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"

namespace engine {

class SpriteMask;

enum class MaskInteraction { none, insideMask, outsideMask };

// A picture centred on its object, `size` world units before the object's scale.
class SpriteRenderer final : public Component {
 public:
  Sprite sprite;
  Color color;
  int order = 0;                      // draw order: higher is drawn later (on top)
  glm::vec2 size{1, 1};
  MaskInteraction maskInteraction = MaskInteraction::none;
  Ref<SpriteMask> mask;               // the mask that clips this sprite, with insideMask/outsideMask

  float alpha() const { return color.a; }
  void describe(Describer& d) override;
};

// Clips the sprites that name it to its own picture's shape (its box, `size` world units).
class SpriteMask final : public Component {
 public:
  Sprite sprite;
  glm::vec2 size{1, 1};
  void describe(Describer& d) override;
};

enum class ParticleLook { sparkle, bubble, drop, star, heart };

// Light particles; emission settings come from the scene file.
class ParticleSystem final : public Component {
 public:
  ParticleLook look = ParticleLook::sparkle;
  bool playOnCreate = false;
  bool loop = true;
  float duration = 1;      // seconds of emission when not looping
  float rate = 20;         // particles per second
  float lifetime = 1;      // seconds
  float speed = 1;         // world units per second
  float spread = 360;      // degrees around `direction`
  float direction = 90;    // degrees, 0 = +x
  float gravity = 0;       // world units per second squared, downwards
  float size = 0.2f;       // world units
  float area = 0;          // emission radius around the object
  Color color;

  void play();
  void stop();
  // From play() until stop(), or until the last particle of a non-looping burst has died.
  bool playing() const { return playing_; }
  double playTime() const { return playTime_; }  // seconds since play()
  // Bumped by every play(): the front end restarts its emitter when it changes.
  uint64_t playCount() const { return playCount_; }

  void onCreate() override;
  void onFrame() override;
  void describe(Describer& d) override;

 private:
  bool playing_ = false;
  double playTime_ = 0;
  uint64_t playCount_ = 0;
};

class AudioSource final : public Component {
 public:
  AudioClip clip;
  bool loop = false;
  float volume = 1;
  bool playOnCreate = false;

  void play();
  void stop();
  // Playing from play() until stop(), or until the clip's length has passed when not looping.
  bool playing() const;
  // Game time of the last play().
  double startedAt() const { return startedAt_; }
  // Bumped by every play(): the front end starts the sound again when it changes.
  uint64_t playCount() const { return playCount_; }

  void onCreate() override;
  void describe(Describer& d) override;

 private:
  bool playing_ = false;
  double startedAt_ = 0;
  uint64_t playCount_ = 0;
};

// One keyframe of an animation state; a field left out keeps the object's value.
struct Keyframe {
  float time = 0;
  std::optional<glm::vec3> position;  // local
  std::optional<glm::vec3> scale;     // local
  std::optional<float> rotation;      // local z, degrees
  std::optional<float> alpha;         // of the object's SpriteRenderer
};

struct AnimationState {
  std::string name;
  bool loop = true;
  std::vector<Keyframe> keys;  // by time
};

// Plays named states made of keyframes, interpolated linearly.
class Animator final : public Component {
 public:
  std::vector<AnimationState> states;
  std::string initialState;

  void play(const std::string& state);
  // Back to the initial state, from its start.
  void reset();
  const std::string& state() const { return current_; }
  double stateTime() const { return stateTime_; }
  // The current state, or null when no state of that name exists.
  const AnimationState* currentState() const;

  void onCreate() override;
  void onFrame() override;
  void describe(Describer& d) override;

 private:
  void apply();
  void enter(const std::string& state);
  std::string current_;
  double stateTime_ = 0;
};

template <>
struct EnumNames<MaskInteraction> {
  static const std::vector<std::pair<MaskInteraction, const char*>> names;
};
template <>
struct EnumNames<ParticleLook> {
  static const std::vector<std::pair<ParticleLook, const char*>> names;
};
// Read and shown as JSON (render.cpp).
template <>
struct Codec<AnimationState> {
  static std::string fromJson(void* f, const nlohmann::json& j, ValueContext& ctx);
  static std::string fromText(void* f, std::string_view t, ValueContext& ctx);
  static std::string toText(const void* f);
  static const FieldCodec codec;
};

}  // namespace engine
