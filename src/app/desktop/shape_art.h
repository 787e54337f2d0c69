#pragma once
// The particle shapes as small SVG documents, white on transparency (tinted when drawn):
// the one description every front end draws them from.
#include <string>

#include "app/desktop/raster.h"

namespace salon::desktop {

// Its side, in the document's units: a shape is drawn stretched to any size.
constexpr int kShapeSide = 64;

std::string shapeSvg(Shape shape);

}  // namespace salon::desktop
