// The desktop game: a window that steps the engine in real time and draws every frame,
// or, with --screenshot, --script or --bench-frames, a window driven frame by frame.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/desktop/autoplay.h"
#include "app/desktop/frame_clock.h"
#include "app/desktop/frontend.h"
#include "app/runner/options.h"
#include "app/runner/session.h"
#include "platform/ads/ad_networks.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/services.h"

namespace {

using Clock = std::chrono::steady_clock;
// Taken while the program's libraries initialise, before main(): the start of the process
// as near as the program itself can see it.
const Clock::time_point kProcessStart = Clock::now();

constexpr double kMaxFrameSeconds = 0.25;  // a stall (window dragged, debugger) is not a leap
constexpr double kTimeTolerance = 1e-6;
constexpr int kAwayWaitMs = 100;  // while the window is away: how often to look again anyway

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void noDisplay(const std::string& why) {
  std::fprintf(stderr,
               "nail-salon: %s.\n"
               "  To play without a window:      nail-salon --headless [--script FILE]\n"
               "  To draw a frame into a file:   nail-salon --screenshot FILE --at SECONDS\n",
               why.c_str());
}

void printOutcome(const salon::app::Session& session) {
  if (session.outcome().message.empty()) return;
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", session.outcome().message.c_str());
}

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

struct FrameTimes {
  std::vector<double> ms;
  double pick(double q) {
    if (ms.empty()) return 0;
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, static_cast<size_t>(q * (s.size() - 1) + 0.5))];
  }
  double mean() const {
    double t = 0;
    for (double v : ms) t += v;
    return ms.empty() ? 0 : t / ms.size();
  }
};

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

int runDesktop(const salon::app::Options& options) {
#ifdef __GLIBC__
  // Pictures are made in large buffers, on worker threads too: those go back to the system
  // when freed instead of staying in a thread's arena (tens of MB at a zoomed hand).
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  using salon::desktop::Frontend;
  using salon::desktop::WindowOptions;
  const bool shooting = !options.screenshot.empty();
  const bool scripted = !options.script.empty();
  const bool bench = options.benchFrames > 0;
  const bool interactive = !shooting && !scripted && !bench;

  WindowOptions wo;
  if (!salon::desktop::haveDisplay()) {
    if (interactive) {
      noDisplay(salon::desktop::displayProblem());
      return 2;
    }
    wo.offscreen = true;  // a picture or a script needs no screen
  }
  wo.vsync = interactive || (scripted && !shooting && !bench);

  salon::app::Session session(options);
  if (session.outcome().status == salon::app::ScriptStatus::Error) {
    printOutcome(session);
    return 1;
  }
  engine::Engine& engine = session.engine();
  Frontend frontend(engine);
  // Without a script the scene is known now: its pictures are made on the workers while
  // the window and its renderer come up (most of the time to the first frame).
  if (!scripted && !options.autoplay) {
    if (!session.open()) {
      printOutcome(session);
      return 1;
    }
    frontend.prewarm(wo);
  }
  std::string error;
  bool opened = frontend.open(wo, error);
  if (!opened && !interactive && !wo.offscreen) {  // the display named does not answer
    std::fprintf(stderr, "nail-salon: %s; drawing offscreen\n", error.c_str());
    wo.offscreen = true;
    opened = frontend.open(wo, error);
  }
  if (!opened) {
    if (interactive)
      noDisplay(error);
    else
      std::fprintf(stderr, "nail-salon: %s\n", error.c_str());
    return 2;
  }
  session.afterFrame = [&](engine::Engine& e) { frontend.afterStep(e.dt()); };
  session.screenshot = [&](const std::string& file) -> std::string {
    frontend.draw();
    std::string err;
    return frontend.screenshot(file, err) ? std::string() : err;
  };
  if (options.autoplay) return salon::desktop::runAutoplay(session, frontend, options, wo.offscreen);

  if (shooting) {
    // The frame at game time --at, stepped with the fixed --dt; only that frame is drawn.
    const double at = options.screenshotAt;
    if (scripted) {
      while (engine.now() + kTimeTolerance < at && session.stepScript()) frontend.pump(false);
      if (session.outcome().exitCode() != 0) {
        printOutcome(session);
        return 1;
      }
    } else {
      if (!session.open()) {
        printOutcome(session);
        return 1;
      }
      while (engine.now() + kTimeTolerance < at) {
        frontend.pump(false);
        session.frame(options.dt);
      }
    }
    frontend.draw();
    if (!frontend.screenshot(options.screenshot, error)) {
      std::fprintf(stderr, "nail-salon: screenshot: %s\n", error.c_str());
      return 1;
    }
    std::fprintf(stderr, "nail-salon: wrote %s (game time %.3f s, %s renderer)\n", options.screenshot.c_str(),
                 engine.now(), frontend.window().rendererName().c_str());
    return 0;
  }

  if (scripted && !bench) {
    bool first = true;
    while (session.stepScript()) {
      if (!frontend.pump(false)) {
        std::fprintf(stderr, "nail-salon: the window was closed before the script ended\n");
        return 1;
      }
      frontend.draw();
      frontend.present();
      if (first) frontend.openAudio();  // after the first frame: opening can take a while
      first = false;
    }
    printOutcome(session);
    return session.outcome().exitCode();
  }

  if (!session.open()) {
    printOutcome(session);
    return 1;
  }

  if (bench) {
    // With --script the script sets the scene up first; a pointer it leaves held then
    // circles where it is during the timed frames, as a finger painting does.
    if (scripted) {
      while (session.stepScript()) frontend.pump(false);
      if (session.outcome().exitCode() != 0) {
        printOutcome(session);
        return 1;
      }
    }
    const glm::vec2 finger = session.pointerScreen();
    const bool painting = scripted && session.pointerHeld();
    if (options.benchSprites > 0) addCrowd(engine, options.benchSprites);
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
        firstFrameMs = msSince(kProcessStart);
        launchMs = sinceLaunchMs();
      }
      else frames.ms.push_back(msSince(t));  // the first frame rasterizes everything
    }
    frontend.present();
    std::printf(
        "bench: renderer=%s video=%s view=%dx%d sprites=%d masked_groups=%d masked_over_view=%d kept_runs=%d ui=%d "
        "particles=%zu "
        "draw_calls=%.1f\n"
        "bench: first_frame_ms=%.1f (since the program started) launch_to_first_frame_ms=%.1f\n"
        "bench: frames=%zu frame_ms mean=%.3f p50=%.3f p95=%.3f max=%.3f\n",
        frontend.window().rendererName().c_str(), frontend.window().videoDriver().c_str(), frontend.window().view().w,
        frontend.window().view().h, frontend.scene().stats().sprites, frontend.scene().stats().maskedGroups,
        frontend.scene().stats().maskedOverBase, frontend.scene().stats().keptRuns,
        frontend.ui().elements(), frontend.particles().particleCount(),
        static_cast<double>(frontend.painter().drawCalls()) / options.benchFrames, firstFrameMs, launchMs,
        frames.ms.size(), frames.mean(), frames.pick(0.5), frames.pick(0.95), frames.pick(1.0));
    return 0;
  }

  engine.links().setOpener(engine::openWithDesktop);
  // In the window the player closes and skips the test ads.
  if (engine::AdNetworks* ads = engine.adNetworks()) ads->setViewer(engine::ViewerMode::Player);
  // While the window is minimized or hidden the game is paused, its sounds too, and the
  // loop sleeps instead of drawing for nobody; the time away is not played.
  salon::desktop::FrameClock clock(options.dt, kMaxFrameSeconds);
  bool first = true;
  // --seconds: leave after that much game time (demos, input tests).
  const double until = options.runFor.value_or(-1);
  while (frontend.pump(true) && (until < 0 || engine.now() + kTimeTolerance < until)) {
    const std::optional<double> dt =
        clock.next(std::chrono::duration<double>(Clock::now() - kProcessStart).count(), frontend.window().showing());
    if (salon::desktop::Audio* audio = frontend.audio()) audio->pause(!dt);
    if (!dt) {
      frontend.present();
      frontend.window().waitForEvents(kAwayWaitMs);
      continue;
    }
    session.frame(*dt);
    // The frame drawn last time is made while the step runs, then shown; this one is
    // made while the next step runs.
    frontend.present();
    frontend.draw();
    frontend.submit();
    if (first) frontend.openAudio();
    first = false;
  }
  return 0;
}
