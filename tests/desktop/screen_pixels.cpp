// What the X server shows of a window: the pixels on the screen, not the back buffer.
#include "screen_pixels.h"

#include <SDL_syswm.h>  // brings in Xlib: kept to this file

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

namespace desktop_test {

Shot onScreen(SDL_Window* window) {
  Shot shot;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return shot;
  Display* d = info.info.x11.display;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, info.info.x11.window, &a)) return shot;
  // On the window's own connection, so that it comes after everything sent to it.
  XImage* image = XGetImage(d, info.info.x11.window, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!image) return shot;
  shot.w = a.width;
  shot.h = a.height;
  shot.argb.resize(static_cast<size_t>(shot.w) * shot.h);
  for (int y = 0; y < shot.h; ++y)
    for (int x = 0; x < shot.w; ++x)
      shot.argb[static_cast<size_t>(y) * shot.w + x] = 0xff000000u | (XGetPixel(image, x, y) & 0xffffffu);
  XDestroyImage(image);
#else
  (void)window;
#endif
  return shot;
}

}  // namespace desktop_test
