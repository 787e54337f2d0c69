#pragma once
// Game time for each step of the window's loop, from readings of a real clock. Time the
// window spends minimized or hidden is not played, and a stall (the window dragged, a
// debugger) is not a leap. No SDL and no clock in here: the tests feed it readings.
#include <optional>

namespace salon::desktop {

class FrameClock {
 public:
  // `nominal`: the step where nothing was measured (the first, the first after the window
  // came back); `longest`: the most one step may be.
  FrameClock(double nominal, double longest);

  // The step to take at clock reading `now` (seconds) with the window `showing` or not:
  // none while it is away, the nominal step first and on coming back, else the time since
  // the last reading, at most `longest`.
  std::optional<double> next(double now, bool showing);

 private:
  double nominal_, longest_;
  double last_ = 0;
  bool measured_ = false;  // last_ is the reading of a step taken
};

}  // namespace salon::desktop
