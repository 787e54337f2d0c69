/*
 * Simulates the particles of the engine's particle systems in flat world coordinates and turns
 * them into overlay items. ParticleLayer::step() keeps one ParticleSim for each system that has
 * played, drops those whose system is gone and moves the rest on. addItems() only reads that
 * state, so step() has to run first in a frame for the picture to be current. Settings are read
 * afresh from the system each time, so a change of gravity or colour also affects particles
 * already out.
 */
#include "app/desktop/particles.h"

#include <algorithm>
#include <cmath>

#include "app/desktop/geometry.h"
#include "app/desktop/overlay.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/world.h"

namespace salon::desktop {

namespace {
float smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.f, 1.f);
  return t * t * (3 - 2 * t);
}
constexpr float kDegrees = static_cast<float>(M_PI / 180);
}  // namespace

EmitterSettings EmitterSettings::of(const engine::ParticleSystem& ps) {
  EmitterSettings s;
  switch (ps.look) {
    case engine::ParticleLook::sparkle: s.look = Shape::sparkle; break;
    case engine::ParticleLook::bubble: s.look = Shape::bubble; break;
    case engine::ParticleLook::drop: s.look = Shape::drop; break;
    case engine::ParticleLook::star: s.look = Shape::star; break;
    case engine::ParticleLook::heart: s.look = Shape::heart; break;
  }
  s.rate = ps.rate;
  s.lifetime = ps.lifetime;
  s.speed = ps.speed;
  s.spread = ps.spread;
  s.direction = ps.direction;
  s.gravity = ps.gravity;
  s.size = ps.size;
  s.area = ps.area;
  return s;
}

void ParticleSim::step(float dt, bool emitting, glm::vec2 origin, const EmitterSettings& s) {
  // NaN and negative times count as no time at all, so nothing moves backwards.
  if (!(dt > 0)) dt = 0;
  for (Particle& p : particles_) {
    p.age += dt;
    // Speed changes before position, so the new speed already applies to this step's move.
    p.vel.y -= s.gravity * dt;
    p.pos += p.vel * dt;
    p.angle += p.spin * dt;
    if (s.look == Shape::bubble) p.pos.x += std::sin(p.age * 4 + p.phase) * 0.15f * dt;  // bubbles wobble
  }
  // The expired go before new ones are born, which frees their places under kMaxParticles.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.life; }),
                   particles_.end());
  if (!emitting || !(s.rate > 0) || !(s.lifetime > 0)) {
    // Dropping the fraction means a later start begins its count from nothing.
    carry_ = 0;
    return;
  }
  // No more are due than could ever be out at once (a rate of 1e38 would not fit a count).
  carry_ = std::min(carry_ + s.rate * dt, static_cast<float>(kMaxParticles));
  // Only whole particles are born and the fraction waits. At a rate of 50 and steps of 0.016, each
  // step adds 0.8: the first gives none, the second reaches 1.6, gives one and keeps 0.6.
  const int count = static_cast<int>(carry_);
  carry_ -= count;
  for (int i = 0; i < count && particles_.size() < kMaxParticles; ++i) {
    Particle p;
    // The square root spreads births evenly over the disc. A quarter of them fall within half the
    // radius, which is a quarter of the area; without it they would crowd the centre.
    const float r = s.area > 0 ? s.area * std::sqrt(uniform(0, 1)) : 0;
    const float a = uniform(0, 2 * static_cast<float>(M_PI));
    p.pos = origin + glm::vec2(std::cos(a), std::sin(a)) * r;
    // The spread is the full angle, half to each side: direction 90 with spread 60 gives 60 to 120
    // degrees.
    const float dir = (s.direction + uniform(-0.5f, 0.5f) * std::clamp(s.spread, 0.f, 360.f)) * kDegrees;
    p.vel = glm::vec2(std::cos(dir), std::sin(dir)) * s.speed * uniform(0.6f, 1.2f);
    p.life = s.lifetime * uniform(0.7f, 1.1f);
    p.size = s.size * uniform(0.7f, 1.3f);
    p.phase = uniform(0, 6.2832f);
    if (s.look == Shape::heart) {  // hearts sway a little, stars and sparkles spin
      p.angle = uniform(-20, 20);
      p.spin = uniform(-30, 30);
    } else if (s.look != Shape::bubble && s.look != Shape::drop) {
      p.angle = uniform(-30, 30);
      p.spin = uniform(-120, 120);
    }
    // Spread the newcomers over the frame so that a fast emitter does not pulse.
    const float early = uniform(0, dt);
    p.age = early;
    p.pos += p.vel * early;
    particles_.push_back(p);
  }
}

glm::vec2 ParticleSim::lookAt(const Particle& p, Shape look) {
  const float t = p.life > 0 ? p.age / p.life : 1;
  // Fades in over the first 12% of its life and out from 55% on, with full alpha between. At t =
  // 0.06 and again at t = 0.775 the alpha is one half.
  float alpha = smoothstep(0, 0.12f, t) * (1 - smoothstep(0.55f, 1, t));
  float size = 1;
  switch (look) {
    // Swings between 0.5 and 1; the random phase keeps the sparkles from twinkling together.
    case Shape::sparkle: size = 0.75f + 0.25f * std::sin(p.age * 18 + p.phase); break;  // twinkle
    case Shape::bubble: size = 0.7f + 0.45f * t; break;                                // grow
    case Shape::heart:
    case Shape::star: size = 0.6f + 0.4f * smoothstep(0, 0.25f, t); break;  // pop in
    default: break;
  }
  return {size, alpha};
}

void ParticleLayer::step(engine::World& world, float dt) {
  // Forget systems that are gone.
  for (auto it = sims_.begin(); it != sims_.end();)
    it = it->second.life->target ? std::next(it) : sims_.erase(it);
  for (engine::ParticleSystem* ps : world.componentsOf<engine::ParticleSystem>()) {
    const bool active = ps->isActiveAndEnabled();
    auto it = sims_.find(ps->lifeline().get());
    if (it == sims_.end()) {
      if (!active || !ps->playing()) continue;  // nothing to show yet
      // Each simulation takes the next seed, so identical systems started together do not throw
      // identical particles.
      it = sims_.emplace(ps->lifeline().get(), Entry{ps->lifeline(), ParticleSim(nextSeed_++), 0}).first;
    }
    // A raised count means the system was played again since the last step, even if it never
    // stopped in between.
    if (ps->playCount() != it->second.playCount) {
      it->second.playCount = ps->playCount();
      it->second.sim.restart();
    }
    // This only halts births. Particles already out go on ageing below, so a system that stops or
    // is switched off runs dry gradually.
    const bool emitting = active && ps->playing() && (ps->loop || ps->playTime() <= ps->duration);
    const glm::vec3 at = ps->transform().position();
    // The position serves only new particles, so a moving emitter leaves the earlier ones behind
    // as a trail.
    it->second.sim.step(dt, emitting, {at.x, at.y}, EmitterSettings::of(*ps));
  }
}

void ParticleLayer::addItems(const Projection& proj, const engine::ParticleSystem& ps,
                             std::vector<OverlayItem>& out) const {
  auto it = sims_.find(ps.lifeline().get());
  if (it == sims_.end() || it->second.sim.particles().empty()) return;
  const EmitterSettings s = EmitterSettings::of(ps);
  const float ppu = proj.pixelsPerUnit();
  for (const Particle& p : it->second.sim.particles()) {
    const glm::vec2 look = ParticleSim::lookAt(p, s.look);
    const engine::Color tint{ps.color.r, ps.color.g, ps.color.b, ps.color.a * look.y};
    // An alpha of 0.004 is about one step of 255, too faint to be worth an item.
    if (tint.a <= 0.004f) continue;
    const glm::vec2 c = proj.toView(p.pos);
    // Half the side in pixels, since the corners run from -1 to 1: size 0.4 at factor 1 and 100
    // pixels per unit gives 20.
    const float half = p.size * look.x * ppu * 0.5f;
    const float ca = std::cos(p.angle * kDegrees), sa = std::sin(p.angle * kDegrees);
    // Turned counter-clockwise in world units (y up), then flipped onto the screen (y down).
    auto corner = [&](float x, float y) { return c + glm::vec2(x * ca - y * sa, -(x * sa + y * ca)) * half; };
    OverlayItem& item = out.emplace_back();
    item.kind = OverlayItem::Kind::shape;
    item.shape = s.look;
    item.quad = {corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)};
    item.color = tint;
  }
}

size_t ParticleLayer::particleCount() const {
  size_t n = 0;
  // Counts all that are alive, including those too faint to become an item.
  for (auto& [k, e] : sims_) n += e.sim.particles().size();
  return n;
}

}  // namespace salon::desktop
