#include "app/desktop/atlas.h"

#include <algorithm>

namespace salon::desktop {

std::optional<PackedRect> ShelfPacker::allocate(int w, int h) {
  if (w <= 0 || h <= 0 || w > size_ || h > size_) return std::nullopt;
  // The lowest shelf that is tall enough without wasting more than half of itself.
  Shelf* best = nullptr;
  for (Shelf& s : shelves_)
    if (s.h >= h && s.h <= h * 2 && size_ - s.x >= w && (!best || s.h < best->h)) best = &s;
  if (!best) {
    if (size_ - top_ < h) return std::nullopt;
    shelves_.push_back({top_, h, 0});
    top_ += h;
    best = &shelves_.back();
  }
  PackedRect r{best->x, best->y, w, h};
  best->x += w;
  return r;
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

AtlasPage::AtlasPage(SDL_Renderer* renderer) {
  texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSize, kSize);
  if (!texture_) return;
  // Left uncleared: filtering only ever reads a picture and its own border.
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
}

AtlasPage::~AtlasPage() {
  if (texture_) SDL_DestroyTexture(texture_);
}

Region AtlasPage::add(const Pixels& pixels) {
  if (!texture_ || pixels.empty()) return {};
  const Pixels bordered = withBorder(pixels);
  const auto r = packer_.allocate(bordered.w, bordered.h);
  if (!r) return {};
  const SDL_Rect rect{r->x, r->y, r->w, r->h};
  SDL_UpdateTexture(texture_, &rect, bordered.argb.data(), bordered.w * 4);
  ++live_;
  const float s = static_cast<float>(kSize);
  return {texture_, {(r->x + 1) / s, (r->y + 1) / s, (r->x + 1 + pixels.w) / s, (r->y + 1 + pixels.h) / s}};
}

}  // namespace salon::desktop
