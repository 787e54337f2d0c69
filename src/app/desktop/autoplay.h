#pragma once
// --autoplay: the game plays a visit by itself. In a window it goes at the pace of real
// time and shows the pointer, so that someone can watch it; offscreen it goes as fast as
// it can and keeps a picture of every scene it passes through.
#include <functional>
#include <string>

namespace engine {
class Engine;
}

namespace salon::app {
class ScriptPlayer;
struct Options;
}  // namespace salon::app

namespace salon::desktop {

class Frontend;

// What autoplay is told about the game it plays.
struct Visit {
  // True in a frame in which the child paints (with the pointer held): --bench-frames
  // times those frames apart.
  std::function<bool(engine::Engine&)> painting;
  // Where the game's controllers are, in a few words: the bench names it beside its
  // slowest frames.
  std::function<std::string(engine::Engine&)> step;
};

// Plays the script: the visit. `offscreen`: no pacing, nothing presented. Pictures go to
// --shots DIR (offscreen without it: a new folder under the system's temporary folder).
// In a window with --bench-frames N: up to N frames, unpaced, each drawn and timed.
// Returns the exit code.
int runAutoplay(app::ScriptPlayer& script, Frontend& frontend, const app::Options& options, bool offscreen,
                const Visit& visit);

}  // namespace salon::desktop
