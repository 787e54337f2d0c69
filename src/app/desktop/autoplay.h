#pragma once
// --autoplay: the game plays a visit by itself. In a window it goes at the pace of real
// time and shows the pointer, so that someone can watch it; offscreen it goes as fast as
// it can and keeps a picture of every scene it passes through.
#include <string>

namespace salon::app {
class Session;
struct Options;
}  // namespace salon::app

namespace salon::desktop {

class Frontend;

// Plays the session's script. `offscreen`: no pacing, nothing presented. Pictures go to
// --shots DIR (offscreen without it: a new folder under the system's temporary folder).
// In a window with --bench-frames N: up to N frames, unpaced, each drawn and timed.
// Returns the exit code.
int runAutoplay(app::Session& session, Frontend& frontend, const app::Options& options, bool offscreen);

}  // namespace salon::desktop
