#pragma once
// Numbered boxes filed under the square cells of a hashed grid that they cover, kept
// from one step of the overlap step to the next: a box is filed again only when the
// cells it covers change.
#include <cstdint>
#include <vector>

namespace engine {

struct Aabb {
  float minX, minY, maxX, maxY;
};

class CellGrid {
 public:
  struct Range {
    int32_t x0, y0, x1, y1;
    bool operator==(const Range&) const = default;
    int64_t cells() const { return (int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1); }
  };

  // Empty, with cells of this size.
  void reset(float cellSize);
  int32_t cellOf(float v) const;
  Range rangeOf(const Aabb& b) const { return {cellOf(b.minX), cellOf(b.minY), cellOf(b.maxX), cellOf(b.maxY)}; }

  void insert(uint32_t box, const Range& r);
  void erase(uint32_t box, const Range& r);
  // The boxes filed under one cell.
  const std::vector<uint32_t>& at(int32_t x, int32_t y) const;

 private:
  static constexpr uint32_t kNone = ~0u;
  struct Slot {
    uint64_t key;
    uint32_t list;  // kNone: unused
  };
  uint32_t find(uint64_t key) const;
  uint32_t findOrAdd(uint64_t key);
  void grow();

  float inv_ = 1;
  std::vector<Slot> slots_;                  // open addressing, a power of two, at most half full
  std::vector<std::vector<uint32_t>> lists_;  // a cell's boxes; a cell once used keeps its list until reset
};

}  // namespace engine
