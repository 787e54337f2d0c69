#include "platform/physics.h"

#include <algorithm>
#include "platform/compat/bit.h"
#include <cmath>

#include "platform/engine.h"

namespace engine {

namespace {

// Up to this many triggers, each one simply scans every box; past it, a grid.
constexpr size_t kScanTriggers = 8;
// A box covering more grid cells than this is tested against every box instead.
constexpr int64_t kMaxCellsPerBox = 64;

bool aabbOverlap(const auto& a, const auto& b) {
  return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

uint64_t pairKey(uint32_t a, uint32_t b) { return a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a); }

int32_t cellOf(float v, float inv) {
  const float c = std::floor(v * inv);
  // Far-away boxes share the edge cells rather than overflow.
  return static_cast<int32_t>(std::clamp(c, -1.0e9f, 1.0e9f));
}

// Multiplicative hashing; the high bits are the well-mixed ones.
uint32_t cellHash(int32_t x, int32_t y, int shift) {
  const uint64_t h = (uint64_t(uint32_t(x)) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(uint32_t(y)) * 0xC2B2AE3D27D4EB4Full);
  return static_cast<uint32_t>((h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ull >> shift);
}


}  // namespace

Physics::Physics(Engine& engine) : engine_(engine) {}
Physics::~Physics() = default;

// onCreate runs once per component, so each collider comes here once.
void Physics::add(BoxCollider& collider) { entries_.push_back({Ref<BoxCollider>(&collider), nextId_++}); }

// ---------------------------------------------------------------- the step

void Physics::step() {
  gatherProxies();
  findCandidates();

  // Narrow phase: oriented boxes.
  current_.clear();
  currentProxy_.clear();
  for (uint64_t c : candidates_) {
    const uint32_t i = static_cast<uint32_t>(c >> 32), j = static_cast<uint32_t>(c);
    const Proxy& a = proxies_[i];
    const Proxy& b = proxies_[j];
    if (a.object == b.object) continue;  // colliders of one object do not meet
    if (!cornersOverlap(a.corners, b.corners)) continue;
    current_.push_back(pairKey(a.id, b.id));
  }
  std::sort(current_.begin(), current_.end());

  // The proxy of each collider id present now, to take Refs for new pairs.
  auto proxyOf = [&](uint32_t id) -> const Proxy& {
    auto it = std::lower_bound(proxies_.begin(), proxies_.end(), id, [](const Proxy& p, uint32_t v) { return p.id < v; });
    return *it;
  };

  reports_.clear();
  std::vector<Pair> next;
  next.reserve(current_.size());
  size_t i = 0, j = 0;
  while (i < pairs_.size() || j < current_.size()) {
    if (j == current_.size() || (i < pairs_.size() && pairs_[i].key < current_[j])) {
      Pair& p = pairs_[i++];  // stopped overlapping, or lost a collider
      reports_.push_back(makeReport(p.rawA, p.rawB, p.key, false));
    } else if (i == pairs_.size() || current_[j] < pairs_[i].key) {
      const uint64_t key = current_[j++];
      BoxCollider* a = proxyOf(static_cast<uint32_t>(key >> 32)).collider;
      BoxCollider* b = proxyOf(static_cast<uint32_t>(key)).collider;
      next.push_back({key, Ref<BoxCollider>(a), Ref<BoxCollider>(b), a, b});
      reports_.push_back(makeReport(a, b, key, true));
    } else {
      next.push_back(std::move(pairs_[i++]));
      ++j;
    }
  }
  pairs_ = std::move(next);
  std::vector<Report> reports;
  reports.swap(reports_);
  deliver(reports);
}

void Physics::releaseDestroyed() {
  // Leaves may destroy more colliders. Every round removes pairs and none are added,
  // so this ends, and no pair is left holding a collider about to be freed.
  while (!pairs_.empty()) {
    std::vector<Report> reports;
    std::erase_if(pairs_, [&](const Pair& p) {
      if (p.a && p.b) return false;
      reports.push_back(makeReport(p.rawA, p.rawB, p.key, false));
      return true;
    });
    if (reports.empty()) return;
    deliver(reports);
  }
}

void Physics::gatherProxies() {
  proxies_.clear();
  boxes_.clear();
  triggers_.clear();
  Object* lastParent = nullptr;
  PlaneFrame parentFrame;
  // Only a trigger makes a pair: with none active nothing can meet, and the corners of
  // every paint dot need not be worked out.
  const bool anyTrigger = std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) {
    const BoxCollider* c = e.ref.get();
    return c && c->isTrigger && c->isActiveAndEnabled();
  });
  size_t kept = 0;
  for (size_t k = 0; k < entries_.size(); ++k) {
    BoxCollider* c = entries_[k].ref.get();
    if (!c) continue;  // destroyed: the entry goes
    if (kept != k) entries_[kept] = std::move(entries_[k]);
    const uint32_t id = entries_[kept++].id;
    if (!anyTrigger || !c->isActiveAndEnabled()) continue;
    Object& o = c->object();
    // Siblings (a grid of paint dots) share their parent's frame. This is the same
    // arithmetic as BoxCollider::worldCorners, so both agree to the last bit.
    PlaneFrame frame;
    if (Object* parent = o.parent()) {
      if (parent != lastParent) {
        parentFrame = PlaneFrame::of(parent->transform().worldMatrix());
        lastParent = parent;
      }
      frame = parentFrame.child(o.transform());
    } else {
      frame = PlaneFrame{}.child(o.transform());
    }
    Proxy p{c, id, c->isTrigger, &o, boxCorners(frame, c->center, c->size)};
    Aabb b{p.corners[0].x, p.corners[0].y, p.corners[0].x, p.corners[0].y};
    for (int q = 1; q < 4; ++q) {
      b.minX = std::min(b.minX, p.corners[q].x);
      b.maxX = std::max(b.maxX, p.corners[q].x);
      b.minY = std::min(b.minY, p.corners[q].y);
      b.maxY = std::max(b.maxY, p.corners[q].y);
    }
    if (!std::isfinite(b.minX) || !std::isfinite(b.minY) || !std::isfinite(b.maxX) || !std::isfinite(b.maxY))
      continue;  // a broken transform overlaps nothing
    if (p.trigger) triggers_.push_back(static_cast<uint32_t>(proxies_.size()));
    proxies_.push_back(p);
    boxes_.push_back(b);
  }
  entries_.resize(kept);
}

void Physics::addCandidate(uint32_t i, uint32_t j) { candidates_.push_back(i < j ? (uint64_t(i) << 32 | j) : (uint64_t(j) << 32 | i)); }

void Physics::findCandidates() {
  candidates_.clear();
  if (triggers_.empty()) return;
  if (triggers_.size() <= kScanTriggers)
    candidatesByScan();
  else
    candidatesByGrid();
}

void Physics::candidatesByScan() {
  const uint32_t n = static_cast<uint32_t>(boxes_.size());
  for (uint32_t t : triggers_) {
    const Aabb q = boxes_[t];
    for (uint32_t j = 0; j < n; ++j) {
      if (!aabbOverlap(q, boxes_[j]) || j == t) continue;
      if (proxies_[j].trigger && j < t) continue;  // that trigger's own scan has it
      addCandidate(t, j);
    }
  }
}

void Physics::candidatesByGrid() {
  const uint32_t n = static_cast<uint32_t>(boxes_.size());

  // Cell size: the power of two just above the median box extent, so that a typical
  // box covers one to four cells.
  uint32_t histogram[256] = {};
  uint32_t counted = 0;
  for (const Aabb& b : boxes_) {
    const float e = std::max(b.maxX - b.minX, b.maxY - b.minY);
    if (e > 0) {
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
  cell = std::clamp(cell, 1.0f / 1024, 1024.0f);
  const float inv = 1 / cell;

  std::vector<CellRange>& ranges = ranges_;
  ranges.resize(n);
  std::vector<uint32_t>& large = large_;
  large.clear();
  size_t items = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const Aabb& b = boxes_[i];
    CellRange r{cellOf(b.minX, inv), cellOf(b.minY, inv), cellOf(b.maxX, inv), cellOf(b.maxY, inv), false};
    const int64_t cells = (int64_t(r.x1) - r.x0 + 1) * (int64_t(r.y1) - r.y0 + 1);
    if (cells > kMaxCellsPerBox) {
      r.large = true;
      large.push_back(i);
    } else {
      items += static_cast<size_t>(cells);
    }
    ranges[i] = r;
  }

  // Hashed cells in flat arrays (a counting sort by bucket).
  size_t table = 16;
  int bits = 4;
  while (table < 2 * items) {
    table <<= 1;
    ++bits;
  }
  const int shift = 64 - bits;
  cellStart_.assign(table + 1, 0);
  for (uint32_t i = 0; i < n; ++i) {
    const CellRange& r = ranges[i];
    if (r.large) continue;
    for (int32_t y = r.y0; y <= r.y1; ++y)
      for (int32_t x = r.x0; x <= r.x1; ++x) ++cellStart_[cellHash(x, y, shift) + 1];
  }
  for (size_t k = 1; k <= table; ++k) cellStart_[k] += cellStart_[k - 1];
  // Each cell entry carries a copy of its box, so a query reads one array in order.
  cellItems_.resize(items);
  cursor_.assign(cellStart_.begin(), cellStart_.end() - 1);
  for (uint32_t i = 0; i < n; ++i) {
    const CellRange& r = ranges[i];
    if (r.large) continue;
    const GridItem item{boxes_[i], i, proxies_[i].trigger};
    for (int32_t y = r.y0; y <= r.y1; ++y)
      for (int32_t x = r.x0; x <= r.x1; ++x) cellItems_[cursor_[cellHash(x, y, shift)]++] = item;
  }

  // Small triggers look in their cells. A pair is taken only in the cell holding the
  // corner where both boxes begin, so boxes sharing several cells meet once.
  for (uint32_t t : triggers_) {
    const CellRange& r = ranges[t];
    if (r.large) continue;
    const Aabb& q = boxes_[t];
    for (int32_t y = r.y0; y <= r.y1; ++y)
      for (int32_t x = r.x0; x <= r.x1; ++x) {
        const uint32_t h = cellHash(x, y, shift);
        for (uint32_t k = cellStart_[h]; k < cellStart_[h + 1]; ++k) {
          const GridItem& item = cellItems_[k];
          const uint32_t j = item.index;
          if (j == t || (item.trigger && j < t)) continue;
          const Aabb& b = item.box;
          if (!aabbOverlap(q, b)) continue;
          if (cellOf(std::max(q.minX, b.minX), inv) != x || cellOf(std::max(q.minY, b.minY), inv) != y) continue;
          addCandidate(t, j);
        }
      }
  }
  // Large boxes meet everything by a plain scan.
  for (uint32_t l : large) {
    const Aabb& q = boxes_[l];
    const bool trig = proxies_[l].trigger;
    for (uint32_t j = 0; j < n; ++j) {
      if (j == l || !(trig || proxies_[j].trigger)) continue;
      if (ranges[j].large && j < l) continue;
      if (aabbOverlap(q, boxes_[j])) addCandidate(l, j);
    }
  }
  // Distinct cells can share a hash bucket: the same pair may come up twice.
  std::sort(candidates_.begin(), candidates_.end());
  candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
}

// ---------------------------------------------------------------- reports

Physics::Report Physics::makeReport(BoxCollider* a, BoxCollider* b, uint64_t key, bool enter) {
  World& w = engine_.world();
  uint64_t oa = w.hierarchyOrder(a->object());
  uint64_t ob = w.hierarchyOrder(b->object());
  // The key holds the smaller id first, which is the collider registered first.
  if (ob < oa) {
    std::swap(a, b);
    std::swap(oa, ob);
  }
  return Report{a, b, oa, ob, key, enter};
}

void Physics::deliver(std::vector<Report>& reports) {
  std::stable_sort(reports.begin(), reports.end(), [](const Report& x, const Report& y) {
    if (x.enter != y.enter) return !x.enter;  // leaves first
    if (x.order != y.order) return x.order < y.order;
    if (x.order2 != y.order2) return x.order2 < y.order2;
    return x.key < y.key;
  });
  for (const Report& r : reports) {
    if (r.enter) {
      // A callback may have disabled or destroyed one of the pair: then the pair never
      // began, and its enter and leave both go unreported.
      if (!r.first->isActiveAndEnabled() || !r.second->isActiveAndEnabled()) {
        auto it = std::lower_bound(pairs_.begin(), pairs_.end(), r.key, [](const Pair& p, uint64_t k) { return p.key < k; });
        if (it != pairs_.end() && it->key == r.key) pairs_.erase(it);
        continue;
      }
    }
    tell(*r.first, *r.second, r.enter);
    tell(*r.second, *r.first, r.enter);
  }
}

void Physics::tell(BoxCollider& self, BoxCollider& other, bool enter) {
  Object& o = self.object();
  if (o.destroyed() || !o.activeInHierarchy()) return;
  // A snapshot: callbacks may add or destroy components (their memory lasts the frame).
  std::vector<Component*> receivers;
  receivers.reserve(o.components().size());
  for (auto& c : o.components()) receivers.push_back(c.get());
  for (Component* c : receivers) {
    if (!c->isActiveAndEnabled()) continue;
    if (enter)
      c->onTriggerEnter(other);
    else
      c->onTriggerLeave(other);
  }
}

// ---------------------------------------------------------------- queries

std::vector<BoxCollider*> Physics::collidersAt(glm::vec2 p) {
  std::vector<BoxCollider*> out;
  for (auto& e : entries_) {
    BoxCollider* c = e.ref.get();
    if (c && c->isActiveAndEnabled() && c->containsWorldPoint(p)) out.push_back(c);
  }
  return out;
}

bool Physics::overlapping(const BoxCollider& a, const BoxCollider& b) const {
  for (auto& p : pairs_)
    if ((p.a.get() == &a && p.b.get() == &b) || (p.a.get() == &b && p.b.get() == &a)) return true;
  return false;
}

}  // namespace engine
