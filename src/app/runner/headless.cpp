// The game without a window: a fixed frame duration, log lines on stdout.
#include "app/runner/headless.h"

#include "app/runner/script_player.h"
#include "app/runner/session.h"

int runHeadless(const salon::app::Options& options, const salon::app::PhotoDrawer& drawPhoto) {
  if (!options.photos.empty() && !drawPhoto) {
    salon::app::printProblem("nail-salon: --photos needs the desktop front end to draw the photos, and there is none");
    return 2;
  }
  salon::app::Session session(options);
  if (!options.photos.empty())
    session.afterFrame = [&](engine::Engine& e) { salon::app::keepWaitingPhoto(e, options.photos, drawPhoto); };
  if (options.script.empty()) {
    // --seconds of game time in the start scene.
    if (session.runFor(options.runFor.value_or(10))) return 0;
    salon::app::printProblem(session.openError());
    return 1;
  }
  salon::app::ScriptPlayer player(session);
  player.loadScript(options.script);
  const int code = player.run();
  salon::app::printProblem(player.outcome().message);
  return code;
}
