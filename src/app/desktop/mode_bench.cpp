// --bench-frames N [--bench-sprites N] [--bench-dots K]: N frames drawn back to back and timed.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/desktop/frame_times.h"
#include "app/desktop/frontend.h"
#include "app/desktop/modes.h"
#include "app/runner/options.h"
#include "app/runner/script_player.h"
#include "app/runner/session.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace salon::desktop {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kStrokeFrames = 60;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// --bench-sprites: copies of the scene's own sprites spread over the camera's view, at
// the size of paint dots and stickers (a fifth to two fifths of their own), as a
// decorated hand has them in numbers.
void addCrowd(engine::Engine& engine, int count) {
  std::vector<engine::Object*> models;
  engine.world().forEach([&](engine::Object& o) {
    auto* s = o.get<engine::SpriteRenderer>();
    if (s && o.children().empty() && o.activeInHierarchy() && s->maskInteraction == engine::MaskInteraction::none &&
        !s->sprite.empty() && !o.get<engine::Animator>())  // still ones: dots and stickers
      models.push_back(&o);
  });
  if (models.empty()) {
    std::fprintf(stderr, "nail-salon: --bench-sprites: the scene has no sprite to copy\n");
    return;
  }
  engine::Camera* cam = engine.mainCamera();
  const float hw = cam ? cam->halfWidth() : 7.5f, hh = cam ? cam->halfHeight : 5;
  for (int i = 0; i < count; ++i) {
    engine::Object& copy = engine.instantiate(*models[static_cast<size_t>(i) % models.size()]);
    copy.transform().setPosition({engine.random().range(-hw, hw), engine.random().range(-hh, hh), 0});
    copy.transform().setLocalEulerAngles({0, 0, engine.random().range(0.f, 360.f)});
    copy.transform().setLocalScale(glm::vec3(engine.random().range(0.2f, 0.4f)));
  }
}

// --bench-dots K: every grid of sprites inside a mask (a nail's paint dots) made K times as
// fine, each dot copied at steps of the grid's spacing over the root of K, as painted as it.
void denserDots(engine::Engine& engine, int k) {
  const int m = static_cast<int>(std::lround(std::sqrt(k)));
  auto dot = [](const engine::Object& o) {
    const auto* s = o.get<engine::SpriteRenderer>();
    return s && s->maskInteraction == engine::MaskInteraction::insideMask;
  };
  std::vector<engine::Object*> grids;
  engine.world().forEach([&](engine::Object& o) {
    if (o.children().size() >= 2 && dot(*o.children()[0]) && dot(*o.children()[1])) grids.push_back(&o);
  });
  for (engine::Object* grid : grids) {
    std::vector<engine::Object*> dots;
    for (auto& child : grid->children()) dots.push_back(child.get());
    // The spacing of neighbours, along a row or down a column.
    const float step = glm::length(dots[1]->transform().localPosition() - dots[0]->transform().localPosition());
    for (engine::Object* d : dots)
      for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) {
          if (i == 0 && j == 0) continue;
          engine::Object& copy = engine.instantiate(*d, grid);
          copy.transform().setLocalPosition(d->transform().localPosition() + glm::vec3(step * i / m, -step * j / m, 0));
        }
  }
}

double sinceLaunchMs() {
  // SALON_T0_NS: CLOCK_REALTIME nanoseconds taken by whoever launched us (the bench script).
  const char* t0 = std::getenv("SALON_T0_NS");
  if (!t0 || !*t0) return -1;
  const long long start = std::atoll(t0);
  const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  return start > 0 ? (now - start) / 1e6 : -1;
}

}  // namespace

int runBench(app::Session& session, app::ScriptPlayer* script, Frontend& frontend, const app::Options& options) {
  engine::Engine& engine = session.engine();
  // With --script the script sets the scene up first; a pointer it leaves held then
  // circles where it is during the timed frames, as a finger painting does.
  if (script) {
    while (script->step()) frontend.pump(false);
    if (script->outcome().exitCode() != 0) {
      app::printProblem(script->outcome().message);
      return 1;
    }
  }
  const bool painting = script && script->pointerHeld();
  const glm::vec2 finger = painting ? script->pointerScreen() : glm::vec2(0);
  if (options.benchSprites > 0) addCrowd(engine, options.benchSprites);
  if (options.benchDots > 1) denserDots(engine, options.benchDots);
  FrameTimes frames;
  double firstFrameMs = 0, launchMs = -1;
  for (int i = 0; i < options.benchFrames; ++i) {
    const Clock::time_point t = Clock::now();
    frontend.pump(false);
    if (painting) {
      const float a = 0.2f * static_cast<float>(i), r = 0.06f * static_cast<float>(frontend.window().view().h);
      engine.setPointer({finger + r * glm::vec2(std::cos(a), std::sin(a)), true});
    }
    session.frame(options.dt);
    frontend.present();  // the frame before, made while this step ran
    frontend.draw();
    frontend.submit();
    if (i == 0) {
      frontend.present();
      firstFrameMs = msSince(processStart());
      launchMs = sinceLaunchMs();
    }
    else frames.ms.push_back(msSince(t));  // the first frame rasterizes everything
  }
  frontend.present();
  std::printf(
      "bench: renderer=%s video=%s view=%dx%d sprites=%d masked_groups=%d masked_over_view=%d masked_moved=%d kept_runs=%d ui=%d "
      "particles=%zu "
      "draw_calls=%.1f\n"
      "bench: first_frame_ms=%.1f (since the program started) launch_to_first_frame_ms=%.1f\n"
      "bench: frames=%zu frame_ms mean=%.3f p50=%.3f p95=%.3f max=%.3f\n",
      frontend.window().rendererName().c_str(), frontend.window().videoDriver().c_str(), frontend.window().view().w,
      frontend.window().view().h, frontend.scene().stats().sprites, frontend.scene().stats().maskedGroups,
      frontend.scene().stats().maskedOverBase, frontend.scene().stats().maskedMoved, frontend.scene().stats().keptRuns,
      frontend.ui().elements(), frontend.particles().particleCount(),
      static_cast<double>(frontend.painter().drawCalls()) / options.benchFrames, firstFrameMs, launchMs,
      frames.ms.size(), frames.mean(), frames.pick(0.5), frames.pick(0.95), frames.pick(1.0));
  if (painting) {
    // The stroke's first second, while paint goes down on every frame.
    const FrameTimes stroke = frames.first(kStrokeFrames);
    std::printf("bench: stroke frames=%zu frame_ms mean=%.3f p95=%.3f max=%.3f\n", stroke.ms.size(), stroke.mean(),
                stroke.pick(0.95), stroke.pick(1.0));
  }
  return 0;
}

}  // namespace salon::desktop
