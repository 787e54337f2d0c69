#pragma once
// The game without a window: a fixed frame duration, log lines on stdout.
#include "app/runner/options.h"
#include "app/runner/photos.h"

// Runs --script, else --seconds in the start scene. With --photos DIR, the photos the game
// asks for are drawn by `drawPhoto` (the desktop's offscreen renderer) and kept there;
// without it none are. --photos without a drawer is refused (exit code 2).
int runHeadless(const salon::app::Options& options, const salon::app::PhotoDrawer& drawPhoto = {});
