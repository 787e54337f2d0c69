// The overlap step against Box2D 2.4's broadphase, on the same boxes.
//
// Box2D's side is its b2BroadPhase (a dynamic tree of fat boxes, only the proxies that
// moved are queried) with, around it, what its contact manager does: a contact for each
// pair whose fat boxes overlap, and the contacts of moved boxes tested exactly each step,
// with the engine's own oriented-box test (cornersOverlap). It is given the stronger
// variant: only the moved boxes' contacts are visited, not every contact. Ours is the
// engine's public API: objects with box colliders, their transforms set, Physics::step,
// the enters and leaves delivered to a component on each object.
//
// Both must end every step with the same set of touching pairs: checked outside the timing
// every few steps and at the end; a difference fails the benchmark.
//
// Shapes: every box a trigger with 1 % of them moving each step, and the game's own (1 % of
// the boxes are moving triggers, the rest still non-triggers); each axis-aligned and rotated;
// 1k, 10k and 100k boxes. The time is our mean step, the counter peer_ms Box2D's, the two
// stepped one after the other in the same iteration, which of them goes first swapping
// every step; median_ms and p90_ms (and peer_ beside them) are of the same steps.
#include <benchmark/benchmark.h>

#include <box2d/b2_broad_phase.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/physics.h"

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

struct Event {
  uint32_t a, b;
  bool enter;
};

uint64_t keyOf(uint32_t a, uint32_t b) { return a < b ? uint64_t(a) << 32 | b : uint64_t(b) << 32 | a; }

void apply(std::set<uint64_t>& touching, std::vector<Event>& events) {
  for (const Event& e : events) {
    if (e.enter)
      touching.insert(keyOf(e.a, e.b));
    else
      touching.erase(keyOf(e.a, e.b));
  }
  events.clear();
}

// Our side's ears: every enter and leave, taken once per pair (from the collider with
// the lower address).
struct PairLog : Component {
  const BoxCollider* self = nullptr;
  std::vector<std::pair<const BoxCollider*, const BoxCollider*>>* heard = nullptr;
  std::vector<bool>* enters = nullptr;
  void note(const BoxCollider& other, bool enter) {
    if (self >= &other) return;
    heard->push_back({self, &other});
    enters->push_back(enter);
  }
  void onTriggerEnter(BoxCollider& other) override { note(other, true); }
  void onTriggerLeave(BoxCollider& other) override { note(other, false); }
};

Corners cornersOf(const BoxCollider& c) { return c.worldCorners(); }

b2AABB boundsOf(const Corners& k) {
  b2AABB b;
  b.lowerBound.Set(k[0].x, k[0].y);
  b.upperBound = b.lowerBound;
  for (int i = 1; i < 4; ++i) {
    b.lowerBound.Set(std::min(b.lowerBound.x, k[i].x), std::min(b.lowerBound.y, k[i].y));
    b.upperBound.Set(std::max(b.upperBound.x, k[i].x), std::max(b.upperBound.y, k[i].y));
  }
  return b;
}

// Box2D's broadphase and a contact list around it, as its contact manager keeps one.
class Box2DSide {
 public:
  void build(const std::vector<BoxCollider*>& colliders, const std::vector<bool>& trigger) {
    trigger_ = trigger;
    corners_.resize(colliders.size());
    proxy_.resize(colliders.size());
    contactsOf_.assign(colliders.size(), {});
    for (size_t i = 0; i < colliders.size(); ++i) {
      corners_[i] = cornersOf(*colliders[i]);
      proxy_[i] = broadPhase_.CreateProxy(boundsOf(corners_[i]), reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
    }
    broadPhase_.UpdatePairs(this);
    ++stamp_;
    for (uint32_t c = 0; c < contacts_.size(); ++c) evaluate(c);
  }

  void step(const std::vector<uint32_t>& movers, const std::vector<BoxCollider*>& colliders) {
    for (uint32_t m : movers) {
      const Corners k = cornersOf(*colliders[m]);
      const b2Vec2 displacement((k[0].x + k[2].x - corners_[m][0].x - corners_[m][2].x) * 0.5f,
                                (k[0].y + k[2].y - corners_[m][0].y - corners_[m][2].y) * 0.5f);
      corners_[m] = k;
      broadPhase_.MoveProxy(proxy_[m], boundsOf(k), displacement);
    }
    broadPhase_.UpdatePairs(this);
    ++stamp_;
    for (uint32_t m : movers) {
      std::vector<uint32_t>& list = contactsOf_[m];
      for (size_t i = list.size(); i-- > 0;) {
        if (i >= list.size()) continue;  // an evaluation destroyed more than one
        const uint32_t c = list[i];
        if (contacts_[c].stamp != stamp_) evaluate(c);
      }
    }
  }

  // Called by b2BroadPhase::UpdatePairs for every new pair of overlapping fat boxes.
  void AddPair(void* userA, void* userB) {
    const uint32_t a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(userA));
    const uint32_t b = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(userB));
    if (a == b || !(trigger_[a] || trigger_[b])) return;
    const uint32_t fewer = contactsOf_[a].size() <= contactsOf_[b].size() ? a : b;
    const uint32_t other = fewer == a ? b : a;
    for (uint32_t c : contactsOf_[fewer])
      if (contacts_[c].a == other || contacts_[c].b == other) return;  // known already
    uint32_t c;
    if (!free_.empty()) {
      c = free_.back();
      free_.pop_back();
      contacts_[c] = Contact{a, b, false, 0};
    } else {
      c = static_cast<uint32_t>(contacts_.size());
      contacts_.push_back(Contact{a, b, false, 0});
    }
    contactsOf_[a].push_back(c);
    contactsOf_[b].push_back(c);
  }

  std::vector<Event> events;

 private:
  struct Contact {
    uint32_t a, b;
    bool touching;
    uint64_t stamp;
  };

  void evaluate(uint32_t c) {
    Contact& k = contacts_[c];
    k.stamp = stamp_;
    if (!broadPhase_.TestOverlap(proxy_[k.a], proxy_[k.b])) {
      if (k.touching) events.push_back({k.a, k.b, false});
      drop(c);
      return;
    }
    const bool touching = cornersOverlap(corners_[k.a], corners_[k.b]);
    if (touching != k.touching) {
      k.touching = touching;
      events.push_back({k.a, k.b, touching});
    }
  }

  void drop(uint32_t c) {
    for (uint32_t box : {contacts_[c].a, contacts_[c].b}) {
      std::vector<uint32_t>& list = contactsOf_[box];
      for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == c) {
          list[i] = list.back();
          list.pop_back();
          break;
        }
    }
    free_.push_back(c);
  }

  b2BroadPhase broadPhase_;
  std::vector<int32> proxy_;
  std::vector<Corners> corners_;
  std::vector<bool> trigger_;
  std::vector<Contact> contacts_;
  std::vector<uint32_t> free_;
  std::vector<std::vector<uint32_t>> contactsOf_;
  uint64_t stamp_ = 0;
};

// `n` boxes of 0.3 to 1.2 on a square of 1.5 sqrt(n) a side (each meets one or two others);
// the first 1 % move in straight lines and bounce off the square's edges.
struct Scene {
  Engine e;
  std::vector<BoxCollider*> colliders;
  std::vector<Object*> objects;
  std::vector<uint32_t> movers;
  std::vector<glm::vec2> velocity;
  float half;
  Box2DSide box2d;
  std::unordered_map<const BoxCollider*, uint32_t> indexOf;
  std::vector<std::pair<const BoxCollider*, const BoxCollider*>> heard;
  std::vector<bool> enters;
  std::vector<Event> ourEvents;
  std::set<uint64_t> ours, theirs;

  Scene(int n, bool gameShape, bool rotated) : half(0.75f * std::sqrt(static_cast<float>(n))) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> pos(-half, half), size(0.3f, 1.2f), angle(0, 360), unit(0, 1);
    const int moving = std::max(1, n / 100);
    std::vector<bool> trigger(n);
    for (int i = 0; i < n; ++i) {
      Object& o = e.create("box");
      o.transform().setLocalPosition({pos(rng), pos(rng), 0});
      if (rotated) o.transform().setLocalEulerAngles({0, 0, angle(rng)});
      auto& c = o.add<BoxCollider>();
      c.size = {size(rng), size(rng)};
      trigger[i] = !gameShape || i < moving;
      c.isTrigger = trigger[i];
      auto& log = o.add<PairLog>();
      log.self = &c;
      log.heard = &heard;
      log.enters = &enters;
      colliders.push_back(&c);
      objects.push_back(&o);
      indexOf[&c] = static_cast<uint32_t>(i);
    }
    for (int i = 0; i < moving; ++i) {
      movers.push_back(static_cast<uint32_t>(i));
      const float a = angle(rng) * 3.14159265f / 180;
      velocity.push_back(glm::vec2(std::cos(a), std::sin(a)) * (0.02f + 0.06f * unit(rng)));
    }
    e.physics().step();
    box2d.build(colliders, trigger);
    takeEvents();
  }

  void advance() {
    for (size_t k = 0; k < movers.size(); ++k) {
      Transform& t = objects[movers[k]]->transform();
      glm::vec3 p = t.localPosition() + glm::vec3(velocity[k], 0);
      for (int axis = 0; axis < 2; ++axis)
        if (std::abs(p[axis]) > half) velocity[k][axis] = -velocity[k][axis];
      p = glm::clamp(p, glm::vec3(-half, -half, 0), glm::vec3(half, half, 0));
      t.setLocalPosition(p);
    }
  }

  double ourStep() {
    const auto t0 = Clock::now();
    e.physics().step();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }

  double theirStep() {
    const auto t0 = Clock::now();
    box2d.step(movers, colliders);
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }

  void takeEvents() {
    for (size_t i = 0; i < heard.size(); ++i)
      ourEvents.push_back({indexOf[heard[i].first], indexOf[heard[i].second], enters[i]});
    heard.clear();
    enters.clear();
    apply(ours, ourEvents);
    apply(theirs, box2d.events);
  }
};

double mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return sum / static_cast<double>(v.size());
}

// The step time that the share q of the steps stay within (0.5: the median).
double quantile(std::vector<double> v, double q) {
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

void BM_OverlapStepAgainstBox2D(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene s(n, state.range(1) != 0, state.range(2) != 0);
  if (s.ours != s.theirs || s.ours.empty()) {
    state.SkipWithError("the first step's pairs differ from Box2D's, or there are none");
    return;
  }
  std::vector<double> ownTimes, peerTimes;
  int64_t k = 0;
  for (auto _ : state) {
    s.advance();
    double ours, theirs;
    if (k % 2 == 0) {
      ours = s.ourStep();
      theirs = s.theirStep();
    } else {
      theirs = s.theirStep();
      ours = s.ourStep();
    }
    state.SetIterationTime(ours);
    ownTimes.push_back(ours);
    peerTimes.push_back(theirs);
    s.takeEvents();
    if (++k % 16 == 0 && s.ours != s.theirs) break;
  }
  if (s.ours != s.theirs) {
    state.SkipWithError("the pairs differ from Box2D's");
    return;
  }
  // The means are the cost of a step over the run; the median is the typical step and the
  // 90th percentile the heavy ones (a box filed again after it left its fat box), each for
  // both sides. tools/bench_table.py tables the medians beside the means.
  const double own = mean(ownTimes), peer = mean(peerTimes);
  state.SetLabel("peer: Box2D 2.4 b2BroadPhase");
  state.counters["peer_ms"] = peer * 1e3;
  state.counters["ratio"] = own / peer;
  state.counters["median_ms"] = quantile(ownTimes, 0.5) * 1e3;
  state.counters["peer_median_ms"] = quantile(peerTimes, 0.5) * 1e3;
  state.counters["median_ratio"] = quantile(ownTimes, 0.5) / quantile(peerTimes, 0.5);
  state.counters["p90_ms"] = quantile(ownTimes, 0.9) * 1e3;
  state.counters["peer_p90_ms"] = quantile(peerTimes, 0.9) * 1e3;
  state.counters["pairs"] = static_cast<double>(s.ours.size());
  state.counters["peer_is_goal"] = n >= 10000;  // the goal is at 10k and 100k boxes
}

void overlapCases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"boxes", "game", "rotated"});
  for (int n : {1000, 10000, 100000})
    for (int game : {0, 1})
      for (int rotated : {0, 1}) b->Args({n, game, rotated});
}
BENCHMARK(BM_OverlapStepAgainstBox2D)->Apply(overlapCases)->UseManualTime()->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
