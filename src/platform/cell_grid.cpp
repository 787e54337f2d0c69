/*
 * Stores the boxes of each covered cell in a hash table with linear probing, keyed by the cell's
 * two coordinates. Insert, erase and move walk the cells of a range, and the caller must pass the
 * same range the box was last filed under, because nothing else records where it is. Removing a
 * box empties a list but never frees a slot, so probe chains stay unbroken.
 */
#include "platform/cell_grid.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The casts through uint32_t stop a negative y from spreading its sign bits over x: (1, -1)
// becomes 0x1FFFFFFFF.
uint64_t keyOf(int32_t x, int32_t y) { return uint64_t(uint32_t(x)) << 32 | uint32_t(y); }

// Multiplicative hashing; the high bits are the well-mixed ones.
size_t hashOf(uint64_t key, size_t mask) {
  const uint64_t h = (key >> 32) * 0x9E3779B97F4A7C15ull ^ (key & 0xffffffffu) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<size_t>((h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ull >> 32) & mask;
}

const std::vector<CellGrid::Filed> kNoBoxes;

}  // namespace

void CellGrid::reset(float cellSize) {
  inv_ = 1 / cellSize;
  slots_.clear();
  slots_.resize(64);
  used_ = 0;
}

int32_t CellGrid::cellOf(float v) const {
  // Far-away boxes share the edge cells rather than overflow.
  const float c = std::clamp(v * inv_, -1.0e9f, 1.0e9f);
  if (c != c) return 0;  // not a number: no cell (such a box is never filed)
  // The floor, without a library call: truncation is one down for a negative fraction.
  const int32_t t = static_cast<int32_t>(c);
  // For example -1.5 truncates to -1 and is lowered to -2, while -2.0 stays -2.
  return t - (c < static_cast<float>(t) ? 1 : 0);
}

const CellGrid::Slot* CellGrid::find(uint64_t key) const {
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  // Ends because the table is at most half full, so an unused slot is always met.
  for (size_t i = hashOf(key, mask);; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (!s.used) return nullptr;
    if (s.key == key) return &s;
  }
}

CellGrid::Slot& CellGrid::findOrAdd(uint64_t key) {
  // With 64 slots, a call made when 32 are used doubles the table. Growth moves the slots, so a
  // reference from an earlier findOrAdd or at must not be kept across this call.
  if (slots_.empty() || 2 * (used_ + 1) > slots_.size()) grow();
  const size_t mask = slots_.size() - 1;
  for (size_t i = hashOf(key, mask);; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (!s.used) {
      s.key = key;
      s.used = true;
      ++used_;
      return s;
    }
    if (s.key == key) return s;
  }
}

void CellGrid::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.clear();
  slots_.resize(std::max<size_t>(64, old.size() * 2));
  const size_t mask = slots_.size() - 1;
  for (Slot& s : old) {
    if (!s.used) continue;
    // The old keys are all different, so the first unused slot will do without comparing keys.
    size_t i = hashOf(s.key, mask);
    while (slots_[i].used) i = (i + 1) & mask;
    slots_[i] = std::move(s);
  }
}

void CellGrid::insert(uint32_t box, const Aabb& extent, const Range& r) {
  for (int32_t y = r.y0; y <= r.y1; ++y)
    for (int32_t x = r.x0; x <= r.x1; ++x) findOrAdd(keyOf(x, y)).boxes.push_back({extent, box, r.x0, r.y0});
}

void CellGrid::erase(uint32_t box, const Range& r) {
  for (int32_t y = r.y0; y <= r.y1; ++y)
    for (int32_t x = r.x0; x <= r.x1; ++x) eraseAt(box, x, y);
}

void CellGrid::eraseAt(uint32_t box, int32_t x, int32_t y) {
  Slot* s = find(keyOf(x, y));
  if (!s) return;
  std::vector<Filed>& list = s->boxes;
  // The last entry fills the gap, so the order of boxes within a cell is not kept.
  auto it = std::find_if(list.begin(), list.end(), [box](const Filed& f) { return f.box == box; });
  if (it == list.end()) return;
  *it = list.back();
  list.pop_back();
}

void CellGrid::move(uint32_t box, const Aabb& extent, const Range& from, const Range& to) {
  auto inside = [](const Range& r, int32_t x, int32_t y) { return r.x0 <= x && x <= r.x1 && r.y0 <= y && y <= r.y1; };
  for (int32_t y = from.y0; y <= from.y1; ++y)
    for (int32_t x = from.x0; x <= from.x1; ++x)
      if (!inside(to, x, y)) eraseAt(box, x, y);
  for (int32_t y = to.y0; y <= to.y1; ++y)
    for (int32_t x = to.x0; x <= to.x1; ++x) {
      std::vector<Filed>& list = findOrAdd(keyOf(x, y)).boxes;
      // A cell in both ranges keeps its entry, but the extent and first cell stored there must be
      // rewritten. Going from columns 0..1 to 1..2, column 0 loses the box, 1 is updated and 2
      // gains it.
      if (inside(from, x, y)) {
        auto it = std::find_if(list.begin(), list.end(), [box](const Filed& f) { return f.box == box; });
        if (it != list.end()) {
          *it = {extent, box, to.x0, to.y0};
          continue;
        }
      }
      list.push_back({extent, box, to.x0, to.y0});
    }
}

const std::vector<CellGrid::Filed>& CellGrid::at(int32_t x, int32_t y) const {
  const Slot* s = find(keyOf(x, y));
  return s ? s->boxes : kNoBoxes;
}

}  // namespace engine
