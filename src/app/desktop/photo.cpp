/*
 * Drives one local Frontend through open, settled draw and screenshot; a failed open returns
 * before anything is drawn, and salonDrawPhoto forwards here from the global namespace.
 */
#include "app/desktop/photo.h"

#include <cmath>

#include "app/desktop/frontend.h"
#include "app/desktop/geometry.h"
#include "app/front_end.h"
#include "platform/engine.h"

namespace salon::desktop {

bool drawPhoto(engine::Engine& engine, const std::string& path, std::string& error) {
  const glm::vec2 screen = engine.screenSize();
  Frontend frontend(engine);
  WindowOptions options;
  options.offscreen = true;
  options.vsync = false;
  // Rounded before limiting to 1..8192, so 1279.6 becomes 1280 and a zero size still asks for one
  // pixel.
  options.width = clampedInt(std::round(screen.x), 1, 8192);
  options.height = clampedInt(std::round(screen.y), 1, 8192);
  if (!frontend.open(options, error)) return false;
  frontend.drawSettled();
  return frontend.screenshot(path, error);
}

}  // namespace salon::desktop

bool salonDrawPhoto(engine::Engine& engine, const std::string& path, std::string& error) {
  return salon::desktop::drawPhoto(engine, path, error);
}
