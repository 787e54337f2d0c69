// --screenshot FILE --at SECONDS: only the frame at that game time is drawn.
#include <cstdio>
#include <string>

#include "app/desktop/frontend.h"
#include "app/desktop/modes.h"
#include "app/runner/options.h"
#include "app/runner/script_player.h"
#include "app/runner/session.h"
#include "platform/engine.h"

namespace salon::desktop {

int runScreenshot(app::Session& session, app::ScriptPlayer* script, Frontend& frontend, const app::Options& options) {
  engine::Engine& engine = session.engine();
  const double at = options.screenshotAt;
  // The script may end before `at`. step() then returns false and, if its exit code is 0, the
  // frame is taken at the time reached, which is why the last message prints engine.now().
  if (script) {
    while (engine.now() + app::kTimeTolerance < at && script->step()) frontend.pump(false);
    if (script->outcome().exitCode() != 0) {
      app::printProblem(script->outcome().message);
      return 1;
    }
  } else {
    // Adding the tolerance keeps rounding from costing an extra step: ten steps of 0.1 can sum to
    // just under 1, which should count as having reached 1.
    while (engine.now() + app::kTimeTolerance < at) {
      frontend.pump(false);
      session.frame(options.dt);
    }
  }
  frontend.draw();
  std::string error;
  if (!frontend.screenshot(options.screenshot, error)) {
    std::fprintf(stderr, "nail-salon: screenshot: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "nail-salon: wrote %s (game time %.3f s, %s renderer)\n", options.screenshot.c_str(),
               engine.now(), frontend.window().rendererName().c_str());
  return 0;
}

}  // namespace salon::desktop
