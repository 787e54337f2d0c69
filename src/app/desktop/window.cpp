#include "app/desktop/window.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/desktop/sanitizer.h"
#include "app/desktop/usable_cores.h"
#include "platform/engine.h"

// Last: it brings in Xlib, whose macros (None, Bool, Status) nothing after it should see.
#include <SDL_syswm.h>

namespace salon::desktop {

namespace {
bool envSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}
// The bars around the letterboxed view.
constexpr SDL_Color kBars{28, 20, 34, 255};

// The video drivers that show a window, for SDL to try in its own order. Left to itself
// it ends with its offscreen driver when no display answers, and the game would play
// where nobody sees it.
std::string visibleVideoDrivers() {
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string d = SDL_GetVideoDriver(i);
    if (d == "offscreen" || d == "dummy" || d == "evdev") continue;
    list += (list.empty() ? "" : ",") + d;
  }
  return list;
}
// GL_RENDERER of the current GL context ("llvmpipe (LLVM 15.0.6, 256 bits)"), or empty.
std::string glRenderer() {
  using GetString = const unsigned char* (*)(unsigned);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetCurrentContext() ? SDL_GL_GetProcAddress("glGetString") : nullptr);
  const unsigned char* name = get ? get(0x1F01) : nullptr;  // GL_RENDERER
  return name ? reinterpret_cast<const char*>(name) : "";
}

// Whether the space-separated `list` names `extension`.
bool named(const char* list, const char* extension) {
  const size_t n = std::strlen(extension);
  for (const char* p = list; p && (p = std::strstr(p, extension)); p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

// glXCopySubBufferMESA, where the window's GL goes through GLX and offers it (on X11 SDL
// takes EGL only when told to). glXGetProcAddress answers any name: the extension
// string decides.
using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int w, int h);
CopySubBuffer glxCopySubBuffer(SDL_Window* window, void*& display, unsigned long& drawable) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  if (SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE) ||
      SDL_GetHintBoolean(SDL_HINT_OPENGL_ES_DRIVER, SDL_FALSE))
    return nullptr;
  using QueryExtensions = const char* (*)(Display*, int);
  auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  Display* x = info.info.x11.display;
  if (!query || !x || !named(query(x, DefaultScreen(x)), "GLX_MESA_copy_sub_buffer")) return nullptr;
  display = x;
  drawable = info.info.x11.window;
  return reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
#else
  (void)window, (void)display, (void)drawable;
  return nullptr;
#endif
}
}  // namespace

std::string displayProblem() {
  std::string named;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (envSet(name)) named += (named.empty() ? "" : ", ") + std::string(name) + "=" + std::getenv(name);
  if (named.empty()) return "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  return "cannot connect to the display (" + named + "): it is not running, or does not let this program in";
}

void destroyRenderTarget(SDL_Renderer* renderer, SDL_Texture* target) {
  if (!target) return;
  SDL_RendererInfo info{};
  const bool gl = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
                  std::string(info.name).rfind("opengl", 0) == 0;  // opengl and opengles2
  using AttachFn = void (*)(unsigned target, unsigned attachment, unsigned textarget, unsigned texture, int level);
  AttachFn attach = gl ? reinterpret_cast<AttachFn>(SDL_GL_GetProcAddress("glFramebufferTexture2D")) : nullptr;
  if (gl && attach) {
    SDL_Texture* current = SDL_GetRenderTarget(renderer);
    if (current == target) current = nullptr;
    SDL_Rect viewport{}, clip{};
    SDL_RenderGetViewport(renderer, &viewport);
    const bool clipped = SDL_RenderIsClipEnabled(renderer);
    SDL_RenderGetClipRect(renderer, &clip);
    // Binding the target binds its framebuffer, with the target on it: take it off.
    if (SDL_SetRenderTarget(renderer, target) == 0) {
      constexpr unsigned kFramebuffer = 0x8D40, kColorAttachment0 = 0x8CE0, kTexture2D = 0x0DE1;
      attach(kFramebuffer, kColorAttachment0, kTexture2D, 0, 0);
    }
    SDL_SetRenderTarget(renderer, current);
    if (current) {  // between two targets SDL does not keep the viewport and clip
      SDL_RenderSetViewport(renderer, &viewport);
      SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
    }
  }
  SDL_DestroyTexture(target);
}

bool haveDisplay() { return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY") || envSet("SDL_VIDEODRIVER"); }

Window::~Window() { close(); }

void Window::close() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  renderer_ = nullptr;
  window_ = nullptr;
  ownsVideo_ = false;
  copySubBuffer_ = nullptr;
}

bool Window::open(const WindowOptions& o, std::string& error) {
  close();  // a second try (offscreen after no display) starts afresh
  showing_ = true;
  // Touch arrives as finger events; without this it would come twice, also as a mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Naming a render driver turns SDL's command batching off unless asked for.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  if (o.offscreen) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
    // The window's pixels stay in memory: no GL driver behind them, loaded for nothing.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  } else {
    // An offscreen window before this one in the process (tests) leaves its drivers forced.
    for (const char* hint : {SDL_HINT_VIDEODRIVER, SDL_HINT_RENDER_DRIVER, SDL_HINT_FRAMEBUFFER_ACCELERATION})
      SDL_ResetHint(hint);
    // SDL_VIDEODRIVER and SDL_RENDER_DRIVER in the environment still win.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, visibleVideoDrivers().c_str());
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (!o.offscreen && !envSet("SDL_VIDEODRIVER"))
      error = displayProblem();
    else
      error = std::string("cannot start the video system: ") + SDL_GetError();
    return false;
  }
  ownsVideo_ = true;
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool gl = !o.offscreen && driver && std::string(driver) == "opengl";
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (gl ? SDL_WINDOW_OPENGL : 0);
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    close();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 300, 200);
  Uint32 rflags = SDL_RENDERER_TARGETTEXTURE | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  rflags |= o.offscreen ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
  renderer_ = SDL_CreateRenderer(window_, -1, rflags);
  if (!renderer_ && !o.offscreen) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer_) {
    error = std::string("cannot create a renderer: ") + SDL_GetError();
    close();
    return false;
  }
  keepLibrariesForLeakReports();
  layout(1.5f);
  softwareGl_ = rendererName() == "opengl" && glRenderer().rfind("llvmpipe", 0) == 0;
  if (rendererName().rfind("opengl", 0) == 0)
    glFlush_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFlush"));
  // On software GL the window's picture is kept and shown in parts; a GPU swaps.
  if (softwareGl_) copySubBuffer_ = glxCopySubBuffer(window_, xDisplay_, xWindow_);
  paced_ = o.vsync;
  lost_ = showAll_ = true;
  changed_.clear();
  SDL_GetRendererOutputSize(renderer_, &drawnSize_.x, &drawnSize_.y);
  return true;
}

std::string Window::rendererName() const {
  SDL_RendererInfo info{};
  if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "none";
  return info.name;
}

bool Window::fewPixelThreads() const {
  constexpr int kFew = 4;
  if (!softwareGl_) return false;
  if (const char* n = std::getenv("LP_NUM_THREADS"); n && *n) return std::atoi(n) <= kFew;
  return usableCores() <= kFew;
}

std::string Window::videoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "none";
}

const ViewRect& Window::layout(float aspect) {
  aspect_ = aspect > 0 ? aspect : 1.5f;
  int ow = 0, oh = 0, ww = 0, wh = 0;
  if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return view_;
  SDL_GetWindowSize(window_, &ww, &wh);
  pixelRatio_ = ww > 0 ? static_cast<float>(ow) / ww : 1;
  view_ = letterbox(ow, oh, aspect_);
  return view_;
}

bool Window::pointerEvent(const SDL_Event& e) {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  const bool wasHeld = held_;
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && !fingerDown_) pointer_ = {e.motion.x, e.motion.y};
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || fingerDown_) break;
      pointer_ = {e.button.x, e.button.y};
      held_ = e.type == SDL_MOUSEBUTTONDOWN;
      break;
    case SDL_FINGERDOWN:
      if (fingerDown_ || held_) break;  // one finger (or the mouse) is the pointer
      fingerDown_ = true;
      finger_ = e.tfinger.fingerId;
      held_ = true;
      pointer_ = {e.tfinger.x * ww, e.tfinger.y * wh};
      break;
    case SDL_FINGERMOTION:
      if (fingerDown_ && e.tfinger.fingerId == finger_) pointer_ = {e.tfinger.x * ww, e.tfinger.y * wh};
      break;
    case SDL_FINGERUP:
      if (fingerDown_ && e.tfinger.fingerId == finger_) {
        pointer_ = {e.tfinger.x * ww, e.tfinger.y * wh};
        fingerDown_ = false;
        held_ = false;
      }
      break;
    default: break;
  }
  return held_ != wasHeld;
}

bool Window::pump(engine::Engine& engine, bool input) {
  bool open = true;
  bool pressedOrReleased = false;
  bool resized = false;
  // First what was held back from the last frame, up to the next press or release.
  while (!later_.empty() && !pressedOrReleased) {
    pressedOrReleased = pointerEvent(later_.front());
    later_.pop_front();
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: open = false; break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: open = false; break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN: showing_ = false; break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED: showing_ = true; break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: resized = true; break;
          case SDL_WINDOWEVENT_EXPOSED: showAll_ = true; break;  // the screen lost what it showed
          default: break;
        }
        break;
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        if (pressedOrReleased || !later_.empty())
          later_.push_back(e);
        else
          pressedOrReleased = pointerEvent(e);
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_F11) {
          const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
          SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else if (input) {
          std::string name = SDL_GetKeyName(e.key.keysym.sym);
          std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
          if (!name.empty()) engine.pressKey(name);
        }
        break;
      default: break;
    }
  }
  // A flood of clicks within single frames: catch up rather than fall further behind.
  while (later_.size() > 256) {
    pointerEvent(later_.front());
    later_.pop_front();
  }
  if (resized) {
    layout(aspect_);
    engine.setScreenSize({view_.w, view_.h});
  }
  if (input) engine.setPointer({windowToView(pointer_, view_, pixelRatio_), held_});
  return open;
}

void Window::waitForEvents(int ms) { SDL_WaitEventTimeout(nullptr, ms); }

void Window::beginFrame(float aspect) {
  layout(aspect);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  if (softwareGl_ && (ow != drawnSize_.x || oh != drawnSize_.y)) {
    // Mesa's software GL keeps drawing at the old size until the next swap: swap once
    // first (it shows the last frame again, as it is) so that this frame is whole.
    SDL_RenderPresent(renderer_);
    lost_ = showAll_ = true;
  }
  drawnSize_ = {ow, oh};
  // Bars to paint; else the view covers it all. A kept picture has them already.
  if ((view_.w != ow || view_.h != oh) && !holdsLastFrame()) {
    SDL_SetRenderDrawColor(renderer_, kBars.r, kBars.g, kBars.b, kBars.a);
    SDL_RenderClear(renderer_);
  }
  const SDL_Rect v{view_.x, view_.y, view_.w, view_.h};
  SDL_RenderSetViewport(renderer_, &v);
}

void Window::submit() {
  SDL_RenderFlush(renderer_);  // SDL's queue into GL calls
  if (glFlush_) glFlush_();    // and those on their way
}

void Window::changedOnly(const std::vector<SDL_Rect>& boxes) {
  told_ = true;
  for (const SDL_Rect& b : boxes) changed_.push_back({b.x + view_.x, b.y + view_.y, b.w, b.h});
}

void Window::drawnWhole() {
  lost_ = false;
  told_ = showAll_ = true;
}

void Window::present() {
  if (keepsItsPicture())
    showChanged();
  else
    SDL_RenderPresent(renderer_);
}

void Window::showChanged() {
  SDL_RenderFlush(renderer_);
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  if (showAll_ || !told_) changed_ = {SDL_Rect{0, 0, ow, oh}};
  // GL counts rows from the bottom; the copy waits for the drawing.
  for (const SDL_Rect& b : changed_) copySubBuffer_(xDisplay_, xWindow_, b.x, oh - b.y - b.h, b.w, b.h);
  changed_.clear();
  showAll_ = told_ = false;
  if (!paced_) return;
  // As a swap with vsync on software GL: on the display's frames, one at most between
  // presents; a late frame is shown at once and the next one on the grid again.
  SDL_DisplayMode mode{};
  const int hz = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  const std::chrono::nanoseconds period(1'000'000'000 / hz);
  const auto due = lastShown_ + period;
  const auto now = std::chrono::steady_clock::now();
  if (now < due) {
    std::this_thread::sleep_until(due);
    lastShown_ = due;
  } else {
    lastShown_ = now - (now - due) % period;  // the display's frame just begun
  }
}

}  // namespace salon::desktop
