// Overlap reports between box colliders: enter and leave, oriented boxes, the broadphase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "support/frame.h"

using namespace engine;

namespace {

using testing_support::kFrame;

// Notes every overlap report its object receives.
struct OverlapProbe : Component {
  std::vector<std::string>* out = nullptr;
  std::function<void(BoxCollider&)> onEnter;
  void onTriggerEnter(BoxCollider& other) override {
    if (out) out->push_back(object().name() + "+" + other.object().name());
    if (onEnter) onEnter(other);
  }
  void onTriggerLeave(BoxCollider& other) override {
    if (out) out->push_back(object().name() + "-" + other.object().name());
  }
};

struct World2D {
  Engine e;
  std::vector<std::string> log;

  BoxCollider& box(const std::string& name, glm::vec2 at, glm::vec2 size = {1, 1}, bool trigger = false,
                   Object* parent = nullptr, bool probe = true) {
    Object& o = e.create(name, parent);
    o.transform().setLocalPosition({at, 0});
    auto& c = o.add<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    if (probe) o.add<OverlapProbe>().out = &log;
    return c;
  }
  std::vector<std::string> take() { return std::exchange(log, {}); }
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) e.step(kFrame);
  }
};

using Lines = std::vector<std::string>;

// Counts each object's enters and leaves as pairs of names; a leave without its enter is
// written down as one.
struct PairCounter : Component {
  std::multiset<std::pair<std::string, std::string>>* seen;
  void onTriggerEnter(BoxCollider& o) override { seen->insert({object().name(), o.object().name()}); }
  void onTriggerLeave(BoxCollider& o) override {
    auto it = seen->find({object().name(), o.object().name()});
    if (it == seen->end())
      seen->insert({"leave without enter", object().name()});
    else
      seen->erase(it);
  }
};

}  // namespace

TEST(Overlaps, EnterOncePerOverlapAndAgainAfterALeave) {
  World2D w;
  auto& pad = w.box("pad", {5, 0}, {1, 1}, true);
  w.box("spot", {0, 0});
  w.frames(3);
  EXPECT_TRUE(w.take().empty());

  pad.transform().setPosition({0.5f, 0, 0});
  w.frames();
  EXPECT_EQ(w.take(), (Lines{"pad+spot", "spot+pad"}));  // both sides, with the other collider
  w.frames(10);  // staying inside reports nothing more
  pad.transform().setPosition({0.3f, 0.2f, 0});
  w.frames(5);
  EXPECT_TRUE(w.take().empty());

  pad.transform().setPosition({5, 0, 0});
  w.frames();
  EXPECT_EQ(w.take(), (Lines{"pad-spot", "spot-pad"}));
  w.frames(3);
  EXPECT_TRUE(w.take().empty());
  pad.transform().setPosition({-0.5f, 0, 0});
  w.frames();
  EXPECT_EQ(w.take(), (Lines{"pad+spot", "spot+pad"}));
}

TEST(Overlaps, OnlyPairsWithATriggerAndNotTwoCollidersOfOneObject) {
  World2D w;
  w.box("a", {0, 0});
  w.box("b", {0.5f, 0});
  Object& both = w.e.create("both");
  both.add<BoxCollider>().isTrigger = true;
  both.add<BoxCollider>();
  both.add<OverlapProbe>().out = &w.log;
  both.transform().setPosition({10, 0, 0});
  w.frames(2);
  EXPECT_TRUE(w.take().empty());
  EXPECT_EQ(w.e.physics().overlappingPairs(), 0u);
}

TEST(Overlaps, TouchingEdgesDoNotOverlap) {
  World2D w;
  w.box("left", {0, 0}, {1, 1}, true);
  auto& right = w.box("right", {1, 0});
  w.frames();
  EXPECT_TRUE(w.take().empty());
  right.transform().setPosition({0.999f, 0, 0});
  w.frames();
  EXPECT_EQ(w.take().size(), 2u);
}

// Every way a collider can stop taking part ends its pairs with a leave, and coming back
// inside starts them again with an enter.
TEST(Overlaps, DisablingOrDeactivatingReportsLeaveAndComingBackReportsEnter) {
  struct Case {
    const char* what;
    bool trigger;  // whether the one switched off is the trigger (the only one) or the spot
    std::function<void(BoxCollider&, Object& holder)> off;
    std::function<void(BoxCollider&, Object& holder)> on;
  };
  const std::vector<Case> cases{
      {"collider disabled", false, [](BoxCollider& c, Object&) { c.setEnabled(false); },
       [](BoxCollider& c, Object&) { c.setEnabled(true); }},
      {"object deactivated", false, [](BoxCollider& c, Object&) { c.object().setActive(false); },
       [](BoxCollider& c, Object&) { c.object().setActive(true); }},
      {"parent deactivated", false, [](BoxCollider&, Object& h) { h.setActive(false); },
       [](BoxCollider&, Object& h) { h.setActive(true); }},
      {"the only trigger disabled", true, [](BoxCollider& c, Object&) { c.setEnabled(false); },
       [](BoxCollider& c, Object&) { c.setEnabled(true); }},
      {"the only trigger's object deactivated", true, [](BoxCollider& c, Object&) { c.object().setActive(false); },
       [](BoxCollider& c, Object&) { c.object().setActive(true); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World2D w;
    auto& tool = w.box("tool", {0, 0}, {1, 1}, true);
    Object& holder = w.e.create("holder");
    auto& spot = w.box("spot", {0.2f, 0}, {1, 1}, false, &holder);
    BoxCollider& switched = k.trigger ? tool : spot;
    w.frames();
    EXPECT_EQ(w.take(), (Lines{"tool+spot", "spot+tool"}));
    k.off(switched, holder);
    w.frames();
    // An inactive object's components hear nothing; a disabled collider's object does.
    Lines expected;
    if (tool.object().activeInHierarchy()) expected.push_back("tool-spot");
    if (spot.object().activeInHierarchy()) expected.push_back("spot-tool");
    EXPECT_EQ(w.take(), expected);
    w.frames(3);
    EXPECT_TRUE(w.take().empty());
    k.on(switched, holder);
    w.frames();
    EXPECT_EQ(w.take(), (Lines{"tool+spot", "spot+tool"}));
  }
}

TEST(Overlaps, EnablingAColliderInsideReportsEnter) {
  // A paint area switched on over its dots: every dot inside enters in that frame.
  World2D w;
  auto& area = w.box("area", {0, 0}, {0.5f, 0.5f}, true);
  area.setEnabled(false);
  for (int i = 0; i < 10; ++i) w.box("dot" + std::to_string(i), {0.1f * i, 0}, {0.07f, 0.07f}, false, nullptr, false);
  w.frames();
  EXPECT_TRUE(w.take().empty());
  area.setEnabled(true);
  w.frames();
  // The area reaches x = 0.25: dot 2 (from 0.165) is in, dot 3 (from 0.265) is not.
  EXPECT_EQ(w.take(), (Lines{"area+dot0", "area+dot1", "area+dot2"}));
  area.setEnabled(false);
  w.frames();
  EXPECT_EQ(w.take(), (Lines{"area-dot0", "area-dot1", "area-dot2"}));
}

TEST(Overlaps, DestroyingReportsLeaveToTheOtherSide) {
  struct Case {
    const char* what;
    bool wholeObject;
    bool later;  // destroyed by a delayed call, after the overlap step of that frame
  };
  for (const Case& k : {Case{"collider component", false, false}, Case{"object", true, false},
                        Case{"object, from a delayed call", true, true}}) {
    SCOPED_TRACE(k.what);
    World2D w;
    w.box("tool", {0, 0}, {1, 1}, true);
    auto& spot = w.box("spot", {0.2f, 0});
    w.frames();
    w.take();
    auto kill = [&w, &spot, whole = k.wholeObject] {
      if (whole)
        w.e.destroy(spot.object());
      else
        w.e.destroy(spot);
    };
    if (k.later)
      w.e.find("tool")->get<OverlapProbe>()->after(0, kill);
    else
      kill();
    w.frames();
    Lines expected{"tool-spot"};
    if (!k.wholeObject) expected.push_back("spot-tool");  // the object lives on
    EXPECT_EQ(w.take(), expected);
    w.frames(3);
    EXPECT_TRUE(w.take().empty());
    EXPECT_EQ(w.e.physics().overlappingPairs(), 0u);
  }
}

TEST(Overlaps, ALeaveThatDestroysAnotherColliderReportsThatLeaveToo) {
  // Destroyed late in the frame (a delayed call), each leave destroys the next spot.
  struct Chain : Component {
    std::vector<std::string>* out;
    Ref<Object> next;
    void onTriggerLeave(BoxCollider& other) override {
      out->push_back(object().name() + "-" + other.object().name());
      if (Object* n = next.get()) engine().destroy(*n);
    }
  };
  World2D w;
  auto& pad = w.box("pad", {0, 0}, {2, 2}, true, nullptr, false);
  auto& chain = pad.object().add<Chain>();
  chain.out = &w.log;
  Object& a = w.box("a", {0, 0}, {1, 1}, false, nullptr, false).object();
  Object& b = w.box("b", {0.2f, 0}, {1, 1}, false, nullptr, false).object();
  w.box("c", {0.4f, 0}, {1, 1}, false, nullptr, false);
  w.frames();
  chain.next = Ref<Object>(&b);
  chain.after(0, [&] { w.e.destroy(a); });
  w.frames();
  // a's leave destroys b, whose leave destroys b again (already gone); c stays.
  EXPECT_EQ(w.take(), (Lines{"pad-a", "pad-b"}));
  EXPECT_EQ(w.e.physics().overlappingPairs(), 1u);
}

TEST(Overlaps, CallbacksThatDestroyOrDisableCollidersAreSafe) {
  World2D w;
  auto& cotton = w.box("cotton", {0, 0}, {2, 2}, true);
  BoxCollider* b = &w.box("b", {0.1f, 0});
  BoxCollider* c = &w.box("c", {0.2f, 0});
  BoxCollider* d = &w.box("d", {0.3f, 0});
  Ref<Object> bRef(&b->object()), cRef(&c->object());
  // On its first enter the cotton destroys "c" (reported later in the same frame) and
  // disables "d"; later enters find them gone.
  cotton.object().get<OverlapProbe>()->onEnter = [&](BoxCollider& other) {
    if (other.object().name() != "b") return;
    w.e.destroy(*cRef);
    d->setEnabled(false);
    w.e.destroy(other.object());  // and the one it is being told about
  };
  w.frames();
  // b's pair began and ended with its destruction in the same frame; c and d never began.
  EXPECT_EQ(w.take(), (Lines{"cotton+b", "cotton-b"}));
  EXPECT_FALSE(bRef);
  EXPECT_FALSE(cRef);
  w.frames();
  EXPECT_EQ(w.take(), (Lines{}));
  d->setEnabled(true);
  w.frames();
  EXPECT_EQ(w.take(), (Lines{"cotton+d", "d+cotton"}));
}

TEST(Overlaps, ReportsFollowHierarchyOrderLeavesFirst) {
  World2D w;
  Object& group = w.e.create("group");
  auto& brush = w.box("brush", {0, 0}, {0.5f, 0.5f}, true);
  w.box("third", {0, 0});
  w.box("first", {0, 0});
  w.box("second", {0, 0});
  w.box("later", {3, 0}, {1, 1}, false, nullptr, false);
  // Hierarchy order: group (first, second), brush, third, later; creation order differs.
  w.e.find("first")->setParent(&group);
  w.e.find("second")->setParent(&group);
  w.frames();
  EXPECT_EQ(w.take(), (Lines{"first+brush", "brush+first", "second+brush", "brush+second", "brush+third",
                             "third+brush"}));
  brush.transform().setPosition({2.6f, 0, 0});  // leaves all three, enters "later"
  w.frames();
  EXPECT_EQ(w.take(), (Lines{"first-brush", "brush-first", "second-brush", "brush-second", "brush-third",
                             "third-brush", "brush+later"}));
}

// A rotated, non-uniformly scaled parent: the box is where it looks like it is.
TEST(Overlaps, OrientedBoxesFromTheWorldTransform) {
  struct Case {
    const char* what;
    glm::vec2 probeAt;
    bool overlaps;
  };
  // The parent stretches x by 2 and its child turns 45 degrees: a rhombus with corners at
  // (+-1.414, 0) and (0, +-0.707), whose world bounding box is 2.83 x 1.41.
  const std::vector<Case> cases{
      {"inside along the long axis", {1.0f, 0.0f}, true},
      {"inside near the centre", {0.0f, 0.5f}, true},
      {"inside the bounds, outside the rhombus", {1.0f, 0.5f}, false},
      {"beyond the tip", {1.5f, 0.0f}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World2D w;
    Object& parent = w.e.create("parent");
    parent.transform().setLocalScale({2, 1, 1});
    auto& nail = w.box("nail", {0, 0}, {1, 1}, false, &parent);
    nail.object().transform().setLocalEulerAngles({0, 0, 45});
    w.box("probe", k.probeAt, {0.02f, 0.02f}, true);
    w.frames();
    EXPECT_EQ(!w.take().empty(), k.overlaps);
    EXPECT_EQ(nail.containsWorldPoint(k.probeAt), k.overlaps);
  }
}

TEST(Overlaps, RotatedParentCarriesItsChildren) {
  World2D w;
  Object& hand = w.e.create("hand");
  hand.transform().setLocalPosition({3, 0, 0});
  hand.transform().setLocalEulerAngles({0, 0, 90});
  hand.transform().setLocalScale({4, 0.5f, 1});
  // Local x (scaled 4) now runs along world y: the box is 0.5 wide and 4 tall around (3, 0).
  w.box("finger", {0, 0}, {1, 1}, false, &hand);
  auto& probe = w.box("probe", {3, 1.8f}, {0.1f, 0.1f}, true);
  w.frames();
  EXPECT_EQ(w.take().size(), 2u);
  probe.transform().setPosition({3.4f, 0, 0});
  w.frames();
  EXPECT_EQ(w.take().size(), 2u);  // left: 0.25 is the half width
}

// The broadphase must find exactly the pairs an all-pairs test finds, whether it scans
// (few triggers) or uses its grid (many triggers, big and small boxes, far-off boxes).
TEST(Overlaps, BroadphaseAgreesWithAllPairs) {
  struct Case {
    const char* what;
    int boxes;
    double triggerShare;
    int bigOnes;
  };
  for (const Case& k : {Case{"few triggers", 800, 0.008, 0}, Case{"many triggers", 400, 0.3, 0},
                        Case{"all triggers with big boxes", 300, 1.0, 6}, Case{"grid with big non-triggers", 500, 0.2, 4}}) {
    SCOPED_TRACE(k.what);
    World2D w;
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> pos(-4, 4), size(0.03f, 0.3f), angle(0, 360), unit(0, 1);
    std::vector<BoxCollider*> all;
    Object& tilted = w.e.create("tilted");
    tilted.transform().setLocalEulerAngles({0, 0, 30});
    tilted.transform().setLocalScale({1.5f, 0.7f, 1});
    for (int i = 0; i < k.boxes; ++i) {
      const bool big = i < k.bigOnes;
      auto& c = w.box("b" + std::to_string(i), {pos(rng), pos(rng)}, big ? glm::vec2(3, 2.5f) : glm::vec2(size(rng), size(rng)),
                      unit(rng) < k.triggerShare || (big && i % 2 == 0), i % 3 == 0 ? &tilted : nullptr, false);
      c.object().transform().setLocalEulerAngles({0, 0, angle(rng)});
      all.push_back(&c);
    }
    w.box("faraway", {1e7f, -1e7f}, {1, 1}, true, nullptr, false);
    // Every collider object counts its enters and leaves.
    std::multiset<std::pair<std::string, std::string>> seen;
    for (auto* c : all) c->object().add<PairCounter>().seen = &seen;
    for (int round = 0; round < 3; ++round) {
      w.frames();
      std::multiset<std::pair<std::string, std::string>> expected;
      for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
          if (!all[i]->isTrigger && !all[j]->isTrigger) continue;
          if (cornersOverlap(all[i]->worldCorners(), all[j]->worldCorners())) {
            expected.insert({all[i]->object().name(), all[j]->object().name()});
            expected.insert({all[j]->object().name(), all[i]->object().name()});
          }
        }
      EXPECT_EQ(seen, expected) << "round " << round;
      EXPECT_GT(expected.size(), 0u);
      // Move a third of them for the next round.
      for (size_t i = round; i < all.size(); i += 3) all[i]->object().transform().setPosition({pos(rng), pos(rng), 0});
    }
  }
}

// Boxes and pairs are kept between steps: every way of changing a still collider must
// still be seen at the next step.
TEST(Overlaps, EveryChangeToAStillColliderIsSeen) {
  struct Case {
    const char* what;
    std::function<void(BoxCollider& spot, Object& holder)> change;
  };
  const std::vector<Case> cases{
      {"size assigned", [](BoxCollider& s, Object&) { s.size = {4, 1}; }},
      {"center assigned", [](BoxCollider& s, Object&) { s.center = {-1, 0}; }},
      {"size written through its field, as scene files and scripts do",
       [](BoxCollider& s, Object&) { *static_cast<glm::vec2*>(Reflection::of(s).field("size")->field) = {4, 1}; }},
      {"the parent mirrored", [](BoxCollider&, Object& h) { h.transform().setLocalScale({-1, 1, 1}); }},
      {"the parent moved", [](BoxCollider&, Object& h) { h.transform().setLocalPosition({0.2f, 0, 0}); }},
      {"the parent turned", [](BoxCollider&, Object& h) { h.transform().setLocalEulerAngles({0, 0, 180}); }},
      {"moved under another parent", [](BoxCollider& s, Object& h) {
         Object& near = h.engine().create("near");
         near.transform().setLocalPosition({-0.2f, 0, 0});
         s.object().setParent(&near, false);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World2D w;
    w.box("pad", {0, 0}, {1, 1}, true);
    Object& holder = w.e.create("holder");
    holder.transform().setLocalPosition({0.9f, 0, 0});
    auto& spot = w.box("spot", {0.4f, 0}, {0.5f, 0.5f}, false, &holder);
    w.frames(2);
    EXPECT_TRUE(w.take().empty());
    k.change(spot, holder);
    w.frames();
    EXPECT_EQ(w.take(), (Lines{"pad+spot", "spot+pad"}));
  }
  // Two still non-triggers meet once one of them becomes a trigger, and part when it stops.
  World2D w;
  auto& a = w.box("a", {0, 0});
  w.box("b", {0.5f, 0});
  w.frames(2);
  EXPECT_TRUE(w.take().empty());
  a.isTrigger = true;
  w.frames();
  EXPECT_EQ(w.take(), (Lines{"a+b", "b+a"}));
  a.isTrigger = false;
  w.frames();
  EXPECT_EQ(w.take(), (Lines{"a-b", "b-a"}));
}

// Many steps of mixed changes (moves, resizes, switching off and on, deactivating,
// destroying, adding, triggers coming and going), each step against an all-pairs test of
// what is live at that moment.
static void keptPairsThroughManyChanges(unsigned seed) {
  World2D w;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> pos(-3, 3), size(0.1f, 0.8f), unit(0, 1);
  std::vector<Object*> groups;
  for (int g = 0; g < 4; ++g) groups.push_back(&w.e.create("group" + std::to_string(g)));
  std::set<std::pair<std::string, std::string>> seen;
  // What each object has heard: an object switched off or destroyed hears nothing of its
  // own pairs' end, so what it heard is forgotten before each step.
  struct Counter : Component {
    std::set<std::pair<std::string, std::string>>* seen;
    std::vector<std::string>* errors;
    void onTriggerEnter(BoxCollider& o) override { seen->insert({object().name(), o.object().name()}); }
    void onTriggerLeave(BoxCollider& o) override {
      if (!seen->erase({object().name(), o.object().name()})) errors->push_back("leave without enter " + object().name());
    }
  };
  std::map<std::string, Ref<Object>> byName;
  auto forgetTheSilent = [&] {
    std::erase_if(seen, [&](const auto& p) {
      Object* o = byName[p.first].get();
      return !o || !o->activeInHierarchy();
    });
  };
  std::vector<std::string> errors;
  int made = 0;
  auto make = [&] {
    Object* parent = unit(rng) < 0.5f ? groups[rng() % groups.size()] : nullptr;
    const float x = pos(rng), y = pos(rng), width = size(rng), height = size(rng);
    const bool trigger = unit(rng) < 0.3f;
    auto& c = w.box("b" + std::to_string(made++), {x, y}, {width, height}, trigger, parent, false);
    auto& counter = c.object().add<Counter>();
    counter.seen = &seen;
    counter.errors = &errors;
    byName[c.object().name()] = Ref<Object>(&c.object());
  };
  for (int i = 0; i < 150; ++i) make();
  for (int step = 0; step < 120; ++step) {
    std::vector<BoxCollider*> all = w.e.world().componentsOf<BoxCollider>();
    // A handful of changes, each to a random collider or group.
    for (int n = 0; n < 6; ++n) {
      BoxCollider& c = *all[rng() % all.size()];
      Object& o = c.object();
      switch (rng() % 10) {
        case 0: o.transform().setLocalPosition({pos(rng), pos(rng), 0}); break;
        case 1: c.size = {size(rng), size(rng)}; break;
        case 2: c.isTrigger = !c.isTrigger; break;
        case 3: c.setEnabled(!c.enabled()); break;
        case 4: o.setActive(!o.activeSelf()); break;
        case 5: w.e.destroy(o); break;
        case 6: make(); break;
        case 7: groups[rng() % groups.size()]->transform().setLocalPosition({pos(rng) / 4, pos(rng) / 4, 0}); break;
        case 8: groups[rng() % groups.size()]->setActive(unit(rng) < 0.7f); break;
        case 9: o.transform().setLocalEulerAngles({0, 0, unit(rng) * 360}); break;
      }
    }
    // Now and then every trigger goes, and comes back at the next step.
    std::vector<BoxCollider*> silenced;
    if (step % 25 == 10)
      for (BoxCollider* c : w.e.world().componentsOf<BoxCollider>())
        if (c->isTrigger && c->enabled()) {
          c->setEnabled(false);
          silenced.push_back(c);
        }
    forgetTheSilent();
    w.frames();
    if (!silenced.empty()) {
      EXPECT_EQ(w.e.physics().overlappingPairs(), 0u) << "step " << step << ": pairs left with no trigger on";
      // Moves while nothing can pair, seen when the triggers are back.
      const std::vector<BoxCollider*> now = w.e.world().componentsOf<BoxCollider>();
      for (int n = 0; n < 20; ++n) now[rng() % now.size()]->object().transform().setLocalPosition({pos(rng), pos(rng), 0});
      for (BoxCollider* c : silenced) c->setEnabled(true);
      w.frames();
    }
    all = w.e.world().componentsOf<BoxCollider>();
    std::set<std::pair<std::string, std::string>> expected;
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t j = i + 1; j < all.size(); ++j) {
        BoxCollider& a = *all[i];
        BoxCollider& b = *all[j];
        if (!a.isActiveAndEnabled() || !b.isActiveAndEnabled() || (!a.isTrigger && !b.isTrigger)) continue;
        if (!cornersOverlap(a.worldCorners(), b.worldCorners())) continue;
        expected.insert({a.object().name(), b.object().name()});
        expected.insert({b.object().name(), a.object().name()});
      }
    ASSERT_EQ(seen, expected) << "step " << step;
    ASSERT_EQ(w.e.physics().overlappingPairs(), expected.size() / 2) << "step " << step;
    ASSERT_TRUE(errors.empty()) << errors.front();
  }
}

TEST(Overlaps, KeptPairsMatchAllPairsThroughManyChanges) {
  for (unsigned seed : {7u, 11u, 23u, 42u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    keptPairsThroughManyChanges(seed);
    if (HasFatalFailure()) return;
  }
}

// Boxes gliding in small steps, as a dragged brush or a sliding sticker does: most steps
// stay inside the fat box made ahead of a moving box, or refile it within the same cells.
// Speeds change, boxes stop, turn back, jitter in place and are resized on the way; a
// moving group carries some. Each step against an all-pairs test.
static void glidingBoxesMatchAllPairs(unsigned seed) {
  World2D w;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> pos(-3, 3), size(0.1f, 0.7f), unit(0, 1), turn(0, 6.2831853f);
  Object& group = w.e.create("group");
  group.transform().setLocalEulerAngles({0, 0, 20});
  std::multiset<std::pair<std::string, std::string>> seen;
  struct Glider {
    BoxCollider* c;
    glm::vec2 velocity;
  };
  std::vector<Glider> all;
  for (int i = 0; i < 200; ++i) {
    auto& c = w.box("g" + std::to_string(i), {pos(rng), pos(rng)}, {size(rng), size(rng)}, unit(rng) < 0.35f,
                    i % 10 == 0 ? &group : nullptr, false);
    if (i % 3 == 0) c.object().transform().setLocalEulerAngles({0, 0, unit(rng) * 360});
    c.object().add<PairCounter>().seen = &seen;
    // Fewer than half of them change in a step: more would have every box worked out anew.
    const bool moves = i % 4 == 1;
    const float a = turn(rng);
    all.push_back({&c, moves ? glm::vec2(std::cos(a), std::sin(a)) * (0.002f + 0.04f * unit(rng)) : glm::vec2(0)});
  }
  for (int step = 0; step < 200; ++step) {
    for (Glider& g : all) {
      switch (rng() % 24) {
        case 0: g.velocity = -g.velocity; break;                                            // turns back
        case 1: case 2: g.velocity = {0, 0}; break;                                         // stops
        case 3: case 4: g.velocity = glm::vec2(unit(rng) - 0.5f, unit(rng) - 0.5f) * 0.08f; break;  // sets off
        case 5: g.velocity *= 4.0f; break;                                                  // speeds up
        case 6: g.c->size = {size(rng), size(rng)}; break;
        default: break;
      }
      Transform& t = g.c->object().transform();
      if (g.velocity != glm::vec2(0)) {
        glm::vec3 p = t.localPosition() + glm::vec3(g.velocity, 0);
        for (int axis = 0; axis < 2; ++axis)
          if (std::abs(p[axis]) > 3) g.velocity[axis] = -g.velocity[axis];
        t.setLocalPosition(p);
      } else if (rng() % 16 == 0) {
        // Jitter in place, far less than a step.
        t.setLocalPosition(t.localPosition() + glm::vec3((unit(rng) - 0.5f) * 1e-3f, 0, 0));
      }
    }
    group.transform().setLocalPosition({0.3f * std::sin(step * 0.05f), 0, 0});
    w.frames();
    std::multiset<std::pair<std::string, std::string>> expected;
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t j = i + 1; j < all.size(); ++j) {
        const BoxCollider& a = *all[i].c;
        const BoxCollider& b = *all[j].c;
        if (!a.isTrigger && !b.isTrigger) continue;
        if (!cornersOverlap(a.worldCorners(), b.worldCorners())) continue;
        expected.insert({a.object().name(), b.object().name()});
        expected.insert({b.object().name(), a.object().name()});
      }
    ASSERT_EQ(seen, expected) << "step " << step;
    ASSERT_EQ(w.e.physics().overlappingPairs(), expected.size() / 2) << "step " << step;
    ASSERT_GT(expected.size(), 0u);
  }
}

TEST(Overlaps, GlidingBoxesMatchAllPairs) {
  for (unsigned seed : {3u, 19u, 77u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    glidingBoxesMatchAllPairs(seed);
    if (HasFatalFailure()) return;
  }
}

// Every enabled component of both objects hears a report, from a snapshot taken before
// the first is told: one switched off by an earlier one is skipped, one added is not told.
TEST(Overlaps, EveryComponentOfAnObjectIsTold) {
  for (int listeners : {3, 12}) {
    SCOPED_TRACE(std::to_string(listeners) + " listeners");
    World2D w;
    w.box("pad", {0, 0}, {1, 1}, true);
    auto& spot = w.box("spot", {5, 0}, {1, 1}, false, nullptr, false);
    std::vector<OverlapProbe*> probes;
    for (int i = 0; i < listeners; ++i) {
      probes.push_back(&spot.object().add<OverlapProbe>());
      probes.back()->out = &w.log;
    }
    probes[0]->onEnter = [&](BoxCollider&) {
      probes[1]->setEnabled(false);
      spot.object().add<OverlapProbe>().out = &w.log;
    };
    w.frames();
    spot.transform().setPosition({0.5f, 0, 0});
    w.frames();
    Lines expected{"pad+spot"};
    for (int i = 0; i < listeners - 1; ++i) expected.push_back("spot+pad");
    EXPECT_EQ(w.take(), expected);
    spot.transform().setPosition({5, 0, 0});
    w.frames();
    expected = {"pad-spot"};
    for (int i = 0; i < listeners; ++i) expected.push_back("spot-pad");  // the one added, not the one off
    EXPECT_EQ(w.take(), expected);
  }
}

TEST(CornersOverlap, SeparatingAxesAndDegenerateBoxes) {
  auto box = [](glm::vec2 c, glm::vec2 s, float deg) {
    glm::mat4 m = glm::translate(glm::mat4(1), glm::vec3(c, 0)) * glm::rotate(glm::mat4(1), glm::radians(deg), {0, 0, 1});
    return boxCorners(m, {0, 0}, s);
  };
  struct Case {
    const char* what;
    Corners a, b;
    bool overlap;
  };
  const std::vector<Case> cases{
      {"same box", box({0, 0}, {1, 1}, 0), box({0, 0}, {1, 1}, 0), true},
      {"diamonds corner to corner, bounds overlap", box({0, 0}, {1, 1}, 45), box({1.3f, 1.3f}, {1, 1}, 45), false},
      {"diamond tip into a square", box({0, 0}, {1, 1}, 45), box({1.1f, 0}, {1, 1}, 0), true},
      {"a segment crossing a box", box({0, 0}, {2, 0}, 0), box({0, 0}, {0.5f, 0.5f}, 0), true},
      {"a segment beside a box", box({0, 1}, {2, 0}, 0), box({0, 0}, {0.5f, 0.5f}, 0), false},
      {"two points", box({0, 0}, {0, 0}, 0), box({0, 0}, {0, 0}, 0), false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(cornersOverlap(k.a, k.b), k.overlap) << k.what;
    EXPECT_EQ(cornersOverlap(k.b, k.a), k.overlap) << k.what << " (swapped)";
  }
}

// The step's exact test keeps each box's projections on its own axes: it must answer as
// the plain test does on every kind of pair, touching, degenerate and broken ones included.
TEST(CornersOverlap, KeptProjectionsAnswerAsThePlainTest) {
  std::mt19937 rng(5);
  // Coordinates on a coarse lattice, so that edges often meet exactly.
  std::uniform_int_distribution<int> lattice(-8, 8);
  std::uniform_real_distribution<float> angle(0, 360);
  auto random = [&](int kind) {
    const glm::vec2 center(lattice(rng) * 0.25f, lattice(rng) * 0.25f);
    glm::vec2 size(std::abs(lattice(rng)) * 0.25f, std::abs(lattice(rng)) * 0.25f);
    if (kind == 1) size.x = 0;                       // a segment
    if (kind == 2) size = {0, 0};                    // a point
    if (kind == 3) size.y = -size.y;                 // mirrored: clockwise corners
    const float turn = kind == 4 ? angle(rng) : (kind == 5 ? 90.0f * (rng() % 4) : 0.0f);
    glm::mat4 m = glm::translate(glm::mat4(1), glm::vec3(center, 0)) * glm::rotate(glm::mat4(1), glm::radians(turn), {0, 0, 1});
    if (kind == 6) m = glm::scale(m, {1, 0.5f, 1}) * glm::rotate(glm::mat4(1), glm::radians(angle(rng)), {0, 0, 1});
    Corners c = boxCorners(m, {0, 0}, size);
    if (kind == 7) c[rng() % 4].x = std::numeric_limits<float>::quiet_NaN();
    if (kind == 8) c[rng() % 4].y = std::numeric_limits<float>::infinity();
    if (kind == 9) for (glm::vec2& p : c) p *= 1e30f;  // projections overflow
    return c;
  };
  int overlaps = 0;
  for (int i = 0; i < 20000; ++i) {
    const Corners a = random(rng() % 10), b = random(rng() % 10);
    const bool plain = cornersOverlap(a, b);
    overlaps += plain;
    ASSERT_EQ(projectedOverlap(projected(a), projected(b)), plain) << "pair " << i;
    ASSERT_EQ(projectedOverlap(projected(b), projected(a)), plain) << "pair " << i << " (swapped)";
  }
  EXPECT_GT(overlaps, 1000);
  EXPECT_LT(overlaps, 19000);
}

// A large trigger sweeping over a crowd has dozens of candidates, more than a record keeps
// inline, while the crowd grows (its records move, more than once, lists and all) and
// some of it shuffles about: each step against an all-pairs test.
TEST(Overlaps, CrowdedCandidatesMatchAllPairs) {
  World2D w;
  std::mt19937 rng(31);
  std::uniform_real_distribution<float> unit(0, 1);
  std::multiset<std::pair<std::string, std::string>> seen;
  auto counted = [&](BoxCollider& c) -> BoxCollider& {
    c.object().add<PairCounter>().seen = &seen;
    return c;
  };
  std::vector<Ref<Object>> crowd;
  int made = 0;
  auto addToCrowd = [&] {
    const glm::vec2 at(unit(rng) * 6 - 3, unit(rng) * 2 - 1);
    crowd.emplace_back(&counted(w.box("c" + std::to_string(made++), at, {0.3f, 0.3f}, unit(rng) < 0.2f, nullptr, false)).object());
  };
  for (int i = 0; i < 40; ++i) addToCrowd();
  std::vector<BoxCollider*> sweepers{&counted(w.box("wide", {-5, 0}, {2.5f, 2.5f}, true, nullptr, false)),
                                     &counted(w.box("tall", {5, 0}, {0.5f, 3}, true, nullptr, false))};
  sweepers[1]->object().transform().setLocalEulerAngles({0, 0, 30});
  for (int step = 0; step < 160; ++step) {
    sweepers[0]->object().transform().setLocalPosition({-5 + step * 0.065f, 0.3f * std::sin(step * 0.1f), 0});
    sweepers[1]->object().transform().setLocalPosition({5 - step * 0.05f, 0, 0});
    if (step % 40 == 20) sweepers[0]->setEnabled(false);
    if (step % 40 == 24) sweepers[0]->setEnabled(true);
    if (step % 2 == 0) addToCrowd();
    if (step % 5 == 0) {
      Ref<Object>& gone = crowd[rng() % crowd.size()];
      if (gone) w.e.destroy(*gone);
    }
    for (int n = 0; n < 6; ++n)
      if (Object* o = crowd[rng() % crowd.size()].get()) {
        const glm::vec3 p = o->transform().localPosition();
        o->transform().setLocalPosition(p + glm::vec3(unit(rng) - 0.5f, unit(rng) - 0.5f, 0) * 0.2f);
      }
    w.frames();
    std::multiset<std::pair<std::string, std::string>> expected;
    const std::vector<BoxCollider*> all = w.e.world().componentsOf<BoxCollider>();
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t j = i + 1; j < all.size(); ++j) {
        const BoxCollider& a = *all[i];
        const BoxCollider& b = *all[j];
        if (!a.isActiveAndEnabled() || !b.isActiveAndEnabled() || (!a.isTrigger && !b.isTrigger)) continue;
        if (!cornersOverlap(a.worldCorners(), b.worldCorners())) continue;
        expected.insert({a.object().name(), b.object().name()});
        expected.insert({b.object().name(), a.object().name()});
      }
    // A destroyed collider's object hears nothing of its pairs' end: what it heard is forgotten.
    std::erase_if(seen, [&](const auto& p) { return !w.e.world().findAny(p.first); });
    ASSERT_EQ(seen, expected) << "step " << step;
    ASSERT_EQ(w.e.physics().overlappingPairs(), expected.size() / 2) << "step " << step;
  }
}

// The hit test works each parent's frame out once for a run of its children: its answers,
// in registration order, are each collider's own test of the point, for siblings under
// rotated and scaled parents, children of different parents in turn, overlapping boxes,
// and disabled and inactive ones left out.
TEST(HitTest, CollidersAtIsEveryLiveColliderThatContainsThePoint) {
  Engine e;
  Object& left = e.create("left");
  left.transform().setLocalPosition({-1, 0.5f, 0});
  left.transform().setLocalEulerAngles({0, 0, 30});
  left.transform().setLocalScale({1.5f, 0.75f, 1});
  Object& right = e.create("right");
  right.transform().setLocalPosition({1, -0.25f, 0});
  right.transform().setLocalEulerAngles({20, 0, -45});  // tilted out of the plane too
  Object& inner = e.create("inner", &right);
  inner.transform().setLocalEulerAngles({0, 0, 10});
  std::vector<BoxCollider*> all;
  for (int i = 0; i < 24; ++i) {
    // Children of the parents in turn, so the kept frame changes from one to the next.
    Object* parent = i % 4 == 0 ? &left : i % 4 == 1 ? &right : i % 4 == 2 ? &inner : nullptr;
    Object& o = e.create("box " + std::to_string(i), parent);
    o.transform().setLocalPosition({0.3f * (i % 5) - 0.6f, 0.2f * (i % 3) - 0.2f, 0});
    o.transform().setLocalEulerAngles({0, 0, 15.0f * i});
    BoxCollider& c = o.add<BoxCollider>();
    c.size = glm::vec2(0.8f + 0.1f * (i % 4), 0.5f + 0.2f * (i % 3));
    c.center = glm::vec2(0.05f * (i % 2), -0.05f * (i % 3));
    if (i % 7 == 3) c.setEnabled(false);
    if (i % 9 == 5) o.setActive(false);
    all.push_back(&c);
  }
  e.step(kFrame);
  int hits = 0, overlapping = 0;
  for (float x = -3; x <= 3; x += 0.125f)
    for (float y = -2; y <= 2; y += 0.125f) {
      std::vector<BoxCollider*> expected;
      for (BoxCollider* c : all)
        if (c->isActiveAndEnabled() && c->containsWorldPoint({x, y})) expected.push_back(c);
      EXPECT_EQ(e.physics().collidersAt({x, y}), expected) << x << ", " << y;
      hits += !expected.empty();
      overlapping += expected.size() > 1;
    }
  // The fixture shows what it means to: points in boxes, in several at once.
  EXPECT_GT(hits, 0);
  EXPECT_GT(overlapping, 0);
}
