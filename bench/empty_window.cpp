// The window the game opens, with its renderer, cleared and shown for a number of frames
// and nothing drawn: the baseline that the game's own memory in a window is measured
// above (the GL driver alone is most of any window's memory on software GL).
//   empty_window [--frames N]    prints the renderer and the frames shown
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL.h>

#include "app/desktop/window.h"

int main(int argc, char** argv) {
  long frames = 120;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::strtol(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: empty_window [--frames N]\n");
      return 2;
    }
  }
  if (frames < 1 || frames > 100000) {
    std::fprintf(stderr, "empty_window: --frames takes 1 to 100000\n");
    return 2;
  }
  salon::desktop::WindowOptions options;
  options.vsync = false;  // as the bench runs the game
  salon::desktop::Window window;
  std::string error;
  if (!window.open(options, error)) {
    std::fprintf(stderr, "empty_window: %s\n", error.c_str());
    return 1;
  }
  SDL_Renderer* renderer = window.renderer();
  for (long i = 0; i < frames; ++i) {
    SDL_PumpEvents();
    window.beginFrame(1.5f);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    window.submit();
    window.present();
  }
  std::printf("empty_window: renderer=%s video=%s frames=%ld\n", window.rendererName().c_str(),
              window.videoDriver().c_str(), frames);
  return 0;
}
