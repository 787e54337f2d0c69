#pragma once
// The frame times of a timed run, in milliseconds, as the bench lines report them.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace salon::desktop {

struct FrameTimes {
  std::vector<double> ms;

  double mean() const {
    double total = 0;
    for (double v : ms) total += v;
    return ms.empty() ? 0 : total / static_cast<double>(ms.size());
  }
  // The first `n` of them.
  FrameTimes first(size_t n) const { return {{ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(std::min(n, ms.size()))}}; }
  // The time at quantile `q` (0 to 1), by the nearest rank.
  double pick(double q) const {
    if (ms.empty()) return 0;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5))];
  }
};

}  // namespace salon::desktop
