/*
 * Each draw collects the ad list afresh, paints it and flushes the painter before returning.
 */
#include "app/desktop/ads_draw.h"

#include "app/desktop/painter.h"
#include "app/desktop/ui_draw.h"

namespace salon::desktop {

void AdsDrawer::draw(engine::Engine& engine, glm::vec2 viewSize) {
  list_.collect(engine, viewSize);
  paintOverlay(painter_, cache_, texts_, list_.items());
  painter_.flush();
}

}  // namespace salon::desktop
