#pragma once
// Numbered boxes filed under the square cells of a hashed grid that they cover, kept
// from one step of the overlap step to the next: a box whose extent changes is moved
// out of the cells it left and into those it entered. Each cell holds its boxes'
// extents and first cells beside their numbers, so a query reads the cells alone and
// meets each box's own data only where extents overlap.
#include <cstddef>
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
  struct Filed {
    Aabb extent;
    uint32_t box;
    int32_t x0, y0;  // the first cell it covers
  };

  // Empty, with cells of this size.
  void reset(float cellSize);
  float cellSize() const { return 1 / inv_; }
  int32_t cellOf(float v) const;
  Range rangeOf(const Aabb& b) const { return {cellOf(b.minX), cellOf(b.minY), cellOf(b.maxX), cellOf(b.maxY)}; }

  // A box filed under the cells of its extent's range, `r`.
  void insert(uint32_t box, const Aabb& extent, const Range& r);
  void erase(uint32_t box, const Range& r);
  // A box filed under `from` with its new extent under `to`: the cells both cover keep
  // their entry.
  void move(uint32_t box, const Aabb& extent, const Range& from, const Range& to);
  // The boxes filed under one cell.
  const std::vector<Filed>& at(int32_t x, int32_t y) const;

 private:
  struct Slot {
    uint64_t key = 0;
    bool used = false;
    std::vector<Filed> boxes;  // a cell once used keeps its slot until reset
  };
  void eraseAt(uint32_t box, int32_t x, int32_t y);
  const Slot* find(uint64_t key) const;
  Slot* find(uint64_t key) { return const_cast<Slot*>(static_cast<const CellGrid*>(this)->find(key)); }
  Slot& findOrAdd(uint64_t key);
  void grow();

  float inv_ = 1;
  std::vector<Slot> slots_;  // open addressing, a power of two, at most half full
  size_t used_ = 0;
};

}  // namespace engine
