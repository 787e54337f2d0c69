#pragma once
// The photo of the view for a run without a window (the headless runner's --photos): the
// desktop's offscreen renderer draws the engine's world as the window would show it.
#include <string>

namespace engine {
class Engine;
}

namespace salon::desktop {

// The view at the engine's screen size, every picture at its final size, as a PNG at
// `path`; false with `error` set. Opens an offscreen window for the call and closes it.
bool drawPhoto(engine::Engine& engine, const std::string& path, std::string& error);

}  // namespace salon::desktop
