// The game without a window: a fixed frame duration, log lines on stdout.
#include "app/runner/options.h"
#include "app/runner/script_player.h"
#include "app/runner/session.h"

int runHeadless(const salon::app::Options& options) {
  salon::app::Session session(options);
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
