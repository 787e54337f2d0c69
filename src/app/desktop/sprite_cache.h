#pragma once
// Sprite textures: SVG files and colour emoji rasterized at the size they are drawn,
// rounded up to a size bucket, kept while they are used.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include <SDL.h>
#include <glm/glm.hpp>

#include "app/desktop/raster.h"

namespace engine {
class Assets;
}

namespace salon::desktop {

class SpriteCache {
 public:
  SpriteCache(SDL_Renderer* renderer, const engine::Assets& assets);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;

  // The picture `name` for drawing at about `pixels` (width, height); `white` gives
  // its silhouette. Null when the picture cannot be made (reported once on stderr).
  SDL_Texture* get(const std::string& name, glm::vec2 pixels, bool white = false);
  // A 1x1 white texture: untextured boxes and images without a picture.
  SDL_Texture* white() const { return white_; }
  // A white particle shape.
  SDL_Texture* shape(Shape s);

  // Call once per drawn frame: frees textures that were not used for a while.
  void endFrame();
  void clear();

  struct Stats {
    uint64_t rasterized = 0;  // pictures made since the start
    size_t textures = 0;
    size_t bytes = 0;
  };
  Stats stats() const;

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    size_t bytes = 0;
    uint64_t lastUsed = 0;
  };
  Pixels rasterize(const std::string& name, int w, int h);
  void reportOnce(const std::string& name, const std::string& what);

  SDL_Renderer* renderer_;
  const engine::Assets& assets_;
  int maxSize_ = 2048;
  SDL_Texture* white_ = nullptr;
  std::map<Shape, SDL_Texture*> shapes_;
  std::unordered_map<std::string, Entry> entries_;
  std::unordered_map<std::string, std::unique_ptr<SvgPicture>> svgs_;  // null: unusable
  std::set<std::string> reported_;
  uint64_t frame_ = 0;
  uint64_t rasterized_ = 0;
  size_t bytes_ = 0;
};

}  // namespace salon::desktop
