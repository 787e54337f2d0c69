#include "platform/cell_grid.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

uint64_t keyOf(int32_t x, int32_t y) { return uint64_t(uint32_t(x)) << 32 | uint32_t(y); }

// Multiplicative hashing; the high bits are the well-mixed ones.
size_t hashOf(uint64_t key, size_t mask) {
  const uint64_t h = (key >> 32) * 0x9E3779B97F4A7C15ull ^ (key & 0xffffffffu) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<size_t>((h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ull >> 32) & mask;
}

const std::vector<uint32_t> kNoBoxes;

}  // namespace

void CellGrid::reset(float cellSize) {
  inv_ = 1 / cellSize;
  slots_.assign(64, Slot{0, kNone});
  lists_.clear();
}

int32_t CellGrid::cellOf(float v) const {
  const float c = std::floor(v * inv_);
  // Far-away boxes share the edge cells rather than overflow.
  return static_cast<int32_t>(std::clamp(c, -1.0e9f, 1.0e9f));
}

uint32_t CellGrid::find(uint64_t key) const {
  if (slots_.empty()) return kNone;
  const size_t mask = slots_.size() - 1;
  for (size_t i = hashOf(key, mask);; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.list == kNone) return kNone;
    if (s.key == key) return s.list;
  }
}

uint32_t CellGrid::findOrAdd(uint64_t key) {
  if (slots_.empty() || 2 * (lists_.size() + 1) > slots_.size()) grow();
  const size_t mask = slots_.size() - 1;
  for (size_t i = hashOf(key, mask);; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.list == kNone) {
      s = {key, static_cast<uint32_t>(lists_.size())};
      lists_.emplace_back();
      return s.list;
    }
    if (s.key == key) return s.list;
  }
}

void CellGrid::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{0, kNone});
  const size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.list == kNone) continue;
    size_t i = hashOf(s.key, mask);
    while (slots_[i].list != kNone) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void CellGrid::insert(uint32_t box, const Range& r) {
  for (int32_t y = r.y0; y <= r.y1; ++y)
    for (int32_t x = r.x0; x <= r.x1; ++x) lists_[findOrAdd(keyOf(x, y))].push_back(box);
}

void CellGrid::erase(uint32_t box, const Range& r) {
  for (int32_t y = r.y0; y <= r.y1; ++y)
    for (int32_t x = r.x0; x <= r.x1; ++x) {
      const uint32_t l = find(keyOf(x, y));
      if (l == kNone) continue;
      std::vector<uint32_t>& list = lists_[l];
      auto it = std::find(list.begin(), list.end(), box);
      if (it == list.end()) continue;
      *it = list.back();
      list.pop_back();
    }
}

const std::vector<uint32_t>& CellGrid::at(int32_t x, int32_t y) const {
  const uint32_t l = find(keyOf(x, y));
  return l == kNone ? kNoBoxes : lists_[l];
}

}  // namespace engine
