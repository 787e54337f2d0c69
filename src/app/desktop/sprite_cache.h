#pragma once
// Sprite pictures: SVG files and colour emoji rasterized at the size they are drawn,
// rounded up to a size bucket, kept while they are used. Small ones share atlas pages.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "app/desktop/atlas.h"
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
  Region get(const std::string& name, glm::vec2 pixels, bool white = false);
  // A white square: untextured boxes and images without a picture.
  Region white();
  // A white particle shape.
  Region shape(Shape s);

  // Call once per drawn frame: frees textures that were not used for a while.
  void endFrame();
  void clear();

  struct Stats {
    uint64_t rasterized = 0;  // pictures made since the start
    size_t pictures = 0;      // kept now
    size_t pages = 0;         // atlas pages
    size_t bytes = 0;         // of the pictures kept
  };
  Stats stats() const;

 private:
  struct Entry {
    Region region;
    AtlasPage* page = nullptr;  // null: a texture of its own
    size_t bytes = 0;
    uint64_t lastUsed = 0;
  };
  Pixels rasterize(const std::string& name, int w, int h);
  // Puts pixels into a page (or a texture of their own when large or the pages are full).
  bool place(const Pixels& p, Entry& e);
  void free(Entry& e);
  void reportOnce(const std::string& name, const std::string& what);

  SDL_Renderer* renderer_;
  const engine::Assets& assets_;
  int maxSize_ = 2048;
  std::vector<std::unique_ptr<AtlasPage>> pages_;
  Entry white_;
  std::map<Shape, Entry> shapes_;
  std::unordered_map<std::string, Entry> entries_;
  std::unordered_map<std::string, std::unique_ptr<SvgPicture>> svgs_;  // null: unusable
  std::set<std::string> reported_;
  uint64_t frame_ = 0;
  uint64_t rasterized_ = 0;
  size_t bytes_ = 0;
};

}  // namespace salon::desktop
