#pragma once
// Saving what the renderer drew (before it is presented) as a PNG.
#include <string>

#include <SDL.h>

namespace salon::desktop {

// The current viewport of the window (the letterboxed view) as a PNG file; false with
// `error` set.
bool saveScreenshot(SDL_Renderer* renderer, const std::string& path, std::string& error);

}  // namespace salon::desktop
