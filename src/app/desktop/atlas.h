#pragma once
// Texture atlas pages: many small pictures in one texture, so that sprites of different
// pictures still go out in one draw call. Packing is by shelves (rows of similar height);
// the room a picture leaves is used again by the next one of its shelf's height.
#include <cstdint>
#include <optional>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "app/desktop/raster.h"

namespace salon::desktop {

// A picture on the GPU: a texture and the part of it that holds the picture.
struct Region {
  SDL_Texture* texture = nullptr;
  glm::vec4 uv{0, 0, 1, 1};  // u0, v0, u1, v1
  explicit operator bool() const { return texture != nullptr; }
  // A point of the picture (0..1 each way) in the texture.
  glm::vec2 map(glm::vec2 t) const { return {uv.x + t.x * (uv.z - uv.x), uv.y + t.y * (uv.w - uv.y)}; }
};

struct PackedRect {
  int x = 0, y = 0, w = 0, h = 0;
};

class ShelfPacker {
 public:
  explicit ShelfPacker(int size) : size_(size) {}
  // Room for w x h, or nothing when the page is full.
  std::optional<PackedRect> allocate(int w, int h);
  // Gives back a rectangle allocate() handed out.
  void release(const PackedRect& r);
  void reset();
  int size() const { return size_; }
  // Rows from the top that shelves take (what is below is free).
  int used() const { return top_; }

 private:
  struct Span {
    int x, w;
  };
  struct Shelf {
    int y, h, x;              // x: where the unused end of the shelf starts
    std::vector<Span> free;  // room given back before x, in order
  };
  int size_;
  int top_ = 0;  // first free row below the shelves
  std::vector<Shelf> shelves_;
};

// One page: a texture and its packer. Pictures get a one-pixel border that repeats
// their edge colour at zero alpha, so that filtering never reads a neighbour.
class AtlasPage {
 public:
  // Small pages: one is given back only once all of its pictures are gone.
  static constexpr int kSize = 512;
  static constexpr int kLargest = 128;  // bigger pictures get a texture of their own

  explicit AtlasPage(SDL_Renderer* renderer);
  ~AtlasPage();
  AtlasPage(const AtlasPage&) = delete;
  bool ok() const { return texture_ != nullptr; }

  // Places the pixels; an empty region when they do not fit. `slot` gets the room taken
  // (the picture and its border), for release().
  Region add(const Pixels& pixels, PackedRect* slot = nullptr);
  void release(const PackedRect& slot) {
    if (live_ <= 0) return;
    if (--live_ == 0)
      packer_.reset();  // all gone: the page starts over
    else
      packer_.release(slot);
  }
  int live() const { return live_; }
  SDL_Texture* texture() const { return texture_; }

 private:
  SDL_Texture* texture_ = nullptr;
  ShelfPacker packer_{kSize};
  int live_ = 0;
};

// The pixels with their one-pixel border (see AtlasPage).
Pixels withBorder(const Pixels& p);

}  // namespace salon::desktop
