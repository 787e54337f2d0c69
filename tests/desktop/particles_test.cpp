// The front end's particle simulation: emission at the system's rate, lifetimes, motion,
// and following the engine's particle systems as they play, stop and go away.
#include <gtest/gtest.h>

#include <cmath>

#include "app/desktop/particles.h"
#include "platform/engine.h"
#include "platform/render.h"

using namespace salon::desktop;

namespace {

// Steps a particle simulation at a fixed 60 frames a second and checks how many particles exist,
// how they move and when they go. The ParticleSim tests pass the emitter settings and the emitting
// flag by hand through the two helpers here. The ParticleLayer tests build an engine world instead
// and let the layer find the particle systems in it. Expected counts come from rate times time,
// with a tolerance for partial frames, so lifetimes are chosen long wherever expiry would disturb
// the count.
constexpr float kFrame = 1.f / 60;

// Zero spread and unit speed make the motion predictable; a test overrides just the fields it is
// about.
EmitterSettings settings(float rate, float lifetime) {
  EmitterSettings s;
  s.rate = rate;
  s.lifetime = lifetime;
  s.spread = 0;
  s.speed = 1;
  return s;
}

// Rounds to whole frames, since truncating a quotient such as 0.3 / kFrame could lose a step to
// float error: 1 s is 60 steps, 0.3 s is 18.
void run(ParticleSim& sim, float seconds, bool emitting, const EmitterSettings& s, glm::vec2 at = {0, 0}) {
  for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) sim.step(kFrame, emitting, at, s);
}

}  // namespace

TEST(ParticleSim, EmitsAtTheRateWhileEmitting) {
  for (float rate : {5.f, 20.f, 90.f, 600.f}) {
    ParticleSim sim;
    run(sim, 1, true, settings(rate, 10));
    EXPECT_NEAR(static_cast<float>(sim.particles().size()), rate, 1) << rate;
  }
}

TEST(ParticleSim, ParticlesLiveAboutTheirLifetimeAndStopComingWhenEmissionStops) {
  ParticleSim sim;
  const EmitterSettings s = settings(50, 0.5f);
  // Two seconds is four lifetimes, so births and deaths have balanced by the time of the count.
  run(sim, 2, true, s);
  // Steady state: rate x mean life (0.5 x 0.9) particles.
  EXPECT_NEAR(static_cast<float>(sim.particles().size()), 50 * 0.45f, 6);
  for (const Particle& p : sim.particles()) EXPECT_LT(p.age, p.life);
  run(sim, 0.3f, false, s);
  EXPECT_GT(sim.particles().size(), 0u);  // those already out live on
  // With the 0.3 s before, 0.6 s have now passed without emission, longer than the 0.5 s lifetime.
  run(sim, 0.3f, false, s);
  EXPECT_TRUE(sim.particles().empty());
}

TEST(ParticleSim, MoveAlongTheirDirectionAndFall) {
  ParticleSim sim;
  EmitterSettings s = settings(30, 5);
  s.direction = 0;  // +x
  s.speed = 2;
  run(sim, 0.1f, true, s, {1, 1});
  ASSERT_FALSE(sim.particles().empty());
  for (const Particle& p : sim.particles()) {
    EXPECT_GT(p.vel.x, 0);
    EXPECT_NEAR(p.vel.y, 0, 1e-4);
    EXPECT_GE(p.pos.x, 1);
    EXPECT_NEAR(p.pos.y, 1, 1e-4);
  }
  // Settings are passed with each step, so gravity set now also acts on particles already out.
  s.gravity = 9.8f;
  const std::vector<Particle> before = sim.particles();
  run(sim, 0.5f, false, s);
  // The loop pairs particles by index, which needs none to be born or to expire: emission is off
  // and the 5 s lifetime outlasts the run.
  ASSERT_EQ(sim.particles().size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(sim.particles()[i].vel.y, before[i].vel.y - 9.8f * 0.5f, 0.01);
    EXPECT_LT(sim.particles()[i].pos.y, before[i].pos.y);
  }
}

TEST(ParticleSim, SpreadAndAreaBoundWhereParticlesStart) {
  ParticleSim sim;
  EmitterSettings s = settings(500, 5);
  // Without speed the particles stay where they started, so their positions show the start area
  // itself.
  s.speed = 0;
  s.area = 0.5f;
  run(sim, 0.5f, true, s, {3, -2});
  ASSERT_GT(sim.particles().size(), 200u);
  for (const Particle& p : sim.particles()) EXPECT_LE(glm::length(p.pos - glm::vec2(3, -2)), 0.5f + 1e-4);

  ParticleSim cone;
  s = settings(500, 5);
  s.direction = 90;
  // The spread is the full width of the cone, centred on the direction: 90 plus or minus 30.
  s.spread = 60;  // 60..120 degrees
  s.area = 0;
  run(cone, 0.2f, true, s);
  for (const Particle& p : cone.particles()) {
    const float deg = std::atan2(p.vel.y, p.vel.x) * 180 / static_cast<float>(M_PI);
    EXPECT_GE(deg, 60 - 1e-3);
    EXPECT_LE(deg, 120 + 1e-3);
  }
}

// Each case spoils one value and keeps the others valid. With all three valid, 30 frames at 20 a
// second would give about 10 particles.
TEST(ParticleSim, NonsenseSettingsAndTimesEmitNothing) {
  struct Case {
    float rate, lifetime, dt;
  } cases[] = {{0, 1, kFrame}, {-5, 1, kFrame}, {20, 0, kFrame}, {20, -1, kFrame},
               {std::nanf(""), 1, kFrame}, {20, 1, 0}, {20, 1, -1}, {20, 1, std::nanf("")}};
  for (const Case& c : cases) {
    ParticleSim sim;
    for (int i = 0; i < 30; ++i) sim.step(c.dt, true, {0, 0}, settings(c.rate, c.lifetime));
    EXPECT_TRUE(sim.particles().empty()) << c.rate << " " << c.lifetime << " " << c.dt;
  }
}

TEST(ParticleSim, AFloodIsCapped) {
  ParticleSim sim;
  // The long lifetime rules out expiry, so the cap alone holds the count down.
  run(sim, 1, true, settings(1e6f, 100));
  EXPECT_EQ(sim.particles().size(), ParticleSim::kMaxParticles);
}

TEST(ParticleSim, ParticlesFadeInAndOut) {
  Particle p;
  p.life = 1;
  for (Shape look : {Shape::sparkle, Shape::bubble, Shape::heart}) {
    p.age = 0;
    EXPECT_NEAR(ParticleSim::lookAt(p, look).y, 0, 1e-6);
    p.age = 0.4f;
    EXPECT_NEAR(ParticleSim::lookAt(p, look).y, 1, 1e-6);
    p.age = 1;
    EXPECT_NEAR(ParticleSim::lookAt(p, look).y, 0, 1e-6);
  }
}

TEST(ParticleLayer, FollowsTheEngineSystems) {
  engine::Engine e;
  engine::Object& o = e.create("sparkles");
  o.transform().setLocalPosition({2, 3, 0});
  auto& ps = o.add<engine::ParticleSystem>();
  ps.rate = 60;
  ps.lifetime = 10;
  ParticleLayer layer;
  layer.step(e.world(), kFrame);
  EXPECT_EQ(layer.systems(), 0u);  // not playing: nothing to keep

  ps.play();
  // Half a second at 60 a second gives the 30 particles expected below.
  for (int i = 0; i < 30; ++i) {
    e.step(kFrame);
    layer.step(e.world(), kFrame);
  }
  EXPECT_EQ(layer.systems(), 1u);
  EXPECT_NEAR(static_cast<float>(layer.particleCount()), 30, 2);

  ps.stop();
  for (int i = 0; i < 30; ++i) layer.step(e.world(), kFrame);
  EXPECT_NEAR(static_cast<float>(layer.particleCount()), 30, 2);  // no more come, the others stay

  o.setActive(false);  // an inactive system emits nothing either
  ps.play();
  // Had the inactive system emitted, half a second would bring about 30 more, far outside the
  // tolerance of 2.
  layer.step(e.world(), 0.5f);
  EXPECT_NEAR(static_cast<float>(layer.particleCount()), 30, 2);

  e.destroy(o);
  // The particles had most of their 10 s left, so they go because their system is gone, not
  // through age.
  layer.step(e.world(), kFrame);
  EXPECT_EQ(layer.systems(), 0u);
  EXPECT_EQ(layer.particleCount(), 0u);
}

TEST(ParticleLayer, ABurstStopsEmittingAfterItsDuration) {
  engine::Engine e;
  auto& ps = e.create("burst").add<engine::ParticleSystem>();
  ps.loop = false;
  ps.duration = 0.25f;
  ps.rate = 120;
  ps.lifetime = 5;
  ps.play();
  ParticleLayer layer;
  // A full second runs, four times the duration: emission that never stopped would give about 120
  // particles instead of 30.
  for (int i = 0; i < 60; ++i) {
    e.step(kFrame);
    layer.step(e.world(), kFrame);
  }
  EXPECT_NEAR(static_cast<float>(layer.particleCount()), 120 * 0.25f, 3);
}
