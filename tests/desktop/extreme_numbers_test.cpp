// Numbers a scene file or a script may hold (finite, but far out) reaching the front
// end: each is clamped or refused before it becomes an integer. The sanitizer build
// (clang, float-cast-overflow) fails on any conversion that overflows; each row also
// checks what the player sees.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <SDL_mixer.h>

#include "app/desktop/particles.h"
#include "app/runner/ad_settings.h"
#include "desktop_support.h"
#include "platform/ads/ad_networks.h"
#include "platform/ads/ad_viewer.h"
#include "platform/ads/video.h"
#include "platform/render.h"
#include "platform/ui.h"

using namespace desktop_test;

namespace {

// Still finite in a float, whose limit is about 3.4e38, but far beyond any int; multiplying it by
// as little as 10 gives infinity.
constexpr float kHuge = 1e38f;

// One row of the table: `build` fills a fresh world, the test steps and draws it, then `check`
// looks at the result. `what` names the row in failure messages.
struct Case {
  const char* what;
  std::function<void(Offscreen&)> build;
  // What the view shows afterwards (nothing to check: only that it was drawn).
  std::function<void(Offscreen&, const Shot&)> check = [](Offscreen&, const Shot&) {};
};

engine::ParticleSystem& particles(Offscreen& w) {
  auto& ps = w.engine.create("sparkles").add<engine::ParticleSystem>();
  ps.play();
  return ps;
}

engine::Object& redSquare(Offscreen& w) { return w.sprite("square", "test/square", {0, 0}, {2, 2}, {1, 0, 0, 1}); }

// The image hangs under a canvas created by this call, so it is placed in canvas units and not
// through the camera.
engine::Object& uiImage(Offscreen& w) {
  engine::Object& o = w.engine.create("image");
  o.setParent(&w.canvas(), false);
  auto& image = o.add<engine::Image>();
  image.sprite.name = "test/circle";
  image.color = {1, 0, 0, 1};
  return o;
}

engine::Text& uiText(Offscreen& w) {
  engine::Object& o = w.engine.create("label");
  o.setParent(&w.canvas(), false);
  auto& text = o.add<engine::Text>();
  text.text = "Hello";
  return text;
}

// The table is built once and kept. The lambdas capture nothing and receive their world as an
// argument, so no row depends on another.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"a particle rate of 1e38", [](Offscreen& w) { particles(w).rate = kHuge; },
       [](Offscreen& w, const Shot&) {
         const size_t n = w.frontend.particles().particleCount();
         // Both bounds matter: the rate must not be dropped to nothing, nor turn into an unlimited
         // number of particles.
         EXPECT_GT(n, 0u);
         EXPECT_LE(n, salon::desktop::ParticleSim::kMaxParticles);
       }},
      {"particles of a size, speed, area and lifetime of 1e38",
       [](Offscreen& w) {
         auto& ps = particles(w);
         ps.size = ps.speed = ps.area = ps.lifetime = ps.gravity = kHuge;
       }},
      {"a camera half-height of 1e-30", [](Offscreen& w) {
         // Pixels per unit are view height over twice the half-height, here 800 / 2e-30 = 4e32, so
         // even a square of 2 units gets a huge pixel size.
         w.camera->halfHeight = 1e-30f;
         redSquare(w);
       }},
      {"a camera half-height of 1e30", [](Offscreen& w) {
         // The opposite end: 800 / 2e30 = 4e-28 pixels per unit shrinks the square to practically
         // nothing.
         w.camera->halfHeight = 1e30f;
         redSquare(w);
       }},
      {"a camera aspect of 1e38 and of 1e-38", [](Offscreen& w) {
         w.camera->aspect = kHuge;
         redSquare(w);
         // The huge aspect is stepped and drawn here because the test draws only after build
         // returns; that later draw covers the tiny aspect.
         w.step(2);
         w.draw();
         w.camera->aspect = 1e-38f;
       }},
      {"a camera at 1e38", [](Offscreen& w) {
         w.camera->transform().setLocalPosition({kHuge, -kHuge, -10});
         redSquare(w);
       }},
      {"a sprite at 1e38", [](Offscreen& w) { redSquare(w).transform().setLocalPosition({kHuge, kHuge, 0}); }},
      {"a sprite of a size of 1e38", [](Offscreen& w) {
         redSquare(w).get<engine::SpriteRenderer>()->size = {kHuge, kHuge};
       }},
      {"a sprite scaled by 1e38 under a parent scaled by 1e38", [](Offscreen& w) {
         engine::Object& parent = w.engine.create("parent");
         parent.transform().setLocalScale({kHuge, kHuge, 1});
         engine::Object& s = w.sprite("star", "showcase/star", {0.5f, 0.5f}, {1, 1});
         s.setParent(&parent, false);
         // Combined with the parent, x becomes 1e38 * 1e38, which overflows a float to infinity,
         // while y becomes 1e38 * 1e-38, about 1. One matrix thus mixes an infinite and an
         // ordinary scale.
         s.transform().setLocalScale({kHuge, 1e-38f, 1});
       }},
      {"a UI image of a size of 1e38", [](Offscreen& w) { uiImage(w).get<engine::Image>()->size = {kHuge, kHuge}; }},
      {"a UI image at 1e38", [](Offscreen& w) { uiImage(w).transform().setLocalPosition({kHuge, kHuge, 0}); }},
      {"a text of a font size of 1e38", [](Offscreen& w) { uiText(w).fontSize = kHuge; }},
      {"a text in a box of 1e38", [](Offscreen& w) { uiText(w).size = {kHuge, kHuge}; }},
      {"a sound of a volume of 1e38", [](Offscreen& w) {
         auto& sound = w.engine.create("sound").add<engine::AudioSource>();
         sound.clip.name = "click";
         sound.volume = kHuge;
         // Looping keeps the clip playing through the steps, so the check still finds its channel
         // busy.
         sound.loop = true;
         sound.play();
       },
       [](Offscreen& w, const Shot&) {
         ASSERT_NE(w.frontend.audio(), nullptr);
         int playing = 0;
         // Passing -1 to Mix_AllocateChannels, and to Mix_Volume below, only asks for the current
         // value and changes nothing.
         for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
           if (Mix_Playing(ch)) {
             ++playing;
             EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME) << "as loud as a sound goes";
           }
         EXPECT_EQ(playing, 1);
       }},
      {"a video ad of a length of 1e300 in the window", [](Offscreen& w) {
         engine::AdNetworks& ads = w.engine.adNetworks();
         // A failing ASSERT leaves only this lambda; the test still steps, draws and runs the
         // row's check.
         ASSERT_EQ(salon::app::runAdWords(ads, {"video", "length", "1e300"}), "");
         ads.viewer().setMode(engine::ViewerMode::Player);
         ads.video().setReady("video", true);
         ads.video().show("video");
       },
       [](Offscreen& w, const Shot&) { EXPECT_NE(w.engine.adNetworks().viewer().fullScreen(), nullptr); }},
  };
  return all;
}

}  // namespace

TEST(ExtremeNumbers, AreClampedOrRefusedBeforeTheyBecomeIntegers) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    // Each row gets its own engine and front end, so extreme values left by one cannot reach the
    // next.
    Offscreen w;
    ASSERT_TRUE(w.ok);
    // Opened before build, so that the front end has its audio ready when the sound row starts to
    // play.
    w.frontend.openAudio();
    c.build(w);
    w.step(3);
    const Shot shot = w.draw();
    // Unlike the EXPECTs inside a row's check, a failure here ends the whole test and the
    // remaining rows do not run.
    ASSERT_FALSE(shot.empty());
    c.check(w, shot);
  }
}
