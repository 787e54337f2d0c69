#pragma once
// The SDL window and renderer, the letterboxed view inside it, and input: mouse and
// touch become the engine's pointer (in view pixels), keys its key presses.
#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "app/desktop/geometry.h"

namespace engine {
class Engine;
}

namespace salon::desktop {

struct WindowOptions {
  std::string title = "Nail Salon";
  int width = 1200, height = 800;
  bool offscreen = false;  // SDL's offscreen video driver and the software renderer
  bool vsync = true;
};

// True when there is a display to open a window on (X11 or Wayland), or the user
// named a video driver.
bool haveDisplay();
// Why no window could be opened on a display: none is named, or the one named does not
// answer.
std::string displayProblem();

// Destroys a texture made with SDL_TEXTUREACCESS_TARGET. SDL's GL renderers keep one
// framebuffer per target size for the renderer's life, and a framebuffer keeps the last
// texture drawn into through it: destroyed, that texture's pixels stay allocated until
// another target of its size is drawn into (a view-sized picture a size, tens of MB over
// a visit). So it is first taken off its framebuffer. Restores the target, viewport and
// clip of the moment.
void destroyRenderTarget(SDL_Renderer* renderer, SDL_Texture* target);

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;

  // SDL_Init(video) and the window and renderer; false with `error` set.
  bool open(const WindowOptions& options, std::string& error);
  SDL_Window* sdlWindow() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  std::string rendererName() const;
  std::string videoDriver() const;
  // Whether filling pixels is what a frame costs: software GL with few threads to fill
  // them (LP_NUM_THREADS, else the processors this process may run on). With many, the
  // wait for a picture drawn into before it is drawn from costs as much as the pixels.
  bool fewPixelThreads() const;
  // Whether the window keeps its picture between frames: software GL that shows a frame
  // by copying its back buffer, or parts of it, to the screen (GLX_MESA_copy_sub_buffer)
  // and never swaps, so that the back buffer is still the last frame when the next one
  // begins. A frame can then be drawn again only where it changed, and shown only there.
  bool keepsItsPicture() const { return copySubBuffer_ != nullptr; }
  // Whether the back buffer holds the last frame drawn, whole: false before the first,
  // after a resize and on windows that do not keep their picture.
  bool holdsLastFrame() const { return keepsItsPicture() && !lost_; }
  // What the next present has to show, in view pixels: only these boxes of the view
  // changed (added up over the frame's drawings). Without a call it shows all of it.
  void changedOnly(const std::vector<SDL_Rect>& boxes);
  // The view was drawn whole: the back buffer holds a frame again.
  void drawnWhole();

  // The view for a camera `aspect`, from the window's current drawable size (the last
  // view while there is none, as for a minimized window on some systems).
  const ViewRect& layout(float aspect);
  const ViewRect& view() const { return view_; }

  // Reads pending events. With `input`, the pointer and keys go to the engine (the
  // scenario driver leaves them alone). A press and a release arriving together (a
  // quick click) are handed over one frame apart, so the engine sees both. A resize
  // lays the view out again at once, so that the pointer and the engine's screen size
  // follow it. False once the window is closed.
  bool pump(engine::Engine& engine, bool input);
  // False from the events saying the window was minimized or hidden until those saying
  // it is back: nobody sees what would be drawn.
  bool showing() const { return showing_; }
  // Sleeps until an event arrives (left for pump) or `ms` pass.
  void waitForEvents(int ms);

  // Starts the frame: bars around the view, viewport on the view.
  void beginFrame(float aspect);
  // Hands what is drawn so far to the GPU (or the GL rasterizer's threads), which make
  // it while this thread goes on; present() waits for it.
  void submit();
  void present();

 private:
  // A present of a window that keeps its picture: the changed boxes copied to the screen,
  // at the display's pace when asked to be.
  void showChanged();
  // Applies a pointer event; true when it pressed or released the pointer.
  bool pointerEvent(const SDL_Event& e);
  void close();
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool ownsVideo_ = false;
  ViewRect view_;
  float aspect_ = 1.5f;  // of the last layout
  float pixelRatio_ = 1;
  bool showing_ = true;
  bool softwareGl_ = false;  // OpenGL on Mesa's llvmpipe
  void (*glFlush_)() = nullptr;  // OpenGL renderers only
  // glXCopySubBufferMESA, with the X display and window it copies on.
  void (*copySubBuffer_)(void* display, unsigned long drawable, int x, int y, int w, int h) = nullptr;
  void* xDisplay_ = nullptr;
  unsigned long xWindow_ = 0;
  bool lost_ = true;          // the back buffer does not hold the last frame
  bool showAll_ = true;       // the next present shows the whole window
  bool told_ = false;         // the frame's drawing said what changed (else all did)
  std::vector<SDL_Rect> changed_;  // else these, in window pixels
  bool paced_ = false;        // presents wait for the display's next frame
  std::chrono::steady_clock::time_point lastShown_{};
  glm::ivec2 drawnSize_{0};  // of the output at the last frame begun
  glm::vec2 pointer_{0};  // window coordinates
  bool held_ = false;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
  std::deque<SDL_Event> later_;  // pointer events held back for the next frame
};

}  // namespace salon::desktop
