#pragma once
// Overlaps between box colliders (frame step 6).
//
// Every pair of enabled colliders on active objects, at least one of them a trigger, is
// tested as oriented boxes in x and y. A pair reports enter once when it starts to overlap
// and leave when it stops, or when either collider is disabled, deactivated or destroyed.
// Both objects' enabled components on active objects are told, with the other collider.
// Reports go out after the whole pair set is known: leaves first, then enters, each in
// hierarchy order of the pair's first collider.
//
// Boxes, a grid of them and the pairs are kept from step to step. A step looks only at
// the colliders something was done to since the last: moved (their object or one of its
// parents), enabled or disabled, activated or deactivated, set anew or destroyed. While
// no trigger is active nothing can pair, and the boxes are not kept at all.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/cell_grid.h"
#include "platform/collider.h"
#include "platform/inline_list.h"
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

  // BoxCollider::onCreate, onDestroy and every change to its settings or enabled flag.
  void add(BoxCollider& collider);
  void remove(BoxCollider& collider);
  void lookAgain(BoxCollider& collider);
  // The object's transform, parent or active flag changed: its subtree's colliders are
  // looked at again at the next step.
  void objectMoved(Object& object);
  // Boxes are kept (some trigger is active): a move needs telling.
  bool keepsBoxes() const { return boxesKept_; }

  // Enabled colliders on active objects whose box contains the world point, now.
  std::vector<BoxCollider*> collidersAt(glm::vec2 worldPoint);
  // As of the last step.
  bool overlapping(const BoxCollider& a, const BoxCollider& b) const;
  size_t overlappingPairs() const { return pairCount_; }
  size_t colliderCount() const { return entries_.size(); }

 private:
  // Registration order, for the queries.
  struct Entry {
    Ref<BoxCollider> ref;
    uint32_t id;
  };
  struct Candidate {
    uint32_t slot;
    bool touching;
  };
  using Candidates = InlineList<Candidate, 10>;  // most boxes have a few
  // A collider in the step, at its slot: two cache lines, its candidates inside.
  struct alignas(64) Record {
    BoxCollider* collider = nullptr;  // alive while in use: remove() comes before its end
    Object* object = nullptr;
    uint32_t id = 0;           // registration order: pair keys, the first of a pair
    uint32_t nextOnObject = BoxCollider::kNoSlot;  // the object's next collider
    bool inUse = false;
    bool queued = false;       // in dirty_
    bool live = false;         // enabled on an active object
    bool trigger = false;
    bool inGrid = false;       // live with a finite box, filed in the grid or in large_
    bool large = false;
    bool filedAsTrigger = false;  // filed in triggerGrid_ too
    bool statusChanged = false;  // live or trigger, this step
    bool refiled = false;        // its fat box made anew this step
    // The pairable ones whose fat boxes overlap its own, each list holding the other; the
    // pairs are the candidates marked touching (as of the last step), marked in both lists.
    Candidates candidates;
  };
  static_assert(sizeof(Record) == 128);
  struct Report {
    // A destroyed collider and its object are still readable: their memory lives until
    // releaseDestroyed() has delivered their leaves.
    BoxCollider* first;
    BoxCollider* second;
    const Object* firstObject;
    const Object* secondObject;
    uint64_t order;   // hierarchy order of the first collider's object (first in the batch's order)
    uint64_t order2;  // then of the second's
    uint64_t key;     // the first registered's id << 32 | the other's
    uint32_t slotA, slotB;
    bool enter;
  };

  void queue(uint32_t slot);
  void takeMovedObjects();
  void refreshStatus();
  void rebuildBoxes();
  void refreshBoxes(const std::vector<uint32_t>& slots);
  void askAhead(uint32_t slot) const;
  void computeBox(uint32_t slot, SiblingFrames& frames);
  void file(uint32_t slot, bool inGrid, CellGrid::Range cells, bool large);
  void unfile(uint32_t slot);
  float cellSizeForBoxes() const;
  void updatePairs(const std::vector<uint32_t>& slots);
  void refile(uint32_t slot, glm::vec2 step);
  bool tested(uint32_t slot) const;
  void updateCandidates(uint32_t slot);
  void findCandidates(uint32_t slot, std::vector<uint32_t>& out) const;
  void dropCandidates(uint32_t slot);
  void forget(uint32_t slot, size_t index);
  bool pairable(uint32_t a, uint32_t b) const;
  bool touches(uint32_t slot, uint32_t other) const;
  Candidate* candidateOf(uint32_t slot, uint32_t other);
  const Candidate* candidateOf(uint32_t slot, uint32_t other) const;
  // The pair of `slot` and its candidate `c` begins or ends (reported), marked on both sides.
  void setTouching(uint32_t slot, Candidate& c, bool touching);
  bool linked(uint32_t a, uint32_t b) const;
  void unlink(uint32_t a, uint32_t b);
  void dropRemoved();
  void unchain(uint32_t slot);  // off its object's chain of colliders
  void compactEntries();
  uint64_t keyOf(uint32_t a, uint32_t b) const;
  void deliverReports();
  void deliver(std::vector<Report>& reports);
  void orderReports(std::vector<Report>& reports);
  void prefetchComponents(const std::vector<Report>& reports) const;
  void tell(BoxCollider& self, BoxCollider& other, bool enter);
  Report makeReport(uint32_t a, uint32_t b, bool enter);

  Engine& engine_;
  uint32_t nextId_ = 1;
  std::vector<Entry> entries_;
  bool entriesToCompact_ = false;

  std::vector<Record> records_;
  // By slot: what a query reads of every box it meets, in one place.
  struct Box {
    Aabb fat;  // its bounds and a margin, filed: while the box stays inside, its candidates hold
    CellGrid::Range cells;
    const Object* object;
    bool trigger;
  };
  std::vector<Box> boxes_;
  // By slot: what a pair's test reads of the other box, one cache line each.
  struct alignas(64) Shape {
    ProjectedCorners corners;
    Aabb bounds;
  };
  static_assert(sizeof(Shape) == 64);
  std::vector<Shape> shapes_;
  std::vector<uint32_t> freeSlots_;
  size_t inUse_ = 0;
  size_t activeTriggers_ = 0;  // live trigger records
  bool boxesKept_ = false;     // every live record's box computed and filed
  CellGrid grid_;         // every filed box
  CellGrid triggerGrid_;  // the filed triggers alone, in the same cells
  std::vector<uint32_t> large_;  // boxes over too many cells: met by a scan

  std::vector<Object*> movedObjects_;  // noted since the last step; destroyed ones leave at releaseDestroyed
  std::vector<uint32_t> dirty_;        // slots to look at again
  std::vector<uint32_t> removed_;      // slots of destroyed colliders, pairs still to end
  size_t pairCount_ = 0;

  // Scratch, kept between steps for its capacity.
  std::vector<uint32_t> looked_;
  std::vector<uint32_t> looking_;
  std::vector<uint32_t> stamp_;  // by slot: marks of the candidates' diff
  uint32_t stampNow_ = 0;
  std::vector<uint64_t> tested_;  // by slot, a bit each: its pairs tested in this update
  struct Change {
    uint32_t slot, other;
    bool touching;
  };
  std::vector<Change> changes_;
  std::vector<Report> reports_;
};

}  // namespace engine
