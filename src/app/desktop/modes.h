#pragma once
// The desktop's ways of running a session, one file each; desktop.cpp picks one from the
// command line and sets up the session, its script and the window they share. Each
// returns the program's exit code.
#include "app/runner/process_start.h"

namespace salon::app {
class ScriptPlayer;
class Session;
struct Options;
}  // namespace salon::app

namespace salon::desktop {

class Frontend;

using app::processStart;

// --screenshot FILE: the frame at game time --at, stepped with the fixed --dt (by the
// script when there is one), drawn into the file. `script` may be null.
int runScreenshot(app::Session& session, app::ScriptPlayer* script, Frontend& frontend, const app::Options& options);
// --script FILE in the window: the script at its own pace, every frame drawn and shown.
int runScript(app::ScriptPlayer& script, Frontend& frontend);
// --bench-frames N: N drawn frames, timed (after the script, when there is one). `script` may be null.
int runBench(app::Session& session, app::ScriptPlayer* script, Frontend& frontend, const app::Options& options);
// The game: real time per frame, the player's pointer and keys, until the window is
// closed or --seconds of game time have passed.
int runPlay(app::Session& session, Frontend& frontend, const app::Options& options);

}  // namespace salon::desktop
