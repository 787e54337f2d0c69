#pragma once
#include <SDL.h>

#include "desktop_support.h"

namespace desktop_test {

// What the screen shows of the window (its whole drawable), read from the X server;
// empty where the window is not on X11.
Shot onScreen(SDL_Window* window);

}  // namespace desktop_test
