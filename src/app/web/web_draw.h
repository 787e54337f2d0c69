#pragma once
// The game drawn in the browser page: the world in the desktop's drawing order
// (draw_order.h), its particles, then what shows over it (overlay.h: the UI and the
// test ads), turned into a list of commands that the page (web/draw.js) paints with a 2D
// canvas. A picture or a text is named to the page once, by a number; the page makes it
// once and keeps it.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/desktop/draw_order.h"
#include "app/desktop/geometry.h"
#include "app/desktop/overlay.h"

namespace engine {
class Engine;
}  // namespace engine

namespace salon::desktop {
class ParticleLayer;
}

namespace salon::web {

// The size, in pixels, a picture drawn `pixels` wide is made at: the desktop's buckets
// up to its largest texture, then steps of 256 up to kMostPixels (the page makes only
// the part in view of a picture that big).
int pictureSize(float pixels);
constexpr int kMostPixels = 16384;

class WebDrawer {
 public:
  // Each command is kStride floats, the first its kind:
  //   View       x, y, w, h, background r, g, b
  //   Sprite     picture, made w, h, affine (u axis, v axis, origin), r, g, b, a,
  //              1 when a box of r, g, b, a stands in for a picture that cannot be shown
  //   MaskBegin  as Sprite (picture -1: the whole box), 1 inside or 0 outside
  //   MaskEnd
  //   Box        -, -, -, affine, r, g, b, a
  //   Clip       point count, then points (u, v): the next Sprite or Box shows only there
  //   Text       text, -, -, affine of its box, -, -, -, alpha
  static constexpr int kStride = 16;
  enum Op { View = 0, Sprite = 1, MaskBegin = 2, MaskEnd = 3, Box = 4, Clip = 5, Text = 6 };
  static constexpr int kMostClipPoints = (kStride - 2) / 2;

  // Draws the game into the letterboxed `view` of the page's canvas.
  void draw(engine::Engine& engine, const desktop::ParticleLayer& particles, const desktop::ViewRect& view);

  // What the last draw asked of the page (tests).
  const std::vector<float>& commands() const { return commands_; }

 private:
  // The page's number for a picture (a sprite, or a particle shape); -1 when there is none.
  int pictureId(engine::Engine& engine, const std::string& sprite);
  int shapeId(desktop::Shape shape);
  // The page's number for a text in a style, made when first asked; those not drawn for
  // a while are forgotten.
  int textId(const std::string& text, const desktop::TextStyle& style);
  void forgetOldTexts();
  // A command over a quad of the view: the affine map from the unit square (u right,
  // v down) onto the quad, offset to the view.
  void put(Op op, int picture, const std::array<glm::vec2, 4>& quad, glm::vec2 made, const engine::Color& c,
           float extra = 0);
  void putItem(engine::Engine& engine, const desktop::OverlayItem& item);

  desktop::DrawOrder order_;
  desktop::UiList ui_;
  desktop::AdList ads_;
  std::vector<desktop::OverlayItem> particles_;
  std::vector<float> commands_;
  glm::vec2 origin_{0};  // the view's top left on the canvas
  std::unordered_map<std::string, int> pictures_;
  struct KnownText {
    int id = 0;
    uint64_t drawn = 0;  // the frame it was last drawn in
  };
  std::unordered_map<std::string, KnownText> texts_;
  int nextText_ = 0;
  uint64_t frame_ = 0;
};

}  // namespace salon::web
