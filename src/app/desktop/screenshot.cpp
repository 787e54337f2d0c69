/*
 * Copies the renderer's current viewport into a 32-bit surface, forces it opaque and writes it as
 * a PNG. An empty viewport fails before anything is allocated.
 */
#include "app/desktop/screenshot.h"

#include <SDL_image.h>

namespace salon::desktop {

bool saveScreenshot(SDL_Renderer* renderer, const std::string& path, std::string& error) {
  SDL_Rect view{};
  SDL_RenderGetViewport(renderer, &view);
  if (view.w <= 0 || view.h <= 0) {
    error = "nothing drawn yet";
    return false;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, view.w, view.h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  // The rectangle is relative to the viewport.
  const SDL_Rect all{0, 0, view.w, view.h};
  bool ok = SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
  if (!ok) error = std::string("cannot read the pixels: ") + SDL_GetError();
  if (ok) {
    // The window has no meaningful alpha: save the picture opaque.
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
      // The pitch counts bytes and may exceed four per pixel times the width, so rows are stepped
      // on a byte pointer. The OR touches the alpha byte alone: 0x00123456 becomes 0xff123456.
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w; ++x) row[x] |= 0xff000000u;
    }
    SDL_UnlockSurface(s);
    ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) error = std::string("cannot write ") + path + ": " + IMG_GetError();
  }
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace salon::desktop
