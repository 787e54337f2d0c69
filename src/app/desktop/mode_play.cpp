// The game in its window: real time per frame, the player's pointer and keys.
#include <chrono>
#include <optional>

#include "app/desktop/frame_clock.h"
#include "app/desktop/frontend.h"
#include "app/desktop/modes.h"
#include "app/runner/options.h"
#include "app/runner/photos.h"
#include "app/runner/session.h"
#include "platform/ads/ad_networks.h"
#include "platform/ads/ad_viewer.h"
#include "platform/engine.h"
#include "platform/services.h"

namespace salon::desktop {

namespace {

constexpr double kMaxFrameSeconds = 0.25;  // a stall (window dragged, debugger) is not a leap
constexpr int kAwayWaitMs = 100;  // while the window is away: how often to look again anyway

}  // namespace

int runPlay(app::Session& session, Frontend& frontend, const app::Options& options) {
  engine::Engine& engine = session.engine();
  engine.links().setOpener(engine::openWithDesktop);
  // In the window the player closes and skips the test ads.
  engine.adNetworks().viewer().setMode(engine::ViewerMode::Player);
  // While the window is minimized or hidden the game is paused, its sounds too, and the
  // loop sleeps instead of drawing for nobody; the time away is not played.
  FrameClock clock(options.dt, kMaxFrameSeconds);
  bool first = true;
  // The camera button's photos: the frame just drawn, kept in the user's pictures.
  const std::string photoFolder = options.photos.empty() ? app::desktopPhotoFolder() : options.photos;
  const app::PhotoDrawer keepFrame = [&](engine::Engine&, const std::string& path, std::string& error) {
    return frontend.screenshot(path, error);
  };
  // --seconds: leave after that much game time (demos, input tests).
  const double until = options.runFor.value_or(-1);
  while (frontend.pump(true) && (until < 0 || engine.now() + app::kTimeTolerance < until)) {
    const std::optional<double> dt = clock.next(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart()).count(),
        frontend.window().showing());
    if (Audio* audio = frontend.audio()) audio->pause(!dt);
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
    app::keepWaitingPhoto(engine, photoFolder, keepFrame);
    frontend.submit();
    if (first) frontend.openAudio();
    first = false;
  }
  return 0;
}

}  // namespace salon::desktop
