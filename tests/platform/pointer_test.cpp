// Pointer dispatch: press, drag and release to colliders and UI elements.
#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/pointer.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/frame.h"
#include "support/log_capture.h"

using namespace engine;

namespace {

using testing_support::kFrame;
using Lines = std::vector<std::string>;

// Notes the pointer hooks its object receives; its operations count button calls.
struct PointerProbe : Component {
  // Borrowed from the scene that owns the list. While it is null the probe stays silent, which
  // suits the button tests that read nothing but hits and lastArgument.
  Lines* out = nullptr;
  int hits = 0;
  int lastArgument = 0;
  void note(const char* what) {
    // An entry is the object's name, a colon and the event, so a press on "tool" reads
    // "tool:press". Tests compare whole lists, so order and repeats count.
    if (out) out->push_back(object().name() + ":" + what);
  }
  void onPointerPress() override { note("press"); }
  void onPointerDrag() override { note("drag"); }
  void onPointerRelease() override { note("release"); }
  void hit() { ++hits; }
  // Raises hits as well, so a binding with an argument can be checked both for having run and for
  // what it passed on.
  void hitWith(int n) {
    ++hits;
    lastArgument = n;
  }
  // Puts hit and hitWith under the names that bindings use. An operation left out here could not
  // be reached by name from a binding.
  void describe(Describer& d) override {
    Component::describe(d);
    d.op("hit", &PointerProbe::hit).op("hitWith", &PointerProbe::hitWith);
  }
};
SALON_COMPONENT(PointerProbe);

// An engine with a main camera and a shared log. Probes made by target() append to that log,
// pointer() runs the frames, and take() hands over what was noted since the last call.
struct Scene {
  Engine e;
  Lines log;
  Camera* cam;

  Scene() {
    Object& c = e.create("Main Camera");
    c.setTag("MainCamera");
    // With the camera at z -10, a smaller z is nearer: an object at z -5 is 5 units away and one
    // at z 5 is 15. The depth cases of the press test rest on this.
    c.transform().setLocalPosition({0, 0, -10});
    cam = &c.add<Camera>();
  }
  // Without a draw order the object gets no sprite renderer at all, which is how the tests make a
  // bare collider. That differs from passing 0, which adds a renderer.
  Object& target(const std::string& name, glm::vec3 at, glm::vec2 size = {1, 1}, std::optional<int> drawOrder = {}) {
    Object& o = e.create(name);
    o.transform().setLocalPosition(at);
    o.add<BoxCollider>().size = size;
    if (drawOrder) o.add<SpriteRenderer>().order = *drawOrder;
    o.add<PointerProbe>().out = &log;
    return o;
  }
  // Tests speak in world units; going through the camera turns these into the screen position that
  // setPointer takes, so the dispatcher has to map them back itself.
  glm::vec2 screenOf(glm::vec2 world) const { return cam->worldToScreen({world, 0}); }
  // One call is one frame. Two calls to down() in a row therefore mean a press followed by a frame
  // of holding, and up() is the frame that lets go.
  void pointer(glm::vec2 world, bool held) {
    e.setPointer({screenOf(world), held});
    e.step(kFrame);
  }
  void down(glm::vec2 world) { pointer(world, true); }
  void up(glm::vec2 world) { pointer(world, false); }
  // Leaves the log empty, so the next check sees just the events that came after this one.
  Lines take() { return std::exchange(log, {}); }
};

}  // namespace

// Where several colliders lie under the pointer, the one drawn last takes the press.
TEST(PointerPress, GoesToTheTopmostCollider) {
  struct Candidate {
    const char* name;
    float z;
    std::optional<int> order;
  };
  struct Case {
    const char* what;
    std::vector<Candidate> under;
    const char* expected;
  };
  // The rules are tried in order of weight: draw order, then depth, then place in the hierarchy.
  // In the first case z 5 is farther than z -5, yet order 3 beats 1. In the last, the nearer
  // object loses because -1 is below the 0 that a missing renderer counts as.
  const std::vector<Case> cases{
      {"higher draw order wins over nearer", {{"high", 5, 3}, {"near", -5, 1}}, "high"},
      {"same order: nearest the camera", {{"far", 2, 1}, {"near", -1, 1}, {"mid", 0, 1}}, "near"},
      {"same order and depth: later in hierarchy", {{"earlier", 0, 2}, {"later", 0, 2}}, "later"},
      {"no renderer counts as order 0", {{"bare", -3, {}}, {"drawn", 0, 1}}, "drawn"},
      {"a negative order is below a bare collider", {{"under", -3, -1}, {"bare", 0, {}}}, "bare"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Scene s;
    // The candidates share x and y and are 2 by 2, so the origin lies inside them all and only the
    // ranking can decide between them.
    for (auto& c : k.under) s.target(c.name, {0.2f, 0.1f, c.z}, {2, 2}, c.order);
    // Has the highest draw order but lies away from the pointer. It would take the press if the
    // order were compared before checking what is under the pointer.
    s.target("elsewhere", {4, 0, 0}, {1, 1}, 99);
    s.down({0, 0});
    EXPECT_EQ(s.take(), (Lines{std::string(k.expected) + ":press"}));
    // Asserted rather than expected, because the next line reads through the pointer.
    ASSERT_NE(s.e.pointer().pressed(), nullptr);
    EXPECT_EQ(s.e.pointer().pressed()->name(), k.expected);
  }
}

// The pressed object owns the gesture until release, wherever the pointer goes and whatever it
// passes over.
TEST(PointerPress, DragAndReleaseStayWithThePressedObject) {
  Scene s;
  s.target("tool", {0, 0, 0});
  // Order 5 beats the tool's implied 0, so the hand would win a fresh press at (3, 0). That it
  // hears nothing shows that no new target is looked for while the pointer is held.
  s.target("hand", {3, 0, 0}, {1, 1}, 5);
  s.down({0, 0});
  EXPECT_EQ(s.take(), (Lines{"tool:press"}));  // no drag in the press frame
  s.down({1.5f, 0});                            // off the tool
  s.down({3, 0});                               // over the hand, which is drawn higher
  EXPECT_EQ(s.take(), (Lines{"tool:drag", "tool:drag"}));
  s.up({3, 0});
  EXPECT_EQ(s.take(), (Lines{"tool:release"}));  // no drag in the release frame either
  EXPECT_EQ(s.e.pointer().pressed(), nullptr);
  // pressed() is cleared by the release, while lastPressed() still names the object of the
  // finished gesture.
  EXPECT_EQ(s.e.pointer().lastPressed()->name(), "tool");
  // Frames with the pointer up and nothing pressed tell nobody, whether over the hand or over the
  // tool.
  s.up({3, 0});
  s.up({0, 0});
  EXPECT_TRUE(s.take().empty());
}

// The brush starts at (-5, 3), far from the press at (2, -1). It can take that press only if
// onFrame runs before the dispatcher looks for a collider; the other order would leave the log
// empty.
TEST(PointerPress, ObjectMovedToThePointerInThePressFrameIsPressed) {
  // A frame step that jumps to the pointer when it goes down, as the brush does in painting mode.
  struct JumpToPointer : Component {
    void onFrame() override {
      const FrameInput& in = engine().input();
      if (!in.pointerDown) return;
      // worldPoint may have no answer, and then the brush stays where it is. Setting z to 0 keeps
      // the brush in the plane of the scene.
      if (auto p = engine().pointer().worldPoint(in.pointerScreen)) transform().setPosition({p->x, p->y, 0});
    }
  };
  Scene s;
  Object& brush = s.target("brush", {-5, 3, 0}, {0.5f, 0.5f});
  brush.add<JumpToPointer>();
  s.e.step(kFrame);
  s.down({2, -1});
  EXPECT_EQ(s.take(), (Lines{"brush:press"}));
  EXPECT_NEAR(brush.transform().position().x, 2, 1e-4);
}

TEST(PointerPress, OnlyEnabledComponentsOnActiveObjectsHear) {
  Scene s;
  Object& tool = s.target("tool", {0, 0, 0});
  // A second probe on the same object, writing to the same log. Were the disabled one told as
  // well, "tool:press" would appear twice.
  auto& second = tool.add<PointerProbe>();
  second.out = &s.log;
  second.setEnabled(false);
  s.down({0, 0});
  s.down({0.1f, 0});
  EXPECT_EQ(s.take(), (Lines{"tool:press", "tool:drag"}));
  tool.setActive(false);  // inactive: the gesture stays, but nothing is told
  s.down({0.2f, 0});
  s.up({0.2f, 0});
  EXPECT_TRUE(s.take().empty());
  // The release above ended the old gesture, so the next down() is a new press. The object is
  // active again, but with its collider disabled there is nothing to hit and pressed() stays null.
  tool.setActive(true);
  tool.get<BoxCollider>()->setEnabled(false);
  s.down({0, 0});
  EXPECT_TRUE(s.take().empty());
  EXPECT_EQ(s.e.pointer().pressed(), nullptr);
}

TEST(PointerPress, DestroyingThePressedObjectEndsTheGesture) {
  Scene s;
  Object& soap = s.target("soap", {0, 0, 0});
  s.target("other", {3, 0, 0});
  s.down({0, 0});
  // Destroyed while the pointer is still held. The held frame and the release that follow must not
  // reach the dead object, so the log keeps just the first press.
  s.e.destroy(soap);
  s.down({0.3f, 0});
  s.up({0.3f, 0});
  EXPECT_EQ(s.take(), (Lines{"soap:press"}));
  EXPECT_EQ(s.e.pointer().pressed(), nullptr);
  s.down({3, 0});  // the next gesture works as usual
  s.up({3, 0});
  EXPECT_EQ(s.take(), (Lines{"other:press", "other:release"}));
}

TEST(PointerPress, NoCameraMeansNoColliderAndOneErrorLine) {
  Engine e;
  testing_support::LogCapture logs(e.log());
  Object& o = e.create("thing");
  o.add<BoxCollider>();
  Lines log;
  o.add<PointerProbe>().out = &log;
  // Two full presses, four frames in all. Without a camera a screen position cannot be placed in
  // the world, and the single line expected below shows that the error is not repeated for the
  // second press.
  for (int i = 0; i < 2; ++i) {
    e.setPointer({{600, 400}, true});
    e.step(kFrame);
    e.setPointer({{600, 400}, false});
    e.step(kFrame);
  }
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(logs.lines.size(), 1u);
}

// ---------------------------------------------------------------- sprite toolkit button

namespace {
// Builds the binding that a scene file would otherwise describe. With arg left empty the operation
// is called without an argument, as for hit; hitWith is given a number.
Binding bindTo(Object& target, const char* op, std::optional<int> arg = {}) {
  Binding b;
  b.target = Ref<Object>(&target);
  b.operation = op;
  b.argument = arg;
  return b;
}
}  // namespace

// Press, release and click are bound to probes on three separate objects, so the counters tell
// which of them fired. These probes have no log, so their calls leave no entries.
TEST(SpriteButtonPress, FiresPressReleaseAndClickOverTheSameObject) {
  Scene s;
  Object& counter = s.e.create("counter");
  auto& press = counter.add<PointerProbe>();
  Object& release = s.e.create("release");
  auto& rel = release.add<PointerProbe>();
  Object& click = s.e.create("click");
  auto& clk = click.add<PointerProbe>();
  Object& btn = s.target("nailCutter", {0, 0, 0});
  auto& sb = btn.add<SpriteButton>();
  sb.onPress = bindTo(counter, "hit");
  sb.onRelease = bindTo(release, "hit");
  sb.onClick = bindTo(click, "hitWith", 4);

  s.down({0, 0});
  EXPECT_EQ(press.hits, 1);
  EXPECT_EQ(rel.hits + clk.hits, 0);
  // Still inside the 1 by 1 box around the origin, so the release also counts as a click.
  s.up({0.3f, 0.3f});
  EXPECT_EQ(rel.hits, 1);
  EXPECT_EQ(clk.hits, 1);
  EXPECT_EQ(clk.lastArgument, 4);

  // Released elsewhere: a release, but no click.
  s.down({0, 0});
  s.up({3, 3});
  EXPECT_EQ(press.hits, 2);
  EXPECT_EQ(rel.hits, 2);
  EXPECT_EQ(clk.hits, 1);
}

TEST(SpriteButtonPress, ADisabledButtonDoesNotFire) {
  Scene s;
  Object& counter = s.e.create("counter");
  auto& probe = counter.add<PointerProbe>();
  Object& btn = s.target("dryer_tool", {0, 0, 0});
  auto& sb = btn.add<SpriteButton>();
  // All three bindings raise the same counter, so a full tap adds 3. The total is 0 while the
  // button is disabled and 3 after one tap with it enabled; a smaller number would mean that one
  // binding was skipped.
  sb.onPress = bindTo(counter, "hit");
  sb.onRelease = bindTo(counter, "hit");
  sb.onClick = bindTo(counter, "hit");
  sb.setEnabled(false);
  s.down({0, 0});
  s.up({0, 0});
  EXPECT_EQ(probe.hits, 0);
  EXPECT_EQ(s.take(), (Lines{"dryer_tool:press", "dryer_tool:release"}));  // the object is still pressed
  sb.setEnabled(true);
  s.down({0, 0});
  s.up({0, 0});
  EXPECT_EQ(probe.hits, 3);
}

TEST(SpriteButtonPress, ABindingWhoseTargetIsGoneLogsAnError) {
  Scene s;
  testing_support::LogCapture logs(s.e.log());
  Object& counter = s.e.create("counter");
  counter.add<PointerProbe>();
  Object& btn = s.target("btn", {0, 0, 0});
  btn.add<SpriteButton>().onClick = bindTo(counter, "hit");
  // The button outlives its target and finds out when the click fires. onPress and onRelease are
  // unbound and add no line of their own, so the one error belongs to onClick.
  s.e.destroy(counter);
  s.down({0, 0});
  s.up({0, 0});
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_EQ(logs.lines[0].level, LogLevel::Error);
}

// ---------------------------------------------------------------- UI before colliders

namespace {
// Adds a canvas to the scene. Elements and colliders can then be placed at the same coordinates
// and compete for one press.
struct UiScene : Scene {
  Object* canvas;
  UiScene() {
    canvas = &e.create("Canvas");
    canvas->add<Canvas>();
  }
  // Without a parent the element goes under the scene's own canvas. Pass another canvas object to
  // test how canvases rank against each other.
  Image& element(const std::string& name, glm::vec2 at, glm::vec2 size = {2, 1}, Object* parent = nullptr) {
    Object& o = e.create(name, parent ? parent : canvas);
    o.transform().setLocalPosition({at, 0});
    auto& img = o.add<Image>();
    img.size = size;
    return img;
  }
  // The UI lies over the camera's view the same way here: canvas units equal world units.
};
}  // namespace

TEST(UiPress, TakesThePressBeforeCollidersOnlyWithAnEventSystem) {
  UiScene s;
  // A 4 by 4 collider reaches beyond the 2 by 1 button on all sides, so a point can be chosen over
  // both or over the collider alone.
  s.target("under", {0, 0, 0}, {4, 4});
  Image& img = s.element("playBtn", {0, 0});
  auto& button = img.object().add<Button>();
  int clicks = 0;
  button.addListener([&] { ++clicks; });

  s.down({0, 0});
  s.up({0, 0});
  EXPECT_EQ(s.take(), (Lines{"under:press", "under:release"}));
  EXPECT_EQ(clicks, 0);

  Object& es = s.e.create("EventSystem");
  auto& system = es.add<EventSystem>();
  s.down({0, 0});
  // A press goes to one side or the other: with the UI element pressed, the collider's pressed()
  // is null.
  EXPECT_EQ(s.e.pointer().pressedUI(), &img.object());
  EXPECT_EQ(s.e.pointer().pressed(), nullptr);
  // The button spans -1 to 1 across and -0.5 to 0.5 up, so (0.5, 0.2) is still over it and the
  // click counts.
  s.up({0.5f, 0.2f});
  EXPECT_TRUE(s.take().empty());
  EXPECT_EQ(clicks, 1);

  // Outside every UI element, the collider gets it even with the event system.
  s.down({1.5f, 1.5f});
  s.up({1.5f, 1.5f});
  EXPECT_EQ(s.take(), (Lines{"under:press", "under:release"}));

  // A disabled event system acts like a missing one: the same point goes to the collider again and
  // clicks stays at 1.
  system.setEnabled(false);
  s.down({0, 0});
  s.up({0, 0});
  EXPECT_EQ(s.take(), (Lines{"under:press", "under:release"}));
  EXPECT_EQ(clicks, 1);
}

TEST(UiPress, ClickNeedsTheReleaseOverTheSameElementAndAnInteractableButton) {
  UiScene s;
  s.e.create("EventSystem").add<EventSystem>();
  // At width 2, a covers x -3 to -1 and b covers 1 to 3. They do not overlap, so each point used
  // below belongs to one of them.
  Image& a = s.element("a", {-2, 0});
  Image& b = s.element("b", {2, 0});
  int clicksA = 0, clicksB = 0;
  auto& buttonA = a.object().add<Button>();
  buttonA.addListener([&] { ++clicksA; });
  b.object().add<Button>().addListener([&] { ++clicksB; });

  s.down({-2, 0});
  s.up({2, 0});  // pressed a, released over b
  EXPECT_EQ(clicksA + clicksB, 0);
  s.down({-2, 0});
  s.up({-2.5f, 0.4f});
  EXPECT_EQ(clicksA, 1);

  // Same press and release as a working click, but clicksA stays at 1.
  buttonA.interactable = false;
  s.down({-2, 0});
  s.up({-2, 0});
  EXPECT_EQ(clicksA, 1);
}

TEST(UiPress, TopmostElementIsTheLastDrawn) {
  struct Case {
    const char* what;
    int canvasOrderA, canvasOrderB;
    bool bRaycasts;
    const char* expected;
  };
  const std::vector<Case> cases{
      {"same canvas order: later in hierarchy", 0, 0, true, "b"},
      {"higher canvas order wins", 2, 0, true, "a"},
      {"an element that does not take the pointer is passed over", 0, 0, false, "a"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    UiScene s;
    s.e.create("EventSystem").add<EventSystem>();
    s.canvas->get<Canvas>()->order = k.canvasOrderA;
    // Created after the scene's canvas and so later in the hierarchy, which is why b wins when the
    // canvas orders are equal and loses when a's canvas has order 2.
    Object& second = s.e.create("Canvas 2");
    second.add<Canvas>().order = k.canvasOrderB;
    s.element("a", {0, 0});
    // b covers x -0.5 to 1.5 and a covers -1 to 1, so the press at the origin is over both.
    Image& b = s.element("b", {0.5f, 0}, {2, 1}, &second);
    b.raycastTarget = k.bRaycasts;
    s.down({0, 0});
    ASSERT_NE(s.e.pointer().pressedUI(), nullptr);
    EXPECT_EQ(s.e.pointer().pressedUI()->name(), k.expected);
  }
}

TEST(UiPress, ImagesOutsideACanvasOrDisabledTakeNothing) {
  UiScene s;
  s.e.create("EventSystem").add<EventSystem>();
  s.target("under", {0, 0, 0}, {4, 4});
  // Made at the root, so it has no canvas above it, though at 3 by 3 it would cover the pointer.
  // The event system is enabled, so the collider gets the press only because neither image
  // qualifies.
  Object& loose = s.e.create("loose");
  loose.add<Image>().size = {3, 3};
  Image& off = s.element("off", {0, 0});
  off.setEnabled(false);
  s.down({0, 0});
  s.up({0, 0});
  EXPECT_EQ(s.take(), (Lines{"under:press", "under:release"}));
}

TEST(UiPress, CanvasPointsFromScreenPixels) {
  Engine e;
  PointerDispatch& p = e.pointer();
  struct Case {
    glm::vec2 screen, canvas;
  };
  // The 1200 by 800 screen maps to 15 by 10 canvas units, 80 pixels each, with the origin in the
  // middle and y turned upwards. For (900, 600): (900 - 600) / 80 = 3.75 and (400 - 600) / 80 =
  // -2.5.
  for (const Case& k : {Case{{0, 0}, {-7.5f, 5}}, Case{{1200, 800}, {7.5f, -5}}, Case{{600, 400}, {0, 0}},
                        Case{{900, 600}, {3.75f, -2.5f}}}) {
    const glm::vec2 c = p.canvasPoint(k.screen);
    EXPECT_NEAR(c.x, k.canvas.x, 1e-5);
    EXPECT_NEAR(c.y, k.canvas.y, 1e-5);
    // The way back must land on the same pixel. The tolerance is wider because 1e-5 canvas units
    // already amount to 8e-4 pixels.
    const glm::vec2 back = p.screenFromCanvas(c);
    EXPECT_NEAR(back.x, k.screen.x, 1e-3);
    EXPECT_NEAR(back.y, k.screen.y, 1e-3);
  }
}
