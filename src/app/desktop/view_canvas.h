#pragma once
// The view's draws of a frame, kept as a list and sent at its end. With a kept picture
// of the view (the window's own back buffer where it keeps it, else a render target of
// the view's size, the canvas, copied to the window), only the parts of the view where
// this frame's draws differ from the last one's are drawn again: while a brush paints a
// nail, a few small boxes a frame instead of the whole view and everything over it.
#include <cstdint>
#include <vector>

#include <SDL.h>

#include "app/desktop/geometry.h"

namespace salon::desktop {

class Window;

class ViewCanvas {
 public:
  // Past this share of the view changed, the frame goes to the window whole: the copy of
  // the canvas and the wait for it cost more than drawing the rest again.
  static constexpr double kMostChanged = 0.3;
  // Changed boxes are merged down to this many (each is one more pass over the list).
  static constexpr size_t kMostBoxes = 4;

  // Where the view is kept between frames.
  enum class Keeping : uint8_t {
    none,    // nowhere: every frame goes to the window whole, in the same order
    target,  // in the canvas (needs render targets)
    window,  // in the window's back buffer (Window::keepsItsPicture)
  };
  // The window's back buffer where it keeps its picture; else the canvas where the
  // view's pixels are what a frame costs (Window::fewPixelThreads); else nowhere.
  explicit ViewCanvas(Window& window);
  // `window` only where the window keeps its picture (else nowhere).
  void setKeeping(Keeping keeping);
  Keeping keeping() const { return keeping_; }
  ~ViewCanvas();
  ViewCanvas(const ViewCanvas&) = delete;
  ViewCanvas& operator=(const ViewCanvas&) = delete;

  // Draws, in view pixels. `version` is what the texture shows beyond its pointer (a
  // kept picture made again in the same texture); 0 for pictures that never change.
  // The texture's blend and scale modes are taken as they are now.
  void fill(SDL_Color color, int w, int h);  // all of the view, not blended
  void copy(SDL_Texture* texture, uint64_t version, const SDL_Rect& from, const SDL_Rect& to);
  void geometry(SDL_Texture* texture, uint64_t version, const SDL_Vertex* vertices, int count, const int* indices,
                int indexCount);
  // Clips the draws that follow (null: no clip).
  void setClip(const SDL_Rect* clip);

  // Sends the frame's draws and starts the next list. Leaves the window as the target,
  // with `view` as its viewport and no clip.
  void show(const ViewRect& view);

  // Something was drawn over the view after the frame's draws (view pixels): where the
  // window keeps its picture, that box is shown with the frame and drawn again with the
  // next one.
  void drawnOver(const SDL_Rect& box);

  // The next frame is drawn all over, as the first one is.
  void redrawWhole() { canvasFresh_ = false; }

  struct Stats {
    bool whole = true;      // the frame was drawn all over
    int boxes = 0;          // boxes drawn again into the canvas
    int64_t pixels = 0;     // their pixels
  };
  const Stats& stats() const { return stats_; }

 private:
  struct Draw {
    enum class Kind : uint8_t { fill, copy, geometry } kind = Kind::geometry;
    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    SDL_Color color{};
    SDL_Rect from{}, to{};     // a copy's; a fill's `to` is the view
    bool clipped = false;
    SDL_Rect clip{};
    size_t vertex = 0, vertices = 0, index = 0, indices = 0;  // a geometry's, in the lists below
    SDL_Rect bounds{};         // the pixels it can touch
  };
  // What a draw shows, in pieces (a geometry's triangles, one for the others), each with
  // the pixels it can touch: what changed is found piece by piece, so that one button of
  // a batch that pulses is not the whole batch.
  struct Piece {
    SDL_Rect bounds{};
    uint64_t shows = 0;  // of everything it shows
    uint64_t key = 0;    // of that and what the piece before it shows
  };
  Draw& add(Draw::Kind kind, SDL_Texture* texture);
  // A piece of the last draw: its pixels and a hash of what it shows; `version` as above.
  void addPiece(const Draw& d, uint64_t version, uint64_t shows, const SDL_Rect& bounds);
  // The boxes of the view to draw again, from this frame's piece keys (sorted); false
  // when all of it is.
  bool changedBoxes(const ViewRect& view, const std::vector<uint64_t>& keys, std::vector<SDL_Rect>& boxes) const;
  bool ensureCanvas(int w, int h);
  void send(const Draw& d, const SDL_Rect* within, bool wholeTarget);
  // The window as the target, with the view as the viewport.
  void drawOnWindow(const ViewRect& view);
  // The frame's draws, each only where it meets one of `boxes` (view pixels), onto the
  // current target.
  void sendWithin(const std::vector<SDL_Rect>& boxes);
  // All of them onto the window, as they come.
  void sendWhole(const ViewRect& view);
  // Into the canvas where it holds the last frame, then the canvas onto the window.
  void showThroughCanvas(const ViewRect& view, bool partial, std::vector<SDL_Rect>& boxes);
  void dropCanvas();

  Window& window_;
  SDL_Renderer* renderer_;
  std::vector<Draw> draws_;
  std::vector<Piece> pieces_, last_;
  std::vector<uint64_t> lastKeys_;  // sorted
  std::vector<SDL_Rect> drawnOver_;  // since the last frame
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  bool clipped_ = false;
  SDL_Rect clip_{};
  SDL_Texture* canvas_ = nullptr;
  int canvasW_ = 0, canvasH_ = 0;
  bool canvasFresh_ = false;  // it (or the window keeping its picture) holds the last frame
  Keeping keeping_ = Keeping::none;
  bool failed_ = false;       // no render target for it: every frame goes to the window whole
  ViewRect lastView_{};       // the view of the last frame
  Stats stats_;
};

}  // namespace salon::desktop
