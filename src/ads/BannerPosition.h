#pragma once
// Where the facade's banner operations put a banner. Scene bindings pass the number;
// a number outside 0..7 is a valid value of the type and means "no banner".
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/describe.h"

namespace salon {

enum class BannerPosition : int32_t {
  TopSmart = 0,
  BottomSmart = 1,
  TopLeft = 2,
  TopCcenter = 3,
  TopRight = 4,
  BottomLeft = 5,
  BottomRight = 6,
  BottomCenter = 7,
};

}  // namespace salon

// Names for fields of this type in scene files and scripts.
template <>
struct engine::EnumNames<salon::BannerPosition> {
  static const std::vector<std::pair<salon::BannerPosition, const char*>> names;
};
