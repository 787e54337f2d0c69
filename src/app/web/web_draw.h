#pragma once
// The world drawn in the browser page: the desktop's drawing order (draw_order.h) turned
// into a list of commands that the page (web/draw.js) paints with a 2D canvas. A picture
// is named to the page once, by a number; the page decodes it once and keeps it.
#include <string>
#include <unordered_map>
#include <vector>

#include "app/desktop/draw_order.h"
#include "app/desktop/geometry.h"

namespace engine {
class Engine;
class SpriteRenderer;
}  // namespace engine

namespace salon::web {

class WebDrawer {
 public:
  // Each command is kStride floats, the first its kind.
  static constexpr int kStride = 16;
  enum Op { View = 0, Sprite = 1, MaskBegin = 2, MaskEnd = 3 };

  // Draws the world into the letterboxed `view` of the page's canvas.
  void draw(engine::Engine& engine, const desktop::ViewRect& view);

  // What the last draw asked of the page (tests).
  const std::vector<float>& commands() const { return commands_; }

 private:
  // The page's number for a picture; -1 when there is none.
  int pictureId(engine::Engine& engine, const std::string& sprite);
  // A picture on a quad of the view: its number, the pixel size to make it at, the
  // affine map from the unit square (u right, v down) onto the quad.
  void put(Op op, int picture, const std::array<glm::vec2, 4>& quad, const desktop::ViewRect& view, float r, float g,
           float b, float a);

  desktop::DrawOrder order_;
  std::vector<float> commands_;
  std::unordered_map<std::string, int> pictures_;
};

}  // namespace salon::web
