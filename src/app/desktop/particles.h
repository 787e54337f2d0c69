#pragma once
// Light particles: the engine keeps a particle system's settings and whether it plays;
// the front end simulates and draws the particles themselves.
#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "app/desktop/overlay.h"
#include "app/desktop/raster.h"

namespace engine {
class ParticleSystem;
class World;
struct Lifeline;
}  // namespace engine

namespace salon::desktop {

class Painter;
class SpriteCache;
struct Projection;

struct EmitterSettings {
  Shape look = Shape::sparkle;
  float rate = 20, lifetime = 1, speed = 1, spread = 360, direction = 90, gravity = 0, size = 0.2f, area = 0;
  static EmitterSettings of(const engine::ParticleSystem& ps);
};

struct Particle {
  glm::vec2 pos{0}, vel{0};
  float age = 0, life = 1, size = 0.2f, angle = 0, spin = 0, phase = 0;
};

// One system's particles, in world (or canvas) units.
class ParticleSim {
 public:
  static constexpr size_t kMaxParticles = 2000;
  explicit ParticleSim(uint32_t seed = 1) : rng_(seed) {}

  // Ages and moves the particles by dt, drops the dead, and emits at the settings'
  // rate around `origin` while `emitting`.
  void step(float dt, bool emitting, glm::vec2 origin, const EmitterSettings& s);
  const std::vector<Particle>& particles() const { return particles_; }
  // A new play(): emission starts afresh (the particles already out live on).
  void restart() { carry_ = 0; }
  // How a particle looks at its age: size factor and alpha factor.
  static glm::vec2 lookAt(const Particle& p, Shape look);

 private:
  float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
  std::minstd_rand rng_;
  std::vector<Particle> particles_;
  float carry_ = 0;
};

// The particles of every live system of the world.
class ParticleLayer {
 public:
  // Advances every system by the frame's dt (once per engine frame).
  void step(engine::World& world, float dt);
  // One system's particles as tinted shapes in view pixels, appended to `out` (none if it
  // has none).
  void addItems(const Projection& proj, const engine::ParticleSystem& ps, std::vector<OverlayItem>& out) const;
  // Draws them with the desktop's painter (defined with the desktop's UI drawer).
  void draw(Painter& painter, SpriteCache& cache, const Projection& proj, const engine::ParticleSystem& ps) const;
  size_t systems() const { return sims_.size(); }
  size_t particleCount() const;

 private:
  struct Entry {
    std::shared_ptr<engine::Lifeline> life;
    ParticleSim sim;
    uint64_t playCount = 0;
  };
  std::unordered_map<const engine::Lifeline*, Entry> sims_;
  uint32_t nextSeed_ = 1;
  mutable std::vector<OverlayItem> drawn_;  // draw()'s, kept for its room
};

}  // namespace salon::desktop
