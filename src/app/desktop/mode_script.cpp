// --script FILE in the window: every frame of the script drawn and shown as it runs.
#include <cstdio>

#include "app/desktop/frontend.h"
#include "app/desktop/modes.h"
#include "app/runner/script_player.h"
#include "app/runner/session.h"

namespace salon::desktop {

int runScript(app::ScriptPlayer& script, Frontend& frontend) {
  bool first = true;
  while (script.step()) {
    if (!frontend.pump(false)) {
      std::fprintf(stderr, "nail-salon: the window was closed before the script ended\n");
      return 1;
    }
    frontend.draw();
    frontend.present();
    if (first) frontend.openAudio();  // after the first frame: opening can take a while
    first = false;
  }
  app::printProblem(script.outcome().message);
  return script.outcome().exitCode();
}

}  // namespace salon::desktop
