// The window the game opens, with its renderer, cleared and shown for a number of frames
// and nothing drawn: the baseline that the game's own memory in a window is measured
// above (the GL driver alone is most of any window's memory on software GL). With
// --picture it also draws one small picture a frame: what drawing anything at all costs
// (on llvmpipe, the first shader compiled touches about 13 MB more of LLVM's code).
//   empty_window [--frames N] [--picture]    prints the renderer and the frames shown
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/desktop/window.h"

int main(int argc, char** argv) {
  long frames = 120;
  bool picture = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::strtol(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--picture") == 0) {
      picture = true;
    } else {
      std::fprintf(stderr, "usage: empty_window [--frames N] [--picture]\n");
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
  constexpr int kSide = 64;  // as the game makes its pictures: ARGB, blended, filtered
  SDL_Texture* texture = nullptr;
  if (picture) {
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
    const std::vector<Uint32> pixels(kSide * kSide, 0x80ff8040u);
    if (!texture || SDL_UpdateTexture(texture, nullptr, pixels.data(), kSide * 4) != 0) {
      std::fprintf(stderr, "empty_window: cannot make a picture: %s\n", SDL_GetError());
      return 1;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  }
  for (long i = 0; i < frames; ++i) {
    SDL_PumpEvents();
    window.beginFrame(1.5f);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (texture) {
      const SDL_Rect to{10, 10, 3 * kSide, 3 * kSide};
      SDL_RenderCopy(renderer, texture, nullptr, &to);
    }
    window.submit();
    window.present();
  }
  if (texture) SDL_DestroyTexture(texture);
  std::printf("empty_window: renderer=%s video=%s frames=%ld picture=%d\n", window.rendererName().c_str(),
              window.videoDriver().c_str(), frames, picture ? 1 : 0);
  return 0;
}
