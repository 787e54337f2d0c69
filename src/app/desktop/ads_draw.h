#pragma once
// The test ads (overlay.h's AdList) painted on top of everything.
#include <glm/glm.hpp>

#include "app/desktop/overlay.h"

namespace engine {
class Engine;
}

namespace salon::desktop {

class Painter;
class SpriteCache;
class TextCache;

class AdsDrawer {
 public:
  AdsDrawer(Painter& painter, SpriteCache& cache, TextCache& texts) : painter_(painter), cache_(cache), texts_(texts) {}
  void draw(engine::Engine& engine, glm::vec2 viewSize);
  // What the last draw showed (tests and benchmarks).
  int banners() const { return list_.banners(); }
  bool fullScreen() const { return list_.fullScreen(); }

 private:
  Painter& painter_;
  SpriteCache& cache_;
  TextCache& texts_;
  AdList list_;
};

}  // namespace salon::desktop
