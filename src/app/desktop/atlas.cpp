#include "app/desktop/atlas.h"

#include <algorithm>

#include "app/desktop/painter.h"

namespace salon::desktop {

std::optional<PackedRect> ShelfPacker::allocate(int w, int h) {
  if (w <= 0 || h <= 0 || w > size_ || h > size_) return std::nullopt;
  // Room given back on a shelf that is tall enough without wasting more than half of
  // itself: the narrowest that fits, on the lowest such shelf.
  Shelf* shelf = nullptr;
  size_t span = 0;
  for (Shelf& s : shelves_) {
    if (s.h < h || s.h > h * 2 || (shelf && s.h > shelf->h)) continue;
    for (size_t i = 0; i < s.free.size(); ++i)
      if (s.free[i].w >= w && (!shelf || s.h < shelf->h || s.free[i].w < shelf->free[span].w)) {
        shelf = &s;
        span = i;
      }
  }
  if (shelf) {
    Span& f = shelf->free[span];
    PackedRect r{f.x, shelf->y, w, h};
    f.x += w;
    f.w -= w;
    if (f.w == 0) shelf->free.erase(shelf->free.begin() + static_cast<std::ptrdiff_t>(span));
    return r;
  }
  // Else the end of such a shelf, or a new shelf.
  Shelf* best = nullptr;
  for (Shelf& s : shelves_)
    if (s.h >= h && s.h <= h * 2 && size_ - s.x >= w && (!best || s.h < best->h)) best = &s;
  if (!best) {
    if (size_ - top_ < h) return std::nullopt;
    shelves_.push_back({top_, h, 0, {}});
    top_ += h;
    best = &shelves_.back();
  }
  PackedRect r{best->x, best->y, w, h};
  best->x += w;
  return r;
}

void ShelfPacker::release(const PackedRect& r) {
  auto s = std::find_if(shelves_.begin(), shelves_.end(), [&](const Shelf& s) { return s.y == r.y; });
  if (s == shelves_.end() || r.w <= 0 || r.x < 0 || r.x + r.w > s->x) return;  // not one of ours
  // In order, joined with its neighbours; room that reaches the unused end joins it.
  auto at = std::lower_bound(s->free.begin(), s->free.end(), r.x, [](const Span& f, int x) { return f.x < x; });
  at = s->free.insert(at, {r.x, r.w});
  if (auto next = at + 1; next != s->free.end() && at->x + at->w == next->x) {
    at->w += next->w;
    s->free.erase(next);
  }
  if (at != s->free.begin()) {
    auto prev = at - 1;
    if (prev->x + prev->w == at->x) {
      prev->w += at->w;
      at = s->free.erase(at) - 1;
    }
  }
  if (at->x + at->w == s->x) {
    s->x = at->x;
    s->free.erase(at);
  }
  // Empty shelves at the bottom of the page give their rows back.
  while (!shelves_.empty() && shelves_.back().x == 0) {
    top_ = shelves_.back().y;
    shelves_.pop_back();
  }
}

void ShelfPacker::reset() {
  shelves_.clear();
  top_ = 0;
}

Pixels withBorder(const Pixels& p) {
  Pixels out;
  if (p.empty()) return out;
  out.w = p.w + 2;
  out.h = p.h + 2;
  out.argb.resize(static_cast<size_t>(out.w) * out.h);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      const int sx = std::clamp(x - 1, 0, p.w - 1), sy = std::clamp(y - 1, 0, p.h - 1);
      const uint32_t c = p.at(sx, sy);
      const bool inside = x >= 1 && y >= 1 && x <= p.w && y <= p.h;
      out.argb[static_cast<size_t>(y) * out.w + x] = inside ? c : (c & 0x00ffffffu);
    }
  return out;
}

// Left uncleared: filtering only ever reads a picture and its own border.
AtlasPage::AtlasPage(SDL_Renderer* renderer) : texture_(makePictureTexture(renderer, kSize, kSize)) {}

AtlasPage::~AtlasPage() {
  if (texture_) SDL_DestroyTexture(texture_);
}

Region AtlasPage::add(const Pixels& pixels, PackedRect* slot) {
  if (!texture_ || pixels.empty()) return {};
  const Pixels bordered = withBorder(pixels);
  const auto r = packer_.allocate(bordered.w, bordered.h);
  if (!r) return {};
  if (slot) *slot = *r;
  const SDL_Rect rect{r->x, r->y, r->w, r->h};
  SDL_UpdateTexture(texture_, &rect, bordered.argb.data(), bordered.w * 4);
  ++live_;
  const float s = static_cast<float>(kSize);
  return {texture_, {(r->x + 1) / s, (r->y + 1) / s, (r->x + 1 + pixels.w) / s, (r->y + 1 + pixels.h) / s}};
}

}  // namespace salon::desktop
