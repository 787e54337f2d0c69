#include "platform/physics.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "platform/compat/bit.h"
#include "platform/engine.h"

namespace engine {

namespace {

// A box covering more grid cells than this meets the others by a scan instead.
constexpr int64_t kMaxCellsPerBox = 64;

// One branch for the caller rather than four: whether boxes meet is as good as random.
bool aabbOverlap(const Aabb& a, const Aabb& b) {
  return (a.minX < b.maxX) & (b.minX < a.maxX) & (a.minY < b.maxY) & (b.minY < a.maxY);
}

Aabb boundsOf(const Corners& c) {
  Aabb b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (int q = 1; q < 4; ++q) {
    b.minX = std::min(b.minX, c[q].x);
    b.maxX = std::max(b.maxX, c[q].x);
    b.minY = std::min(b.minY, c[q].y);
    b.maxY = std::max(b.maxY, c[q].y);
  }
  return b;
}

bool contains(const Aabb& outer, const Aabb& b) {
  return outer.minX <= b.minX && outer.minY <= b.minY && b.maxX <= outer.maxX && b.maxY <= outer.maxY;
}

// The fat box of a box that moved by `step` since it was last looked at: an eighth of its
// extent on every side and, ahead of it, eight such steps (at most its extent), so that a
// box going on as it went stays inside for a while. A box that has not moved (never moved
// yet, switched on, resized) gets none: most boxes stand still, and every margin widens
// what the moving ones must test.
Aabb fatBox(const Aabb& b, glm::vec2 step) {
  if (step.x == 0 && step.y == 0) return b;
  const float extent = std::max(b.maxX - b.minX, b.maxY - b.minY);
  const float m = 0.125f * extent;
  const float aheadX = std::min(8 * std::abs(step.x), extent), aheadY = std::min(8 * std::abs(step.y), extent);
  return {b.minX - m - (step.x < 0 ? aheadX : 0), b.minY - m - (step.y < 0 ? aheadY : 0),
          b.maxX + m + (step.x > 0 ? aheadX : 0), b.maxY + m + (step.y > 0 ? aheadY : 0)};
}

glm::vec2 centerOf(const Aabb& b) { return {0.5f * (b.minX + b.maxX), 0.5f * (b.minY + b.maxY)}; }

bool isFinite(const Aabb& b) {
  return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) && std::isfinite(b.maxY);
}

uint64_t pairKey(uint32_t a, uint32_t b) { return a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a); }

// BoxCollider is final, so its exact type is the test (cheaper than a failing cast).
BoxCollider* asCollider(Component& c) {
  return typeid(c) == typeid(BoxCollider) ? static_cast<BoxCollider*>(&c) : nullptr;
}

template <class F>
void walk(Object& o, const F& fn) {
  fn(o);
  for (const auto& child : o.children()) walk(*child, fn);
}

void eraseOne(std::vector<uint32_t>& v, uint32_t x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it == v.end()) return;
  *it = v.back();
  v.pop_back();
}

}  // namespace

Physics::Physics(Engine& engine) : engine_(engine) {}
Physics::~Physics() = default;

// ---------------------------------------------------------------- what changed

// onCreate runs once per component, so each collider comes here once.
void Physics::add(BoxCollider& collider) {
  const uint32_t id = nextId_++;
  entries_.push_back({Ref<BoxCollider>(&collider), id});
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(records_.size());
    records_.emplace_back();
    boxes_.emplace_back();
    shapes_.emplace_back();
    stamp_.push_back(0);
    tested_.resize((records_.size() + 63) / 64);
  }
  Record& r = records_[slot];
  r.collider = &collider;
  r.object = &collider.object();
  r.nextOnObject = std::exchange(r.object->firstCollider_, slot);
  r.id = id;
  r.inUse = true;
  boxes_[slot] = Box{{}, {}, r.object, false};
  collider.physicsSlot_ = slot;
  ++inUse_;
  queue(slot);
}

void Physics::remove(BoxCollider& collider) {
  const uint32_t slot = collider.physicsSlot_;
  if (slot == BoxCollider::kNoSlot) return;
  collider.physicsSlot_ = BoxCollider::kNoSlot;
  removed_.push_back(slot);
  entriesToCompact_ = true;
}

void Physics::lookAgain(BoxCollider& collider) {
  if (collider.physicsSlot_ != BoxCollider::kNoSlot) queue(collider.physicsSlot_);
}

void Physics::objectMoved(Object& object) { movedObjects_.push_back(&object); }

void Physics::queue(uint32_t slot) {
  Record& r = records_[slot];
  if (r.queued) return;
  r.queued = true;
  dirty_.push_back(slot);
}

// ---------------------------------------------------------------- the step

void Physics::step() {
  compactEntries();
  reports_.clear();
  dropRemoved();
  takeMovedObjects();
  refreshStatus();
  if (activeTriggers_ == 0) {
    // Nothing can pair: the pairs of what changed end (every pair had a trigger, now
    // changed), and no box is kept until a trigger is back.
    updatePairs(looked_);
    if (boxesKept_) {
      for (Record& r : records_) {
        r.inGrid = false;
        r.candidates.clear();
      }
      large_.clear();
      grid_.reset(1);
      triggerGrid_.reset(1);
      boxesKept_ = false;
    }
  } else if (!boxesKept_ || looked_.size() > inUse_ / 2) {
    rebuildBoxes();
    updatePairs(looked_);
  } else {
    refreshBoxes(looked_);
    updatePairs(looked_);
  }
  deliverReports();
}

void Physics::releaseDestroyed() {
  std::erase_if(movedObjects_, [](Object* o) { return o->destroyed(); });
  // Leaves may destroy more colliders. Every round ends pairs and begins none, so this
  // ends, and no pair is left holding a collider about to be freed.
  while (!removed_.empty()) {
    reports_.clear();
    dropRemoved();
    deliverReports();
  }
}

void Physics::compactEntries() {
  if (!entriesToCompact_) return;
  std::erase_if(entries_, [](const Entry& e) { return !e.ref; });
  entriesToCompact_ = false;
}

// Destroyed colliders: their pairs end and their slots are free again.
void Physics::dropRemoved() {
  for (uint32_t slot : removed_) {
    Record& r = records_[slot];
    dropCandidates(slot);
    if (r.live && r.trigger) --activeTriggers_;
    unfile(slot);
    unchain(slot);
    r.collider = nullptr;
    r.object = nullptr;
    r.inUse = r.queued = r.live = r.trigger = false;
    freeSlots_.push_back(slot);
    --inUse_;
  }
  removed_.clear();
}

void Physics::unchain(uint32_t slot) {
  uint32_t* link = &records_[slot].object->firstCollider_;
  while (*link != slot && *link != BoxCollider::kNoSlot) link = &records_[*link].nextOnObject;
  if (*link == slot) *link = records_[slot].nextOnObject;
  records_[slot].nextOnObject = BoxCollider::kNoSlot;
}

// A moved object moves every collider under it.
void Physics::takeMovedObjects() {
  for (size_t i = 0; i < movedObjects_.size(); ++i) {
    // Objects lie far apart in memory: the next few are asked for ahead.
    if (i + 4 < movedObjects_.size()) __builtin_prefetch(movedObjects_[i + 4]);
    Object* o = movedObjects_[i];
    o->placementNoted_ = false;
    if (o->destroyed()) continue;
    // The colliders an object has in the step are chained from it: no component is looked at.
    walk(*o, [&](Object& x) {
      for (uint32_t s = x.firstCollider_; s != BoxCollider::kNoSlot; s = records_[s].nextOnObject) {
        queue(s);
        // Read for its status and its box next: asked for now.
        const BoxCollider* c = records_[s].collider;
        __builtin_prefetch(c);
        __builtin_prefetch(&c->isTrigger);
      }
    });
  }
  movedObjects_.clear();
}

void Physics::refreshStatus() {
  looked_.clear();
  for (uint32_t slot : dirty_) {
    Record& r = records_[slot];
    if (!r.inUse || !r.queued) continue;  // freed, or queued twice
    r.queued = false;
    looked_.push_back(slot);
    const BoxCollider& c = *r.collider;
    const bool wasTrigger = r.live && r.trigger, wasLive = r.live, wasATrigger = r.trigger;
    r.live = c.enabled() && r.object->activeInHierarchy();
    r.trigger = c.isTrigger;
    r.statusChanged = r.live != wasLive || r.trigger != wasATrigger;
    boxes_[slot].trigger = r.trigger;
    if (wasTrigger != (r.live && r.trigger)) wasTrigger ? --activeTriggers_ : ++activeTriggers_;
  }
  dirty_.clear();
}

// Every box worked out and filed afresh, in cells fitted to today's boxes; every
// collider is looked at.
void Physics::rebuildBoxes() {
  SiblingFrames frames;
  for (uint32_t slot = 0; slot < records_.size(); ++slot)
    if (records_[slot].inUse && records_[slot].live) computeBox(slot, frames);
  grid_.reset(cellSizeForBoxes());
  triggerGrid_.reset(grid_.cellSize());
  large_.clear();
  looked_.clear();
  for (uint32_t slot = 0; slot < records_.size(); ++slot) {
    Record& r = records_[slot];
    r.inGrid = false;
    r.refiled = false;
    if (!r.inUse) continue;
    looked_.push_back(slot);
    if (r.live) refile(slot, {0, 0});
  }
  boxesKept_ = true;
}

void Physics::refreshBoxes(const std::vector<uint32_t>& slots) {
  constexpr size_t kAhead = 2;
  for (size_t i = 0; i < kAhead && i < slots.size(); ++i) askAhead(slots[i]);
  SiblingFrames frames;
  for (size_t i = 0; i < slots.size(); ++i) {
    const uint32_t slot = slots[i];
    if (i + kAhead < slots.size()) askAhead(slots[i + kAhead]);
    if (!records_[slot].live) {
      unfile(slot);
      records_[slot].refiled = false;
      continue;
    }
    Record& r = records_[slot];
    const Aabb before = shapes_[slot].bounds;  // as of its last look, if filed
    computeBox(slot, frames);
    r.refiled = false;
    const Aabb& now = shapes_[slot].bounds;
    if (!r.inGrid || r.statusChanged || !contains(boxes_[slot].fat, now))
      refile(slot, r.inGrid ? centerOf(now) - centerOf(before) : glm::vec2(0));
  }
}

// The step waits on memory far more than on arithmetic: what working out this box and
// then testing its candidates will read is asked for a few boxes ahead, to arrive while
// the boxes before it are worked out. A burst of them all at once would only queue.
void Physics::askAhead(uint32_t slot) const {
  __builtin_prefetch(&shapes_[slot]);
  __builtin_prefetch(&boxes_[slot]);
  for (const Candidate& c : records_[slot].candidates) __builtin_prefetch(&shapes_[c.slot]);
}

// A fat box made anew around the box, and filed; its candidates are found again.
void Physics::refile(uint32_t slot, glm::vec2 step) {
  Box& b = boxes_[slot];
  const Aabb& bounds = shapes_[slot].bounds;
  b.fat = fatBox(bounds, step);
  const CellGrid::Range cells = grid_.rangeOf(b.fat);
  file(slot, isFinite(bounds) && isFinite(b.fat), cells, cells.cells() > kMaxCellsPerBox);
  records_[slot].refiled = true;
}

void Physics::computeBox(uint32_t slot, SiblingFrames& frames) {
  Record& r = records_[slot];
  const BoxCollider& c = *r.collider;
  // The same arithmetic as BoxCollider::worldCorners, so both agree to the last bit.
  const PlaneFrame frame = frames.of(*r.object);
  Shape& shape = shapes_[slot];
  shape.corners = projected(boxCorners(frame, c.center, c.size));
  shape.bounds = boundsOf(shape.corners.corners);
}

// Files the box under its cells (or with the large ones); a box that is not finite (a
// broken transform) overlaps nothing.
void Physics::file(uint32_t slot, bool inGrid, CellGrid::Range cells, bool large) {
  Record& r = records_[slot];
  if (r.inGrid && inGrid && r.large == large && r.filedAsTrigger == r.trigger) {
    // Still filed the same way: in the grid, only the cells it left or entered change.
    if (!large) {
      grid_.move(slot, boxes_[slot].fat, boxes_[slot].cells, cells);
      if (r.trigger) triggerGrid_.move(slot, boxes_[slot].fat, boxes_[slot].cells, cells);
    }
    boxes_[slot].cells = cells;
    return;
  }
  unfile(slot);
  if (!inGrid) return;
  if (large) {
    large_.push_back(slot);
  } else {
    grid_.insert(slot, boxes_[slot].fat, cells);
    if (r.trigger) triggerGrid_.insert(slot, boxes_[slot].fat, cells);
  }
  r.inGrid = true;
  r.large = large;
  r.filedAsTrigger = r.trigger;
  boxes_[slot].cells = cells;
}

void Physics::unfile(uint32_t slot) {
  Record& r = records_[slot];
  if (!r.inGrid) return;
  if (r.large) {
    eraseOne(large_, slot);
  } else {
    grid_.erase(slot, boxes_[slot].cells);
    if (r.filedAsTrigger) triggerGrid_.erase(slot, boxes_[slot].cells);
  }
  r.inGrid = false;
}

// The power of two just above the median box extent and a half (a moving box's fat box),
// so that a typical box covers one to four cells.
float Physics::cellSizeForBoxes() const {
  uint32_t histogram[256] = {};
  uint32_t counted = 0;
  for (uint32_t slot = 0; slot < records_.size(); ++slot) {
    if (!records_[slot].inUse || !records_[slot].live) continue;
    const Aabb& b = shapes_[slot].bounds;
    const float e = 1.5f * std::max(b.maxX - b.minX, b.maxY - b.minY);
    if (e > 0 && std::isfinite(e)) {
      ++histogram[(compat::bit_cast<uint32_t>(e) >> 23) & 0xff];
      ++counted;
    }
  }
  float cell = 1;
  for (uint32_t k = 0, acc = 0; k < 256 && counted; ++k)
    if ((acc += histogram[k]) > counted / 2) {
      cell = std::ldexp(1.0f, static_cast<int>(k) - 126);
      break;
    }
  return std::clamp(cell, 1.0f / 1024, 1024.0f);
}

// The pairs of these colliders, found again: those no longer found end, those found
// anew begin. A pair of two unchanged colliders cannot have changed.
void Physics::updatePairs(const std::vector<uint32_t>& slots) {
  // Every candidate list settled first: a collider switched off this step must be gone
  // from its candidates' lists before any of them tests its own.
  for (uint32_t slot : slots) updateCandidates(slot);
  // A pair of two of these is tested once, by the first. A change is marked on this side at
  // once; the other side's mark and the report wait until every test is done, the other
  // records asked for meanwhile, rather than one miss after another.
  changes_.clear();
  for (uint32_t slot : slots) {
    for (Candidate& c : records_[slot].candidates) {
      if (tested(c.slot)) continue;
      if (const bool now = touches(slot, c.slot); now != c.touching) {
        c.touching = now;
        changes_.push_back({slot, c.slot, now});
        __builtin_prefetch(&records_[c.slot]);
      }
    }
    tested_[slot >> 6] |= uint64_t(1) << (slot & 63);
  }
  for (const Change& k : changes_) {
    if (Candidate* back = candidateOf(k.other, k.slot)) back->touching = k.touching;
    k.touching ? ++pairCount_ : --pairCount_;
    reports_.push_back(makeReport(k.slot, k.other, k.touching));
  }
  for (uint32_t slot : slots) tested_[slot >> 6] = 0;
}

bool Physics::tested(uint32_t slot) const { return tested_[slot >> 6] >> (slot & 63) & 1; }

bool Physics::touches(uint32_t slot, uint32_t other) const {
  const Shape& a = shapes_[slot];
  const Shape& b = shapes_[other];
  return aabbOverlap(a.bounds, b.bounds) && projectedOverlap(a.corners, b.corners);
}

bool Physics::pairable(uint32_t a, uint32_t b) const {
  const Box& x = boxes_[a];
  const Box& y = boxes_[b];
  return a != b && (x.trigger || y.trigger) && x.object != y.object;  // colliders of one object do not meet
}

// A refiled box finds its candidates again; one no longer filed has none. A candidate
// lost ends its pair, if it had one.
void Physics::updateCandidates(uint32_t slot) {
  Record& r = records_[slot];
  if (!r.inGrid || activeTriggers_ == 0) {
    dropCandidates(slot);
    return;
  }
  if (!r.refiled) return;
  std::vector<uint32_t>& found = looking_;
  found.clear();
  findCandidates(slot, found);
  if (stampNow_ > ~0u - 2) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    stampNow_ = 0;
  }
  const uint32_t before = ++stampNow_, still = ++stampNow_;
  for (const Candidate& c : r.candidates) stamp_[c.slot] = before;
  for (uint32_t f : found) {
    if (stamp_[f] == before) {
      stamp_[f] = still;
    } else {
      r.candidates.push_back({f, false});
      records_[f].candidates.push_back({slot, false});
    }
  }
  for (size_t i = 0; i < r.candidates.size();) {
    if (stamp_[r.candidates[i].slot] != before) {
      ++i;
      continue;
    }
    forget(slot, i);
  }
}

void Physics::dropCandidates(uint32_t slot) {
  Candidates& list = records_[slot].candidates;
  while (!list.empty()) forget(slot, list.size() - 1);
}

// The candidate at `index` leaves both lists, ending their pair first.
void Physics::forget(uint32_t slot, size_t index) {
  Candidates& list = records_[slot].candidates;
  Candidate& c = list[index];
  if (c.touching) setTouching(slot, c, false);
  Candidates& theirs = records_[c.slot].candidates;
  if (Candidate* back = candidateOf(c.slot, slot)) {
    *back = theirs.back();
    theirs.pop_back();
  }
  c = list.back();
  list.pop_back();
}

// Every filed box whose fat box overlaps this one's and that may pair with it, each once.
void Physics::findCandidates(uint32_t slot, std::vector<uint32_t>& out) const {
  const Aabb& qf = boxes_[slot].fat;
  auto consider = [&](uint32_t j) {
    if (aabbOverlap(qf, boxes_[j].fat) && pairable(slot, j)) out.push_back(j);
  };
  if (records_[slot].large) {
    for (uint32_t j = 0; j < records_.size(); ++j)
      if (records_[j].inGrid) consider(j);
    return;
  }
  // Two boxes that are not triggers never pair: one that is not looks among the triggers only.
  const CellGrid& grid = boxes_[slot].trigger ? grid_ : triggerGrid_;
  // A box sharing several cells with this one is taken only in the cell holding the
  // corner where both begin (cellOf is monotonic: the cell of the later start is the
  // later start cell).
  const CellGrid::Range& r = boxes_[slot].cells;
  for (int32_t y = r.y0; y <= r.y1; ++y)
    for (int32_t x = r.x0; x <= r.x1; ++x)
      for (const CellGrid::Filed& f : grid.at(x, y)) {
        if (std::max(r.x0, f.x0) != x || std::max(r.y0, f.y0) != y) continue;
        if (aabbOverlap(qf, f.extent) && pairable(slot, f.box)) out.push_back(f.box);
      }
  for (uint32_t j : large_) consider(j);
}

uint64_t Physics::keyOf(uint32_t a, uint32_t b) const { return pairKey(records_[a].id, records_[b].id); }

Physics::Candidate* Physics::candidateOf(uint32_t slot, uint32_t other) {
  for (Candidate& c : records_[slot].candidates)
    if (c.slot == other) return &c;
  return nullptr;
}

const Physics::Candidate* Physics::candidateOf(uint32_t slot, uint32_t other) const {
  return const_cast<Physics*>(this)->candidateOf(slot, other);
}

void Physics::setTouching(uint32_t slot, Candidate& c, bool touching) {
  c.touching = touching;
  if (Candidate* back = candidateOf(c.slot, slot)) back->touching = touching;
  touching ? ++pairCount_ : --pairCount_;
  reports_.push_back(makeReport(slot, c.slot, touching));
}

bool Physics::linked(uint32_t a, uint32_t b) const {
  const Candidate* c = candidateOf(a, b);
  return c && c->touching;
}

// A pair dropped unreported (its enter undelivered): both stay candidates.
void Physics::unlink(uint32_t a, uint32_t b) {
  for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}})
    if (Candidate* c = candidateOf(x, y)) c->touching = false;
  --pairCount_;
}

// ---------------------------------------------------------------- reports

// The collider registered first leads, as in the key; its collider pointer is set until
// dropRemoved() has ended its pairs. The hierarchy order is read when the batch is
// delivered: its objects lie far apart in memory, and are asked for now.
Physics::Report Physics::makeReport(uint32_t slotA, uint32_t slotB, bool enter) {
  if (records_[slotB].id < records_[slotA].id) std::swap(slotA, slotB);
  const Record& a = records_[slotA];
  const Record& b = records_[slotB];
  for (const Record* r : {&a, &b}) {
    __builtin_prefetch(&r->object->order_);
    __builtin_prefetch(&r->object->components_);
    __builtin_prefetch(r->collider);
  }
  return Report{a.collider, b.collider, a.object, b.object, 0, 0, keyOf(slotA, slotB), slotA, slotB, enter};
}

// Callbacks may only note changes (destruction frees no slot until dropRemoved), so the
// reports' slots hold while they are delivered; the list keeps its capacity.
void Physics::deliverReports() {
  std::vector<Report> reports;
  reports.swap(reports_);
  deliver(reports);
  reports.clear();
  if (reports_.empty()) reports_.swap(reports);
}

void Physics::deliver(std::vector<Report>& reports) {
  orderReports(reports);
  prefetchComponents(reports);
  for (const Report& r : reports) {
    if (r.enter) {
      // A callback may have disabled or destroyed one of the pair: then the pair never
      // began, and its enter and leave both go unreported.
      if (!r.first->isActiveAndEnabled() || !r.second->isActiveAndEnabled()) {
        if (linked(r.slotA, r.slotB)) unlink(r.slotA, r.slotB);
        continue;
      }
    }
    tell(*r.first, *r.second, r.enter);
    tell(*r.second, *r.first, r.enter);
  }
}

// Leaves first, then enters, each by the hierarchy order of the pair's first and then
// second collider. Each tell reads its object's component list, then its components: the
// lists are asked for here, for the whole batch at once, rather than one miss after another.
void Physics::orderReports(std::vector<Report>& reports) {
  World& w = engine_.world();
  for (Report& r : reports) {
    r.order = w.hierarchyOrder(*r.firstObject);
    r.order2 = w.hierarchyOrder(*r.secondObject);
    if (r.order2 < r.order) {
      std::swap(r.first, r.second);
      std::swap(r.firstObject, r.secondObject);
      std::swap(r.order, r.order2);
    }
    __builtin_prefetch(r.firstObject->components_.data());
    __builtin_prefetch(r.secondObject->components_.data());
  }
  // No two reports of a batch share their pair and kind, so this order is total.
  std::sort(reports.begin(), reports.end(), [](const Report& x, const Report& y) {
    if (x.enter != y.enter) return !x.enter;  // leaves first
    if (x.order != y.order) return x.order < y.order;
    if (x.order2 != y.order2) return x.order2 < y.order2;
    return x.key < y.key;
  });
}

// Then the components, then their lifelines (a tell asks each whether it is alive).
void Physics::prefetchComponents(const std::vector<Report>& reports) const {
  constexpr size_t kFirst = 4;
  for (bool lifelines : {false, true})
    for (const Report& r : reports)
      for (const Object* o : {r.firstObject, r.secondObject}) {
        const auto& list = o->components_;
        for (size_t i = 0; i < list.size() && i < kFirst; ++i)
          __builtin_prefetch(lifelines ? static_cast<const void*>(list[i]->lifeline().get()) : list[i].get());
      }
}

void Physics::tell(BoxCollider& self, BoxCollider& other, bool enter) {
  Object& o = self.object();
  if (o.destroyed() || !o.activeInHierarchy()) return;
  // A snapshot: callbacks may add or destroy components (their memory lasts the frame).
  // Most objects have a few, kept on the stack.
  const auto& components = o.components();
  Component* few[8];
  std::vector<Component*> many;
  Component** receivers = few;
  if (components.size() > std::size(few)) {
    many.resize(components.size());
    receivers = many.data();
  }
  const size_t count = components.size();
  for (size_t i = 0; i < count; ++i) receivers[i] = components[i].get();
  for (size_t i = 0; i < count; ++i) {
    Component* c = receivers[i];
    // A collider hears nothing itself (the class is final, its hooks the empty ones).
    if (c == &self || asCollider(*c) || !c->isActiveAndEnabled()) continue;
    if (enter)
      c->onTriggerEnter(other);
    else
      c->onTriggerLeave(other);
  }
}

// ---------------------------------------------------------------- queries

std::vector<BoxCollider*> Physics::collidersAt(glm::vec2 p) {
  std::vector<BoxCollider*> out;
  SiblingFrames frames;  // each parent's frame worked out once
  for (auto& e : entries_) {
    BoxCollider* c = e.ref.get();
    if (c && c->isActiveAndEnabled() && c->containsWorldPoint(p, frames)) out.push_back(c);
  }
  return out;
}

bool Physics::overlapping(const BoxCollider& a, const BoxCollider& b) const {
  if (a.physicsSlot_ == BoxCollider::kNoSlot || b.physicsSlot_ == BoxCollider::kNoSlot) return false;
  return linked(a.physicsSlot_, b.physicsSlot_);
}

}  // namespace engine
