#pragma once
// What shows over the world, for any front end (the desktop's SDL drawer, the browser
// page): the UI canvases (images with their fill, dimmed buttons, texts, the particles
// under a canvas) and the test ads, as a list of items in view pixels, back to front.
// No pictures and no drawing here, no SDL.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/desktop/geometry.h"
#include "app/desktop/raster.h"
#include "platform/values.h"

namespace engine {
class Canvas;
class Engine;
class Image;
class Object;
class Text;
}  // namespace engine

namespace salon::desktop {

class ParticleLayer;

// Colour factor of a button's picture while it is not interactable.
constexpr float kDimmedRgb = 0.72f;
constexpr float kDimmedAlpha = 0.55f;

struct OverlayItem {
  enum class Kind {
    picture,  // the sprite `name` (an SVG or an emoji)
    box,      // a plain box in `color`
    shape,    // a particle shape, white, tinted by `color`
    text,     // `name` set in `style`, over the box `quad` (taller when the text needs it)
  };
  Kind kind = Kind::box;
  std::string name;
  Shape shape = Shape::disc;
  std::array<glm::vec2, 4> quad{};  // corners as projectQuad gives them
  engine::Color color;              // multiplies the picture; a text's alpha (its colour is in style)
  // A picture or box shown only in part: fillPolygon(fill, amount) of it.
  Fill fill = Fill::horizontal;
  float amount = 1;
  std::optional<engine::Color> boxIfMissing;  // a picture that cannot be made shows as this box
  TextStyle style;                           // text: its pixel size, box and colour
};

// The quad of a text whose picture came out `pictureH` pixels tall for a box of `boxH`:
// text taller than its box spills over both edges evenly.
std::array<glm::vec2, 4> textQuad(const std::array<glm::vec2, 4>& box, int pictureH, int boxH);
// The point at (u right, v down, both 0..1) of a quad.
inline glm::vec2 onQuad(const std::array<glm::vec2, 4>& q, glm::vec2 uv) {
  return q[3] + uv.x * (q[2] - q[3]) + uv.y * (q[0] - q[3]);
}

// The UI canvases, by their order, each drawn as its tree (a canvas inside another is
// drawn in its own turn).
class UiList {
 public:
  void collect(engine::Engine& engine, glm::vec2 viewSize, const ParticleLayer& particles);
  const std::vector<OverlayItem>& items() const { return items_; }
  int elements() const { return elements_; }  // images and texts shown

 private:
  void addTree(engine::Object& o, const Projection& proj, bool root);
  void addImage(const engine::Image& img, const Projection& proj);
  void addText(const engine::Text& text, const Projection& proj);

  const ParticleLayer* particles_ = nullptr;
  std::vector<engine::Canvas*> canvases_;
  std::vector<OverlayItem> items_;
  int elements_ = 0;
};

// The test ads on top of everything: banners at their places and sizes, and the
// full-screen ad on screen (a test interstitial with its close button; a rewarded or
// plain video with its countdown, progress, skip button and, at the end, a close button).
class AdList {
 public:
  void collect(engine::Engine& engine, glm::vec2 viewSize);
  const std::vector<OverlayItem>& items() const { return items_; }
  int banners() const { return banners_; }
  bool fullScreen() const { return fullScreen_; }

 private:
  std::vector<OverlayItem> items_;
  int banners_ = 0;
  bool fullScreen_ = false;
};

}  // namespace salon::desktop
