/*
 * Records the frame's draws in a list, then sends either all of them or only what touches the
 * changed parts of the view. While recording, each draw is also split into hashed pieces with
 * boxes, unless nothing is kept between frames. At the end show compares the sorted hashes with
 * those of the last frame, merges the boxes of the differences, and repaints them in the window's
 * back buffer or in the canvas. The lists start empty again after every show, while its pieces,
 * keys and view stay behind for the next comparison.
 */
#include "app/desktop/view_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/desktop/fingerprint.h"
#include "app/desktop/window.h"

namespace salon::desktop {

namespace {

bool empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }
// Widened before multiplying, since two large sides can overflow an int; the test for empty keeps
// two negative sides from giving a positive area.
int64_t area(const SDL_Rect& r) { return empty(r) ? 0 : static_cast<int64_t>(r.w) * r.h; }
SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}
SDL_Rect meet(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect m{0, 0, 0, 0};
  if (!SDL_IntersectRect(&a, &b, &m)) return {0, 0, 0, 0};
  return m;
}

// Boxes that overlap, or cost no more drawn as one, become one; then the pairs that
// add the least go together until there are `most`.
void merge(std::vector<SDL_Rect>& boxes, size_t most) {
  // The search starts over after each merge, because the grown box may now meet one that was
  // already passed. Each merge removes a box, so it ends.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < boxes.size() && !merged; ++i)
      for (size_t j = i + 1; j < boxes.size() && !merged; ++j) {
        const SDL_Rect u = unite(boxes[i], boxes[j]);
        // Two 10x10 boxes side by side cover 200 pixels apart and 200 as one, so they join
        // although SDL does not count touching edges as overlap. Overlapping boxes join whatever
        // the cost, or their shared pixels would be drawn twice.
        if (area(u) <= area(boxes[i]) + area(boxes[j]) || SDL_HasIntersection(&boxes[i], &boxes[j])) {
          boxes[i] = u;
          boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
        }
      }
  }
  // Boxes of 10x10 at x 0 and x 30 unite to 40x10: 400 pixels, 200 of them extra. `most` must be
  // at least 1, since a lone box has no partner to join.
  while (boxes.size() > most) {
    size_t bi = 0, bj = 1;
    int64_t least = INT64_MAX;
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        const int64_t extra = area(unite(boxes[i], boxes[j])) - area(boxes[i]) - area(boxes[j]);
        if (extra < least) {
          least = extra;
          bi = i;
          bj = j;
        }
      }
    boxes[bi] = unite(boxes[bi], boxes[bj]);
    // bj is always above bi, so erasing it leaves the united box where it is.
    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bj));
  }
}

}  // namespace

ViewCanvas::ViewCanvas(Window& window) : window_(window), renderer_(window.renderer()) {
  setKeeping(window.keepsItsPicture() ? Keeping::window : window.fewPixelThreads() ? Keeping::target : Keeping::none);
}

void ViewCanvas::setKeeping(Keeping keeping) {
  keeping_ = keeping == Keeping::window && !window_.keepsItsPicture() ? Keeping::none : keeping;
  canvasFresh_ = false;
  lastView_ = {};  // this frame's pieces may be missing: the next goes whole
}

ViewCanvas::~ViewCanvas() { dropCanvas(); }

// Runs from the destructor too, with the renderer pointer copied at construction: a window whose
// view has a canvas must stay open until then.
void ViewCanvas::dropCanvas() {
  destroyRenderTarget(renderer_, canvas_);
  canvas_ = nullptr;
  canvasW_ = canvasH_ = 0;
  canvasFresh_ = false;
}

// Modes and clip are copied, so the caller may change them before the draw is sent. The texture is
// held by pointer only and must live until show. The returned reference is good until the next
// add, which may move the list.
ViewCanvas::Draw& ViewCanvas::add(Draw::Kind kind, SDL_Texture* texture) {
  Draw& d = draws_.emplace_back();
  d.kind = kind;
  d.texture = texture;
  if (texture) {
    SDL_GetTextureBlendMode(texture, &d.blend);
    SDL_GetTextureScaleMode(texture, &d.scale);
  }
  d.clipped = clipped_;
  d.clip = clip_;
  return d;
}

void ViewCanvas::addPiece(const Draw& d, uint64_t version, uint64_t shows, const SDL_Rect& bounds) {
  if (keeping_ == Keeping::none) return;  // nothing to compare with: every frame goes whole
  uint64_t h = fnvOf(d.kind, shows);
  h = fnvOf(d.texture, h);
  h = fnvOf(version, h);
  h = fnvOf(d.blend, h);
  h = fnvOf(d.scale, h);
  h = fnvOf(d.clipped, h);
  if (d.clipped) h = fnvOf(d.clip, h);
  Piece& p = pieces_.emplace_back();
  p.bounds = d.clipped ? meet(bounds, d.clip) : bounds;
  // When A B C becomes A C B, the pairs (A,B) and (B,C) turn into (A,C) and (C,B), so B and C are
  // both drawn again. The link is to the neighbour's `shows`, not its key; otherwise one change
  // would alter the key of every piece after it.
  p.shows = h;
  // With what the piece before shows: a change of order counts as a change.
  p.key = fnvOf(pieces_.size() > 1 ? pieces_[pieces_.size() - 2].shows : 0, h);
}

void ViewCanvas::fill(SDL_Color color, int w, int h) {
  Draw& d = add(Draw::Kind::fill, nullptr);
  d.color = color;
  d.to = {0, 0, w, h};
  d.bounds = d.clipped ? meet(d.to, d.clip) : d.to;
  addPiece(d, 0, fnvOf(d.to, fnvOf(color, 0)), d.to);
}

void ViewCanvas::copy(SDL_Texture* texture, uint64_t version, const SDL_Rect& from, const SDL_Rect& to) {
  if (!texture) return;
  Draw& d = add(Draw::Kind::copy, texture);
  d.from = from;
  d.to = to;
  d.bounds = d.clipped ? meet(to, d.clip) : to;
  addPiece(d, version, fnvOf(to, fnvOf(from, 0)), to);
}

void ViewCanvas::geometry(SDL_Texture* texture, uint64_t version, const SDL_Vertex* vertices, int count,
                          const int* indices, int indexCount) {
  if (count <= 0 || indexCount < 3) return;
  Draw& d = add(Draw::Kind::geometry, texture);
  // Offsets, not pointers, because later draws may reallocate the shared lists. The indices stay
  // relative to this draw's own vertices, and send adds the offset.
  d.vertex = vertices_.size();
  d.vertices = static_cast<size_t>(count);
  d.index = indices_.size();
  d.indices = static_cast<size_t>(indexCount);
  vertices_.insert(vertices_.end(), vertices, vertices + count);
  indices_.insert(indices_.end(), indices, indices + indexCount);
  if (keeping_ == Keeping::none) return;  // its pieces and box only tell what changed
  // A piece a triangle; its box a pixel bigger on each side, so that whatever the
  // rasterizer rounds is inside.
  auto box = [](float x0, float y0, float x1, float y1) {
    constexpr int kFar = 1 << 20;
    // For x from 10.4 to 12.2 this gives 9 and 14, a box 5 wide. The clamp keeps far-off vertices
    // from overflowing the width or the area.
    const int bx0 = clampedInt(std::floor(x0) - 1, -kFar, kFar), by0 = clampedInt(std::floor(y0) - 1, -kFar, kFar);
    const int bx1 = clampedInt(std::ceil(x1) + 1, -kFar, kFar), by1 = clampedInt(std::ceil(y1) + 1, -kFar, kFar);
    return SDL_Rect{bx0, by0, bx1 - bx0, by1 - by0};
  };
  SDL_Rect all{0, 0, 0, 0};
  for (int t = 0; t + 2 < indexCount; t += 3) {
    uint64_t h = 0;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int k = t; k < t + 3; ++k) {
      const int i = indices[k];
      if (i < 0 || i >= count) continue;  // the renderer refuses the call: nothing drawn
      const SDL_Vertex& v = vertices[i];
      // The vertices are hashed and not their indices, so a batch that only renumbers them counts
      // as unchanged.
      h = fnvOf(v, h);
      x0 = std::min(x0, v.position.x);
      y0 = std::min(y0, v.position.y);
      x1 = std::max(x1, v.position.x);
      y1 = std::max(y1, v.position.y);
    }
    // With no usable vertex the limits are still 1e30 and -1e30, and the triangle adds no piece.
    if (!(x1 >= x0) || !(y1 >= y0)) continue;
    const SDL_Rect b = box(x0, y0, x1, y1);
    addPiece(d, version, h, b);
    all = empty(all) ? b : unite(all, b);
  }
  d.bounds = d.clipped ? meet(all, d.clip) : all;
}

// To be called after show, which empties drawnOver_ at its end; the next show then repaints the
// box and so removes what was put there.
void ViewCanvas::drawnOver(const SDL_Rect& box) {
  if (keeping_ != Keeping::window) return;  // elsewhere the window gets the whole view every frame
  drawnOver_.push_back(box);
  window_.changedOnly({box});
}

// Copied, so the caller's rectangle may go away. show ends the clip, so it never carries into the
// next frame.
void ViewCanvas::setClip(const SDL_Rect* clip) {
  clipped_ = clip != nullptr;
  clip_ = clip ? *clip : SDL_Rect{};
}

// A piece that moved gives two boxes: its new place from pieces_ and its old one from last_. Both
// key lists must be sorted for the binary searches.
bool ViewCanvas::changedBoxes(const ViewRect& view, const std::vector<uint64_t>& keys,
                              std::vector<SDL_Rect>& boxes) const {
  const SDL_Rect all{0, 0, view.w, view.h};
  for (const SDL_Rect& b : drawnOver_) boxes.push_back(meet(b, all));
  // What this frame shows that the last did not, and what the last showed that this one
  // does not.
  for (const Piece& p : pieces_)
    if (!std::binary_search(lastKeys_.begin(), lastKeys_.end(), p.key)) boxes.push_back(meet(p.bounds, all));
  for (const Piece& p : last_)
    if (!std::binary_search(keys.begin(), keys.end(), p.key)) boxes.push_back(meet(p.bounds, all));
  std::erase_if(boxes, empty);
  merge(boxes, kMostBoxes);
  int64_t changed = 0;
  for (const SDL_Rect& b : boxes) changed += area(b);
  // In a 1000x600 view the limit is 180000 pixels: a 200x300 box is drawn alone, a 500x400 one
  // makes the frame whole. No change at all gives true with no boxes.
  return changed <= kMostChanged * area(all);
}

bool ViewCanvas::ensureCanvas(int w, int h) {
  if (canvas_ && canvasW_ == w && canvasH_ == h) return true;
  dropCanvas();
  canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!canvas_) {
    std::fprintf(stderr, "nail-salon: no render target for the view (%s); every frame is drawn whole\n", SDL_GetError());
    // Never reset: show stops asking for partial frames, so the creation is not tried again and
    // the message appears once.
    failed_ = true;
    return false;
  }
  SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeNearest);
  // Alpha left in the canvas by blended draws must not let the window's old pixels through.
  SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
  canvasW_ = w;
  canvasH_ = h;
  return true;
}

// `within` narrows the draw's own clip and always sets one, so a fill inside a box never becomes a
// clear that would wipe the rest of the kept picture.
void ViewCanvas::send(const Draw& d, const SDL_Rect* within, bool wholeTarget) {
  SDL_Rect clip{};
  bool clipped = d.clipped;
  if (clipped) clip = d.clip;
  if (within) {
    clip = clipped ? meet(clip, *within) : *within;
    clipped = true;
    if (empty(clip)) return;
  }
  SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
  if (d.kind == Draw::Kind::fill) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, d.color.r, d.color.g, d.color.b, 255);
    // A clear costs the GL renderers next to nothing; a filled rectangle is drawn pixel by
    // pixel. A clear takes all of the target, clip or not.
    if (!clipped && wholeTarget)
      SDL_RenderClear(renderer_);
    else
      SDL_RenderFillRect(renderer_, &d.to);
    return;
  }
  // Starts as the wanted mode: for a geometry without a texture the query fails, the two stay
  // equal and both flushes are skipped.
  SDL_ScaleMode now = d.scale;
  SDL_GetTextureScaleMode(d.texture, &now);
  if (now != d.scale) {  // the GL renderers apply it at once, not in their queue
    SDL_RenderFlush(renderer_);
    SDL_SetTextureScaleMode(d.texture, d.scale);
  }
  SDL_SetTextureBlendMode(d.texture, d.blend);
  if (d.kind == Draw::Kind::copy)
    SDL_RenderCopy(renderer_, d.texture, &d.from, &d.to);
  else
    SDL_RenderGeometry(renderer_, d.texture, vertices_.data() + d.vertex, static_cast<int>(d.vertices),
                       indices_.data() + d.index, static_cast<int>(d.indices));
  if (now != d.scale) {
    // The queued draw has to go out before the old mode returns, or it would be sampled with that
    // one.
    SDL_RenderFlush(renderer_);
    SDL_SetTextureScaleMode(d.texture, now);
  }
}

void ViewCanvas::drawOnWindow(const ViewRect& view) {
  SDL_SetRenderTarget(renderer_, nullptr);
  const SDL_Rect v{view.x, view.y, view.w, view.h};
  SDL_RenderSetViewport(renderer_, &v);
}

// Each box goes through the whole list from back to front, so blended draws land on a fresh
// background and not on their own last result. This needs an opaque draw, such as the fill, at the
// bottom.
void ViewCanvas::sendWithin(const std::vector<SDL_Rect>& boxes) {
  for (const SDL_Rect& box : boxes) {
    for (const Draw& d : draws_)
      if (SDL_HasIntersection(&d.bounds, &box)) send(d, &box, true);
    stats_.pixels += area(box);
  }
  stats_.boxes = static_cast<int>(boxes.size());
  stats_.whole = false;
}

void ViewCanvas::sendWhole(const ViewRect& view) {
  drawOnWindow(view);
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  // With bars beside the view this is false, and the fill stays a rectangle: a clear would paint
  // over the bars.
  const bool wholeWindow = view.x == 0 && view.y == 0 && view.w == ow && view.h == oh;
  for (const Draw& d : draws_) send(d, nullptr, wholeWindow);
  SDL_RenderSetClipRect(renderer_, nullptr);
  stats_.pixels = area(SDL_Rect{0, 0, view.w, view.h});
}

void ViewCanvas::showThroughCanvas(const ViewRect& view, bool partial, std::vector<SDL_Rect>& boxes) {
  // The canvas is made, or brought up to date, on a frame that changes little: one that
  // changes much goes to the window at no extra cost.
  if (partial && !(canvasFresh_ && canvasW_ == view.w && canvasH_ == view.h)) boxes = {SDL_Rect{0, 0, view.w, view.h}};
  if (partial && !ensureCanvas(view.w, view.h)) partial = false;
  if (!partial) {
    sendWhole(view);
    // This frame went past the canvas, so the next small change repaints all of it before boxes
    // can be used again.
    canvasFresh_ = false;
    return;
  }
  SDL_SetRenderTarget(renderer_, canvas_);
  const SDL_Rect all{0, 0, view.w, view.h};
  // Boxes are cut to the view, so one of its full size must start at 0,0. Sent without a clip, the
  // fill can be a clear.
  if (boxes.size() == 1 && boxes[0].w == view.w && boxes[0].h == view.h) {
    for (const Draw& d : draws_) send(d, nullptr, true);
    stats_.pixels = area(all);
    stats_.boxes = 1;
  } else {
    sendWithin(boxes);
  }
  drawOnWindow(view);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderCopy(renderer_, canvas_, &all, &all);
  canvasFresh_ = true;
}

void ViewCanvas::show(const ViewRect& view) {
  stats_ = {};
  std::vector<SDL_Rect> boxes;
  const bool sameView = view.x == lastView_.x && view.y == lastView_.y && view.w == lastView_.w && view.h == lastView_.h;
  std::vector<uint64_t> keys;
  keys.reserve(pieces_.size());
  for (const Piece& p : pieces_) keys.push_back(p.key);
  std::sort(keys.begin(), keys.end());
  // A moved or resized view makes the kept pixels useless, whatever the keys say. changedBoxes
  // comes last, so its work is skipped when the answer is already no.
  const bool partial = keeping_ != Keeping::none && !failed_ && sameView && changedBoxes(view, keys, boxes);
  if (keeping_ == Keeping::window) {
    // Straight into the window's back buffer, which holds the last frame: no copy.
    if (partial && canvasFresh_ && window_.holdsLastFrame()) {
      drawOnWindow(view);
      sendWithin(boxes);
      SDL_RenderSetClipRect(renderer_, nullptr);
      // Needed even with no boxes: a window that is told nothing shows its whole area again at
      // present.
      window_.changedOnly(boxes);
    } else {
      sendWhole(view);
      window_.drawnWhole();
    }
    canvasFresh_ = true;
  } else {
    showThroughCanvas(view, partial, boxes);
  }
  lastView_ = view;
  drawnOver_.clear();
  // Kept with their boxes, since a piece missing from the next frame leaves its old pixels to be
  // repainted.
  last_ = std::move(pieces_);
  pieces_.clear();
  draws_.clear();
  lastKeys_ = std::move(keys);
  vertices_.clear();
  indices_.clear();
  clipped_ = false;
}

}  // namespace salon::desktop
