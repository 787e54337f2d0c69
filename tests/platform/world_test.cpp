// Objects, handles, lifecycle hooks, hierarchy order and copies.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/reflect.h"
#include "platform/registry.h"
#include "support/frame.h"

using namespace engine;

namespace {

using testing_support::kFrame;

// Records the hooks it receives into a shared journal.
struct Journal : Component {
  // Needed where no list is passed, as in add<Journal>() and add<Loud>(); such a journal keeps a
  // null out, and note() then drops what it is told.
  Journal() = default;
  Journal(std::vector<std::string>* out, std::string label) : out(out), label(std::move(label)) {}
  std::vector<std::string>* out = nullptr;
  std::string label;
  void note(const std::string& what) {
    if (out) out->push_back(label + ":" + what);
  }
  void onCreate() override { note("create"); }
  void onStart() override { note("start"); }
  void onFrame() override { note("frame"); }
  void onDestroy() override { note("destroy"); }
};

struct Linker : Component {
  Ref<Object> target;
  Ref<Journal> journal;
  int value = 0;
  // The base's describe goes first so that its own fields, such as the enabled flag that one test
  // reaches by name, stay declared next to these three.
  void describe(Describer& d) override {
    Component::describe(d);
    d.field("target", target).field("journal", journal).field("value", value);
  }
};
SALON_COMPONENT(Linker);
SALON_COMPONENT(Journal);

// The journal keeps the address of out, not a copy, so journals on several objects can share one
// list and the order of its entries shows the order of hooks across objects.
Journal& journalOn(Object& o, std::vector<std::string>& out, const std::string& label) {
  return o.add<Journal>(&out, label);
}

}  // namespace

// Checks three kinds of handle before any step runs: one to the object, one to its component, and
// one to the component's base type made from another handle. All must read null while the memory
// still exists.
TEST(Handles, ReadNullFromTheMomentOfDestroy) {
  Engine e;
  Object& o = e.create("thing");
  auto& c = o.add<Linker>();
  Ref<Object> ro(&o);
  Ref<Linker> rc(&c);
  Ref<Component> base = rc;
  e.destroy(o);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(base);
  // Lookup by name must lose the object at the same moment as the handles, not when it is freed.
  EXPECT_EQ(e.find("thing"), nullptr);
  e.step(kFrame);  // memory freed here; the handles stay null
  EXPECT_EQ(ro.get(), nullptr);
}

// Destroying one component is also seen in two stages: the handle and get<Linker>() give null at
// once, while the length of components() is checked only after the step that removes the dead
// entry.
TEST(Handles, DestroyingAComponentLeavesTheObject) {
  Engine e;
  Object& o = e.create("thing");
  auto& c = o.add<Linker>();
  Ref<Linker> rc(&c);
  e.destroy(c);
  EXPECT_FALSE(rc);
  EXPECT_EQ(o.get<Linker>(), nullptr);
  e.step(kFrame);
  EXPECT_EQ(o.components().size(), 0u);
}

TEST(Lifecycle, HooksRunInOrderAndOncePerComponent) {
  Engine e;
  std::vector<std::string> log;
  Object& a = e.create("a");
  journalOn(a, log, "a");
  // No step has run yet: create is called inside add, because the object is already active.
  EXPECT_EQ(log, (std::vector<std::string>{"a:create"}));
  e.step(kFrame);
  e.step(kFrame);
  // Two steps tell the hooks apart: the first gives start and then frame, the second gives frame
  // alone, so a start repeated on each step would show up here.
  EXPECT_EQ(log, (std::vector<std::string>{"a:create", "a:start", "a:frame", "a:frame"}));
  e.destroy(a);
  e.step(kFrame);
  EXPECT_EQ(log.back(), "a:destroy");
}

TEST(Lifecycle, CreateWaitsForFirstActivationEvenWhenDisabled) {
  Engine e;
  std::vector<std::string> log;
  Object& parent = e.create("parent");
  // Switched off before the child exists, so the journal is added to an object that is inactive
  // through its parent and its create has to wait.
  parent.setActive(false);
  Object& child = e.create("child", &parent);
  auto& j = journalOn(child, log, "c");
  // Disabled before its first activation, so that what follows shows create depending on the
  // object alone, while start and frame also need the enabled flag.
  j.setEnabled(false);
  e.step(kFrame);
  EXPECT_TRUE(log.empty());
  parent.setActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c:create"}));  // disabled, but created
  e.step(kFrame);
  EXPECT_EQ(log.size(), 1u);  // no start or frame while disabled
  j.setEnabled(true);
  e.step(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"c:create", "c:start", "c:frame"}));
}

// Components waiting on a disabled flag or an inactive object are not looked at every
// frame: each way of letting one start must still start it at the next frame.
TEST(Lifecycle, AWaitingComponentStartsAtTheFrameAfterItCan) {
  // One way of holding a component back and the matching way of letting it go; disabled picks
  // which block the loop below sets up.
  struct Case {
    const char* what;
    bool disabled;  // else its parent is inactive
    std::function<void(Journal& j, Object& parent, Object& elsewhere)> letItStart;
  };
  const std::vector<Case> cases{
      {"enabled", true, [](Journal& j, Object&, Object&) { j.setEnabled(true); }},
      {"its flag written through its field, as scripts do", true,
       [](Journal& j, Object&, Object&) { *static_cast<bool*>(Reflection::of(j).field("enabled")->field) = true; }},
      {"its parent activated", false, [](Journal&, Object& p, Object&) { p.setActive(true); }},
      {"moved under an active parent", false, [](Journal& j, Object&, Object& e) { j.object().setParent(&e); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Engine e;
    std::vector<std::string> log;
    Object& parent = e.create("parent");
    // Stays active throughout, so moving the child under it is enough to make the child active
    // while its old parent is still off.
    Object& elsewhere = e.create("elsewhere");
    Object& child = e.create("child", &parent);
    auto& j = journalOn(child, log, "c");
    // The journal was added while everything was active, so create is already logged and the block
    // holds back only start and frame.
    if (k.disabled)
      j.setEnabled(false);
    else
      parent.setActive(false);
    // Several idle frames, so that the component is already waiting when it is let go, rather than
    // being looked at for the first time.
    for (int i = 0; i < 3; ++i) e.step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"c:create"}));
    k.letItStart(j, parent, elsewhere);
    e.step(kFrame);
    // Start and the first frame hook both come from the single step after the release.
    EXPECT_EQ(log, (std::vector<std::string>{"c:create", "c:start", "c:frame"}));
  }
  // Activated by the start of one before it in hierarchy order: it starts in that same frame.
  struct Waker : Component {
    Ref<Object> sleeper;
    // Runs in the middle of the start pass, so the sleeper becomes active while that pass is still
    // under way.
    void onStart() override { sleeper->setActive(true); }
  };
  Engine e;
  std::vector<std::string> log;
  Object& first = e.create("first");
  Object& later = e.create("later");
  journalOn(later, log, "later");
  // Its create is already logged by now, so what remains to be seen is when start comes.
  later.setActive(false);
  e.step(kFrame);
  // Added after the idle step so that its start, which wakes the other object, falls in the next
  // one. The handle must be set before that step, since onStart uses it unchecked.
  first.add<Waker>().sleeper = Ref<Object>(&later);
  e.step(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"later:create", "later:start", "later:frame"}));
}

// A component added from inside a frame hook gets its create at once, since its object is active,
// but neither start nor frame until the next step.
TEST(Lifecycle, ComponentsAddedDuringAFrameStartInTheNext) {
  struct Spawner : Component {
    std::vector<std::string>* out;
    bool done = false;
    void onFrame() override {
      if (done) return;
      // Without this flag every frame would add another journal, and the second step would log a
      // further create.
      done = true;
      journalOn(object(), *out, "late");
    }
  };
  Engine e;
  std::vector<std::string> log;
  Object& o = e.create("o");
  // The list is set before the first step because onFrame dereferences it without a check.
  o.add<Spawner>().out = &log;
  e.step(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"late:create"}));
  e.step(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"late:create", "late:start", "late:frame"}));
}

TEST(Lifecycle, FrameStepsFollowHierarchyOrderNotCreationOrder) {
  Engine e;
  std::vector<std::string> log;
  Object& first = e.create("first");
  Object& second = e.create("second");
  Object& child = e.create("child");
  // The journals are added in the order second, child, first, and the objects were made as first,
  // second, child. Neither matches the expected order, so only the hierarchy can explain the
  // result.
  journalOn(second, log, "second");
  journalOn(child, log, "child");
  journalOn(first, log, "first");
  child.setParent(&first);  // now first, child, second
  log.clear();
  e.step(kFrame);
  // The first step also logs the start hooks; dropping them leaves the second step with frame
  // entries alone.
  log.clear();
  e.step(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"first:frame", "child:frame", "second:frame"}));
}

TEST(Find, ByNameFirstActiveAndByTagInHierarchyOrder) {
  Engine e;
  Object& a = e.create("spot");
  Object& b = e.create("spot");
  Object& holder = e.create("holder");
  Object& c = e.create("spot", &holder);
  for (Object* o : {&a, &b, &c}) o->setTag("soapMask");
  a.setActive(false);
  // The first "spot" is inactive, so find passes over it to b, while findAny and countNamed below
  // take inactive objects into account and give a and 3.
  EXPECT_EQ(e.find("spot"), &b);
  EXPECT_EQ(e.world().findAny("spot"), &a);
  EXPECT_EQ(e.world().countNamed("spot"), 3u);
  EXPECT_EQ(e.findWithTag("soapMask"), (std::vector<Object*>{&b, &c}));
  // Moving c before b in the hierarchy changes the order of the tag search.
  c.setParent(nullptr);
  holder.setParent(&a);
  a.setActive(true);
  b.setTag("other");
  c.setName("renamed");
  // a is listed again now that it is active, and b is gone because its tag is no longer soapMask.
  EXPECT_EQ(e.findWithTag("soapMask"), (std::vector<Object*>{&a, &c}));
  EXPECT_EQ(e.find("renamed"), &c);
  EXPECT_EQ(e.find("spot"), &a);
}

// The per-type index is made on the first look and then kept by every change after it.
TEST(Find, ComponentsOfATypeFollowAddsMovesCopiesAndDestroys) {
  // A type derived from Journal, to check that a look for the base type lists derived components
  // too, while a look for Loud leaves plain journals out.
  struct Loud : Journal {};
  Engine e;
  std::vector<std::string> log;
  Object& a = e.create("a");
  Object& b = e.create("b");
  Journal& ja = journalOn(a, log, "a");
  Loud& lb = b.add<Loud>();
  b.setActive(false);  // inactive ones are listed too: the caller decides
  EXPECT_EQ(e.world().componentsOf<Journal>(), (std::vector<Journal*>{&ja, &lb}));
  EXPECT_EQ(e.world().componentsOf<Loud>(), (std::vector<Loud*>{&lb}));
  // Asking while there is no Linker makes the empty index exist, so the one added below has to be
  // entered into it by the add itself.
  EXPECT_TRUE(e.world().componentsOf<Linker>().empty());

  // Its journal must stay out of the lists until adopt makes the object part of the world; the
  // check before the adoption expects no entry for it.
  auto detached = e.world().createDetached("not yet live");
  detached->add<Journal>();
  Linker& la = a.add<Linker>();
  Object& c = e.create("c");
  Journal& jc = journalOn(c, log, "c");
  // Added after jc but expected before it: the order is by object in the hierarchy, then by place
  // on the object, not by time of adding.
  Journal& ja2 = journalOn(a, log, "a2");
  c.setParent(&a);  // hierarchy order: a (ja, ja2), c (jc), b (lb)
  EXPECT_EQ(e.world().componentsOf<Journal>(), (std::vector<Journal*>{&ja, &ja2, &jc, &lb}));
  EXPECT_EQ(e.world().componentsOf<Linker>(), (std::vector<Linker*>{&la}));

  Object& copy = e.world().instantiate(c);
  auto* jcopy = copy.get<Journal>();
  // Objects kept across loads are listed after the others, so lb comes last even though the copy
  // and the adopted object are newer than b.
  e.world().keepAcrossLoads(b);
  e.world().adopt(std::move(detached));
  auto* jlive = e.world().findAny("not yet live")->get<Journal>();
  // The list is read next without a step between, so a destroyed component has to leave the index
  // at once and not when it is freed.
  e.destroy(ja);
  EXPECT_EQ(e.world().componentsOf<Journal>(), (std::vector<Journal*>{&ja2, &jc, jcopy, jlive, &lb}));
  // Takes the child c along, so ja2, jc and the Linker all go. The copy of c is an object of its
  // own, outside a, and its journal stays.
  e.destroy(a);
  e.step(kFrame);  // frees what was destroyed
  EXPECT_EQ(e.world().componentsOf<Journal>(), (std::vector<Journal*>{jcopy, jlive, &lb}));
  EXPECT_TRUE(e.world().componentsOf<Linker>().empty());
}

TEST(Transform, ReparentKeepsWorldPlacement) {
  Engine e;
  Object& parent = e.create("parent");
  parent.transform().setLocalPosition({2, 1, 0});
  parent.transform().setLocalEulerAngles({0, 0, 90});
  parent.transform().setLocalScale({2, 2, 1});
  Object& o = e.create("o");
  o.transform().setLocalPosition({3, 3, 0});
  o.setParent(&parent);
  const glm::vec3 p = o.transform().position();
  EXPECT_NEAR(p.x, 3, 1e-5);
  EXPECT_NEAR(p.y, 3, 1e-5);
  EXPECT_NEAR(o.transform().localPosition().x, 1, 1e-5);  // (3-2, 3-1) turned back by 90 and halved
  // The offset from the parent is (1, 2); turned back by 90 degrees it is (2, -1), and divided by
  // the scale of 2 it is (1, -0.5).
  EXPECT_NEAR(o.transform().localPosition().y, -0.5, 1e-5);
  EXPECT_NEAR(o.transform().eulerAngles().z, 0, 1e-3);
  // The world angle stays 0 under a parent turned by 90, so the local angle is -90, which is
  // reported as 270.
  EXPECT_NEAR(o.transform().localEulerAngles().z, 270, 1e-3);
  o.transform().setPosition({0, 0, 0});
  EXPECT_NEAR(o.transform().position().x, 0, 1e-5);
}

// The world matrix is kept between changes: after any change anywhere up the chain (read
// once before it, so a kept one exists) it is the product of the local matrices again.
TEST(Transform, WorldMatrixFollowsEveryChangeUpTheChain) {
  struct Case {
    const char* what;
    std::function<void(Object& grand, Object& parent, Object& child, Object& other)> change;
  };
  const std::vector<Case> cases = {
      {"the grandparent moves", [](Object& g, Object&, Object&, Object&) { g.transform().setLocalPosition({5, -2, 1}); }},
      {"the parent turns", [](Object&, Object& p, Object&, Object&) { p.transform().setLocalEulerAngles({0, 0, 30}); }},
      {"the parent turns by quaternion",
       [](Object&, Object& p, Object&, Object&) { p.transform().setLocalRotation(Transform::quatFromEuler({0, 0, 75})); }},
      {"the parent grows", [](Object&, Object& p, Object&, Object&) { p.transform().setLocalScale({3, 0.5f, 1}); }},
      {"the child moves", [](Object&, Object&, Object& c, Object&) { c.transform().setLocalPosition({-1, 4, 0}); }},
      {"the child goes under another parent, local placement kept",
       [](Object&, Object&, Object& c, Object& o) { c.setParent(&o, false); }},
      {"the child goes to the roots, local placement kept",
       [](Object&, Object&, Object& c, Object&) { c.setParent(nullptr, false); }},
      {"the parent goes under another parent, world placement kept",
       [](Object&, Object& p, Object&, Object& o) { p.setParent(&o, true); }},
      {"the grandparent is destroyed", [](Object& g, Object&, Object&, Object&) { g.engine().destroy(g); }},
  };
  // The expected matrix is built from local matrices alone, so it cannot repeat a stale world
  // matrix. Each ancestor is multiplied on the left, from the nearest up to the root.
  auto product = [](const Object& o) {
    glm::mat4 m = o.transform().localMatrix();
    for (const Object* p = o.parent(); p; p = p->parent()) m = p->transform().localMatrix() * m;
    return m;
  };
  for (const Case& c : cases) {
    Engine e;
    Object& grand = e.create("grand");
    grand.transform().setLocalPosition({1, 2, 0});
    Object& parent = e.create("parent", &grand);
    parent.transform().setLocalEulerAngles({0, 0, 90});
    parent.transform().setLocalScale({2, 2, 1});
    Object& child = e.create("child", &parent);
    child.transform().setLocalPosition({3, 0, 0});
    Object& other = e.create("other");
    other.transform().setLocalPosition({-7, 0, 0});
    other.transform().setLocalEulerAngles({0, 0, 180});
    (void)child.transform().worldMatrix();
    (void)parent.transform().worldMatrix();
    // No step follows the change, so in the destroy case the parent and child are not yet freed
    // and can still be read below.
    c.change(grand, parent, child, other);
    EXPECT_EQ(child.transform().worldMatrix(), product(child)) << c.what;
    EXPECT_EQ(parent.transform().worldMatrix(), product(parent)) << c.what;
  }
}

// Whether an object is active in the hierarchy is kept between changes: after any switch
// or move anywhere up the chain (asked once before it) it is what the chain says again.
TEST(Lifecycle, ActiveInHierarchyFollowsEverySwitchAndMove) {
  // childActive is the expected answer for the original child, written out by hand; changes that
  // act on copies or new trees check those inside their own function.
  struct Case {
    const char* what;
    std::function<void(Object& grand, Object& parent, Object& child, Object& off)> change;
    bool childActive;
  };
  const std::vector<Case> cases = {
      {"the grandparent is switched off", [](Object& g, Object&, Object&, Object&) { g.setActive(false); }, false},
      {"the grandparent is switched off and on",
       [](Object& g, Object& p, Object& c, Object&) {
         g.setActive(false);
         // Asking here, between the two switches, makes sure the inactive answer has been given
         // once before switching back on has to replace it.
         EXPECT_FALSE(c.activeInHierarchy());
         EXPECT_FALSE(p.activeInHierarchy());
         g.setActive(true);
       },
       true},
      {"the child goes under a switched-off parent", [](Object&, Object&, Object& c, Object& o) { c.setParent(&o); }, false},
      {"the parent goes under a switched-off parent", [](Object&, Object& p, Object&, Object& o) { p.setParent(&o); }, false},
      {"the child goes to the roots from under a switched-off parent",
       [](Object& g, Object&, Object& c, Object&) {
         g.setActive(false);
         EXPECT_FALSE(c.activeInHierarchy());
         c.setParent(nullptr);
       },
       true},
      {"the switched-off parent is switched on, the child under it",
       [](Object&, Object&, Object& c, Object& o) {
         c.setParent(&o);
         EXPECT_FALSE(c.activeInHierarchy());
         o.setActive(true);
       },
       true},
      {"the parent is destroyed", [](Object&, Object& p, Object&, Object&) { p.engine().destroy(p); }, false},
      // The flag is kept, not walked: a change stops going down where nothing changes.
      {"the parent is off, the grandparent is switched off and on",
       [](Object& g, Object& p, Object&, Object&) {
         p.setActive(false);
         g.setActive(false);
         // The parent's own switch is still off, so bringing the grandparent back must not make
         // the child active.
         g.setActive(true);
       },
       false},
      {"the grandparent is off, the parent is switched off and on",
       [](Object& g, Object& p, Object&, Object&) {
         g.setActive(false);
         p.setActive(false);
         // The mirror case: the parent's own switch is on again, but the grandparent above it is
         // off, so the child stays inactive.
         p.setActive(true);
       },
       false},
      {"a copy of the parent goes under the switched-off object, which is then switched on",
       [](Object&, Object& p, Object&, Object& o) {
         // The copy starts out under an inactive object, so its child must be inactive from the
         // beginning and follow when that object is switched on.
         Object& copy = p.world().instantiate(p, &o);
         EXPECT_FALSE(copy.children()[0]->activeInHierarchy());
         o.setActive(true);
         EXPECT_TRUE(copy.children()[0]->activeInHierarchy());
       },
       true},
      {"a switched-off copy of the parent is switched on",
       [](Object&, Object& p, Object& c, Object&) {
         p.setActive(false);
         // The copy takes over the switched-off state. Switching it on must reach its own child
         // and leave the original untouched, which is why this case expects false for the
         // original.
         Object& copy = p.world().instantiate(p);
         EXPECT_FALSE(copy.children()[0]->activeInHierarchy());
         copy.setActive(true);
         EXPECT_TRUE(copy.children()[0]->activeInHierarchy());
       },
       false},
      {"a tree built apart goes under the switched-off object",
       [](Object&, Object&, Object&, Object& o) {
         World& w = o.world();
         auto root = w.createDetached("built");
         // The inner object is attached before the tree joins the world, so adopting the root has
         // to settle the active state of the whole tree, not of the root alone.
         World::appendChild(*root, w.createDetached("inner"));
         Object& built = w.adopt(std::move(root), &o);
         EXPECT_FALSE(built.children()[0]->activeInHierarchy());
       },
       true},
  };
  // The kept flag against the walk up the chain, for every object after a change.
  auto expectEveryObjectAsWalked = [](World& w, const char* what) {
    w.forEach([&](Object& o) {
      bool walked = true;
      // Active in the hierarchy means that the object and every ancestor are switched on; one that
      // is off anywhere makes the result false.
      for (const Object* a = &o; a; a = a->parent()) walked = walked && a->activeSelf();
      EXPECT_EQ(o.activeInHierarchy(), walked) << what << ": " << o.name();
    });
  };
  for (const Case& c : cases) {
    Engine e;
    Object& grand = e.create("grand");
    Object& parent = e.create("parent", &grand);
    Object& child = e.create("child", &parent);
    Object& off = e.create("off");
    off.setActive(false);
    EXPECT_TRUE(child.activeInHierarchy()) << c.what;
    EXPECT_FALSE(off.activeInHierarchy()) << c.what;
    c.change(grand, parent, child, off);
    EXPECT_EQ(child.activeInHierarchy(), c.childActive) << c.what;
    expectEveryObjectAsWalked(e.world(), c.what);
  }
}

TEST(Transform, EulerAnglesRoundTrip) {
  for (glm::vec3 d : {glm::vec3(0, 0, 45), glm::vec3(10, 20, 30), glm::vec3(0, 180, 0), glm::vec3(350, 5, 359)}) {
    glm::vec3 back = Transform::eulerFromQuat(Transform::quatFromEuler(d));
    glm::quat a = Transform::quatFromEuler(d), b = Transform::quatFromEuler(back);
    // The angles may come back as a different triple for the same rotation, so rotations are
    // compared instead. A quaternion and its negative turn alike, hence the absolute value of the
    // dot product, which is 1 for equal rotations.
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1, 1e-5) << d.x << "," << d.y << "," << d.z;
  }
  // Angles come back in positive form: -90 is read as 270.
  EXPECT_NEAR(Transform::eulerFromQuat(Transform::quatFromEuler({0, 0, -90})).z, 270, 1e-3);
}

TEST(Copies, RemapInternalReferencesAndKeepOutsideOnes) {
  Engine e;
  Object& outside = e.create("outside");
  Object& root = e.create("item");
  Object& child = e.create("part", &root);
  auto& j = child.add<Journal>();
  auto& link = root.add<Linker>();
  link.target = Ref<Object>(&child);
  link.journal = Ref<Journal>(&j);
  link.value = 7;
  auto& outer = child.add<Linker>();
  // Points out of the copied tree, so there is no copied counterpart and the copy must keep the
  // original target.
  outer.target = Ref<Object>(&outside);

  Object& copy = e.instantiate(root);
  EXPECT_EQ(copy.name(), "item");
  auto* copiedLink = copy.get<Linker>();
  // These two checks stop the test at once, because the lines below dereference the component and
  // take the first child.
  ASSERT_NE(copiedLink, nullptr);
  ASSERT_EQ(copy.children().size(), 1u);
  Object* copiedChild = copy.children()[0].get();
  // References to objects and components inside the tree must lead to their counterparts in the
  // copy, not back to the original.
  EXPECT_EQ(copiedLink->target.get(), copiedChild);
  EXPECT_EQ(copiedLink->journal.get(), copiedChild->get<Journal>());
  EXPECT_EQ(copiedLink->value, 7);
  EXPECT_EQ(copiedChild->get<Linker>()->target.get(), &outside);
  EXPECT_EQ(e.world().countNamed("item"), 2u);
}

