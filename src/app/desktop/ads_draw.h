#pragma once
// The test ads on top of everything: banners at their places and sizes, and the
// full-screen ad on screen (a test interstitial with its close button; a rewarded or
// plain video with its countdown, progress, skip button and, at the end, a close button).
#include <glm/glm.hpp>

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
  int banners() const { return banners_; }
  bool fullScreen() const { return fullScreen_; }

 private:
  Painter& painter_;
  SpriteCache& cache_;
  TextCache& texts_;
  int banners_ = 0;
  bool fullScreen_ = false;
};

}  // namespace salon::desktop
