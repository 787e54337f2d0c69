#pragma once
// Overlaps between box colliders (frame step 6).
//
// Every pair of enabled colliders on active objects, at least one of them a trigger, is
// tested as oriented boxes in x and y. A pair reports enter once when it starts to overlap
// and leave when it stops, or when either collider is disabled, deactivated or destroyed.
// Both objects' enabled components on active objects are told, with the other collider.
// Reports go out after the whole pair set is known: leaves first, then enters, each in
// hierarchy order of the pair's first collider.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/collider.h"
#include "platform/ref.h"

namespace engine {

class Engine;

class Physics {
 public:
  explicit Physics(Engine& engine);
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // Frame step 6.
  void step();
  // Leaves of pairs that lost a collider to destruction, while its memory still exists.
  // World::freeDestroyed calls it before it frees anything.
  void releaseDestroyed();

  // Called by BoxCollider::onCreate.
  void add(BoxCollider& collider);

  // Enabled colliders on active objects whose box contains the world point, now.
  std::vector<BoxCollider*> collidersAt(glm::vec2 worldPoint);
  // As of the last step.
  bool overlapping(const BoxCollider& a, const BoxCollider& b) const;
  size_t overlappingPairs() const { return pairs_.size(); }
  size_t colliderCount() const { return entries_.size(); }

 private:
  struct Entry {
    Ref<BoxCollider> ref;
    uint32_t id;
  };
  struct Proxy {
    BoxCollider* collider;
    uint32_t id;
    bool trigger;
    Object* object;
    Corners corners;
  };
  struct Aabb {
    float minX, minY, maxX, maxY;
  };
  struct CellRange {
    int32_t x0, y0, x1, y1;
    bool large;
  };
  struct GridItem {
    Aabb box;
    uint32_t index;
    bool trigger;
  };
  // A pair that overlapped at the last step, a < b by id.
  struct Pair {
    uint64_t key;
    Ref<BoxCollider> a, b;
    // Only read when a Ref has gone null: its memory lives until releaseDestroyed() drops the pair.
    BoxCollider* rawA;
    BoxCollider* rawB;
  };
  struct Report {
    BoxCollider* first;
    BoxCollider* second;
    uint64_t order;   // hierarchy order of the first collider's object
    uint64_t order2;  // then of the second's
    uint64_t key;
    bool enter;
  };

  void gatherProxies();
  void findCandidates();
  void candidatesByScan();
  void candidatesByGrid();
  void addCandidate(uint32_t i, uint32_t j);
  void deliver(std::vector<Report>& reports);
  void tell(BoxCollider& self, BoxCollider& other, bool enter);
  Report makeReport(BoxCollider* a, BoxCollider* b, uint64_t key, bool enter);

  Engine& engine_;
  uint32_t nextId_ = 1;
  std::vector<Entry> entries_;
  std::vector<Pair> pairs_;  // sorted by key

  // Scratch, kept between steps for its capacity.
  std::vector<Proxy> proxies_;
  std::vector<Aabb> boxes_;
  std::vector<uint32_t> triggers_;    // proxy indexes
  std::vector<uint64_t> candidates_;  // proxy index pairs (i << 32 | j), i < j
  std::vector<uint64_t> current_;     // collider id pairs overlapping now, sorted
  std::vector<uint32_t> currentProxy_;  // proxy index pairs for current_, parallel
  std::vector<uint32_t> cellStart_;
  std::vector<uint32_t> cursor_;
  std::vector<GridItem> cellItems_;
  std::vector<CellRange> ranges_;
  std::vector<uint32_t> large_;
  std::vector<Report> reports_;
  std::vector<Component*> receivers_;
  bool delivering_ = false;
};

}  // namespace engine
