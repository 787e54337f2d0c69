#include "app/desktop/frame_clock.h"

#include <algorithm>
#include <cmath>

namespace salon::desktop {

FrameClock::FrameClock(double nominal, double longest)
    : nominal_(0), longest_(longest > 0 ? longest : 0.25) {
  nominal_ = nominal > 0 ? std::min(nominal, longest_) : 0;
}

std::optional<double> FrameClock::next(double now, bool showing) {
  if (!showing) {
    measured_ = false;  // the time away is not measured
    return std::nullopt;
  }
  if (!std::isfinite(now)) return nominal_;  // a broken reading: keep the last good one
  const double elapsed = now - last_;
  const bool measured = measured_;
  last_ = now;
  measured_ = true;
  if (!measured) return nominal_;
  // A clock read twice at once (or set back) gives no time rather than a negative step.
  return std::clamp(elapsed, 0.0, longest_);
}

}  // namespace salon::desktop
