// Dragging the washing tools: following the pointer, going back on release, and the
// soap's, the shower's, the dryer's and the brush's own effects.
#include <array>

#include "decoration/decorationSceneScript.h"
#include "washing_fixture.h"

using namespace engine;
using namespace washing_test;
using salon::Drag;

namespace {

class Dragging : public WashingWorld {
 protected:
  // Nothing but the name tells one tool from another here: the soap's, the shower's and the
  // dryer's effects below all come from the same Drag.
  Object& draggable(const std::string& name, glm::vec2 at) {
    Object& t = tool(name, at, {1, 1});
    t.add<Drag>();
    return t;
  }
  glm::vec2 at(Object& o) { return glm::vec2(o.transform().position()); }
};

TEST_F(Dragging, TheToolFollowsThePointerFromWhereItWasTakenAndGoesBackOnRelease) {
  for (const char* name : {"spirit_cotton", "shinner", "soap", "shower"}) {
    SCOPED_TRACE(name);
    Object& t = draggable(name, {-2, 1});
    step();
    // The press is 0.2 right of and 0.1 below the centre, and that offset is kept while dragging.
    // With the pointer at (3, -2) the centre is at (2.8, -1.9), so the tool does not jump to the
    // pointer.
    down({-1.8f, 0.9f});  // off the tool's centre
    drag({3, -2}, 60);
    EXPECT_NEAR(at(t).x, 3 - 0.2f, 1e-4);
    EXPECT_NEAR(at(t).y, -2 + 0.1f, 1e-4);
    drag({-6, 4}, 30);
    up();
    EXPECT_EQ(at(t), glm::vec2(-2, 1));
    // The press point is shared through the game manager and not kept by the tool alone, so it
    // still holds this value after the release.
    EXPECT_EQ(gm().is_old_position, glm::vec3(-2, 1, 0));
    // The next tool is made at the same place, so this one has to be gone or two would lie under
    // the pointer.
    e.destroy(t);
    step();
  }
}

TEST_F(Dragging, ThePointerPressedElsewhereMovesNothing) {
  Object& t = draggable("soap", {-2, 1});
  step();
  down({2, 2});
  drag({3, 3}, 10);
  up();
  EXPECT_EQ(at(t), glm::vec2(-2, 1));
}

TEST_F(Dragging, NotificationsCallTheirSubscribersInOrder) {
  Object& t = draggable("thing", {0, 0});
  Drag& d = *t.get<Drag>();
  std::vector<std::string> calls;
  const int first = d.subscribeActionDown([&] { calls.push_back("down 1"); });
  d.subscribeActionDown([&] { calls.push_back("down 2"); });
  d.subscribeActionMove([&] { calls.push_back("move"); });
  d.subscribeActionUp([&] { calls.push_back("up"); });
  step();
  down({0, 0});
  drag({1, 0}, 2);
  up();
  EXPECT_EQ(calls, (std::vector<std::string>{"down 1", "down 2", "move", "move", "up"}));
  // The number returned by subscribing removes just that subscriber; the second one stays and is
  // still called.
  d.unsubscribeActionDown(first);
  calls.clear();
  // This press hits because the release above put the tool back at the origin. Without a drag in
  // between there is no move call.
  down({0, 0});
  up();
  EXPECT_EQ(calls, (std::vector<std::string>{"down 2", "up"}));
}

// Where a released tool ends: back at its press point when a child can see and reach it
// there, else where its tool sequence said it rests. A strip like the cupboard's runs
// down the right edge; the view is 15 x 10 around the origin.
TEST_F(Dragging, AReleasedToolEndsWhereAChildCanSeeAndReachIt) {
  const glm::vec3 rest(0.18f, 3.3f, 0);
  struct Case {
    const char* what;
    glm::vec2 pressedAt;
    int stripOrder;       // the tool is drawn at 10
    bool stripShown;
    float stripAlpha;
    bool stripIsTheTools;  // the strip is a part of the tool itself
    bool toldItsRest;
    bool endsAtRest;
  };
  // The strip covers x from 6.6 to 7.5 (7.05 plus or minus 0.45) over the whole height, so a press
  // at x 7 is under it and one at x 3 is clear. The view ends at x 7.5 and y 5, which puts 7.8 and
  // 5.2 outside, while -7.5 lies exactly on the edge and still counts as in view.
  const Case cases[] = {
      {"in plain view", {3, 1}, 60, true, 1, false, true, false},
      {"under a picture drawn over it", {7, 1}, 60, true, 1, false, true, true},
      {"under a picture of its own order drawn after it", {7, 1}, 10, true, 1, false, true, true},
      {"over a picture drawn under it", {7, 1}, 9, true, 1, false, true, false},
      {"under a hidden picture", {7, 1}, 60, false, 1, false, true, false},
      {"under a transparent picture", {7, 1}, 60, true, 0, false, true, false},
      {"under a picture of its own", {7, 1}, 60, true, 1, true, true, false},
      {"off the right edge", {7.8f, -2}, 60, true, 1, false, true, true},
      {"off the top", {-3, 5.2f}, 60, true, 1, false, true, true},
      {"on the left edge", {-7.5f, 0}, 60, true, 1, false, true, false},
      {"under the strip, never told where it rests", {7, 1}, 60, true, 1, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Object& t = draggable("shinner", c.pressedAt);
    if (c.toldItsRest) t.get<Drag>()->restAt(rest);
    // Made after the tool, so at equal order it is drawn later and covers it. It gets a picture
    // but no collider, so the press still reaches the tool beneath.
    Object& strip = e.create("strip", c.stripIsTheTools ? &t : nullptr);
    strip.transform().setPosition({7.05f, 0, 0});
    auto& picture = strip.add<SpriteRenderer>();
    picture.sprite = Sprite{"washing-extra/cupboard"};
    picture.size = {0.9f, 10};
    picture.order = c.stripOrder;
    picture.color = Color::white(c.stripAlpha);
    picture.setEnabled(c.stripShown);
    step();
    down(c.pressedAt);
    // The tool is let go in plain view in every case, so the outcome depends on the press point
    // and not on where the finger lifts.
    drag({0, -2}, 10);
    up();
    EXPECT_EQ(at(t), c.endsAtRest ? glm::vec2(rest) : c.pressedAt);
    e.destroy(t);
    e.destroy(strip);
    step();
  }
}

// Provides the objects that the soap and the shower act on: three foam spots at alpha 0.5, the
// dirt at full alpha, two sounds and two particle systems.
class Soaping : public Dragging {
 protected:
  Soaping() {
    for (int k = 0; k < 3; ++k) {
      foam.push_back(&spot("foam", "soapMask", {k * 1.0f, -2}, 0.5f));
      // Off from the start, so a test can see the press switch them on.
      foam.back()->get<BoxCollider>()->setEnabled(false);
    }
    dirt = &e.create("dirt").add<SpriteRenderer>();
    foamSound = &sound("soapSound");
    water = &sound("waterShower");
    running = &particles("soaping_P");
    drops = &particles("shower_particl");
  }
  std::vector<Object*> foam;
  SpriteRenderer* dirt = nullptr;
  AudioSource* foamSound = nullptr;
  AudioSource* water = nullptr;
  ParticleSystem* running = nullptr;
  ParticleSystem* drops = nullptr;
};

TEST_F(Soaping, TheSoapFoamsOnlyWhileHeld) {
  draggable("soap", {-4, 2});
  step();
  down({-4, 2});
  EXPECT_TRUE(foamSound->playing());
  EXPECT_TRUE(running->playing());
  for (auto* f : foam) EXPECT_TRUE(f->get<BoxCollider>()->enabled());
  up();
  EXPECT_FALSE(foamSound->playing());
  EXPECT_FALSE(running->playing());
  for (auto* f : foam) EXPECT_FALSE(f->get<BoxCollider>()->enabled());
}

TEST_F(Soaping, EveryShowerDragFrameRinsesAllFoamAndTheDirtOncePerFoamSpot) {
  draggable("shower", {4, 3});
  step();
  down({4, 3});
  EXPECT_TRUE(water->playing());
  EXPECT_TRUE(drops->playing());
  EXPECT_TRUE(running->playing());
  EXPECT_EQ(foam[0]->get<SpriteRenderer>()->alpha(), 0.5f) << "the press itself rinses nothing";
  // One drag frame takes 0.01 from each spot, 0.5 to 0.49, and 0.1 from the dirt for each of the
  // three spots, 1.0 to 0.7. Three more frames take another 0.9 from the dirt, which is enough to
  // bring it to zero or below.
  drag({5, 3}, 1);  // far from every spot
  for (auto* f : foam) EXPECT_NEAR(f->get<SpriteRenderer>()->alpha(), 0.49f, 1e-6);
  EXPECT_NEAR(dirt->alpha(), 0.7f, 1e-6);
  drag({6, 3}, 3);
  EXPECT_LE(dirt->alpha(), 0.0f);
  up();
  EXPECT_FALSE(water->playing());
  EXPECT_FALSE(drops->playing());
  EXPECT_FALSE(running->playing());
}

// The soaked pad, the soap and the shower get their drag while a child may already be
// touching them. That gesture's press never reached the drag: the tool neither follows
// nor rinses, and its release does not throw it to the press point another tool left
// behind. Lifting the finger and pressing again takes the tool as usual.
TEST_F(Soaping, ADragAddedUnderAFingerAlreadyDownIgnoresThatGesture) {
  // The shower has to come last: its second gesture really rinses, and a tool after it would no
  // longer find the foam at 0.5 and the dirt at 1.0.
  for (const char* name : {"spirit_cotton", "soap", "shower"}) {
    SCOPED_TRACE(name);
    Object& t = tool(name, {-2, 1}, {1, 1});
    step();
    // Stands for the press point of another tool. It differs from this tool's place, so a release
    // that wrongly used it would show, and it must still be there afterwards.
    gm().is_old_position = {5, -3, 0};
    down({-2, 1});
    t.add<Drag>();
    drag({1, -1}, 10);
    EXPECT_EQ(at(t), glm::vec2(-2, 1));
    EXPECT_EQ(foam[0]->get<SpriteRenderer>()->alpha(), 0.5f);
    EXPECT_EQ(dirt->alpha(), 1.0f);
    up();
    EXPECT_EQ(at(t), glm::vec2(-2, 1));
    EXPECT_EQ(gm().is_old_position, glm::vec3(5, -3, 0));
    down({-2, 1});
    drag({1, -1}, 10);
    EXPECT_NEAR(at(t).x, 1, 1e-4);
    EXPECT_NEAR(at(t).y, -1, 1e-4);
    up();
    EXPECT_EQ(at(t), glm::vec2(-2, 1));
    e.destroy(t);
    step();
  }
}

class Rinse : public Soaping {
 protected:
  Rinse() {
    // Adds 65 spots to the three from Soaping, which makes the 68 that complete the rinse. They
    // lie in rows of 13; k / 13 is a whole-number division that gives the row, so k = 27 is column
    // 1, row 2, at (-2.6, 0.8).
    for (int k = 0; k < 65; ++k) foam.push_back(&spot("foam", "soapMask", {(k % 13) * 0.4f - 3, k / 13 * 0.4f}, 0));
    // With every spot at 0 the first frame completes the rinse, so a test that needs foam has to
    // put it back before its first step().
    for (auto* f : foam) f->get<SpriteRenderer>()->color.a = 0;
    // Two objects with a Drag, and each one runs the count every frame. That is why the log counts
    // below are doubled.
    dryer = &draggable("dryer", {9, 0});
    shower = &draggable("shower", {4, 3});
    showerTool = &button("shower_tool", false);
    dryerTool = &button("dryer_tool", false);
    after = &particles("afterShower_P");
    gm().selectedTool = 3;
  }
  Object* dryer = nullptr;
  Object* shower = nullptr;
  SpriteButton* showerTool = nullptr;
  SpriteButton* dryerTool = nullptr;
  ParticleSystem* after = nullptr;
};

TEST_F(Rinse, TheCountIsLoggedOncePerDragInstanceWhileAnySpotKeepsFoam) {
  foam.back()->get<SpriteRenderer>()->color.a = 0.01f;
  step();
  log.lines.clear();
  step(3);
  // Three frames times two drags. The foamy spot is the last one, so the count built up over the
  // 67 before it falls back to 0 at the end of each pass.
  EXPECT_EQ(logged("Value: 0"), 6u);
  foam.back()->get<SpriteRenderer>()->color.a = 0;
  foam.front()->get<SpriteRenderer>()->color.a = 0.3f;
  log.lines.clear();
  step();
  EXPECT_EQ(logged("Value: 67"), 2u) << "the count restarts after the foamy first spot, in each pass";
  EXPECT_EQ(gm().selectedTool, 3);
}

TEST_F(Rinse, TheFirstPassToReachSixtyEightCompletesAndTheSecondDoesNothing) {
  // Started by hand, since no press has happened; otherwise the checks that they are stopped would
  // hold without the completion doing anything.
  water->play();
  drops->play();
  running->play();
  step();
  // The first pass sets selectedTool from 3 to 0, which keeps the second pass of the same frame
  // from counting and completing again.
  EXPECT_EQ(logged("Value: 68"), 1u);
  EXPECT_EQ(gm().selectedTool, 0);
  EXPECT_EQ(gm().polishSpotCounter, 0);
  for (auto* f : foam) EXPECT_FALSE(f->get<BoxCollider>()->enabled());
  EXPECT_FALSE(drops->playing());
  EXPECT_FALSE(running->playing());
  EXPECT_FALSE(water->playing());
  EXPECT_TRUE(after->playing());
  EXPECT_TRUE(showerTool->object().get<SpriteRenderer>()->enabled());
  EXPECT_FALSE(showerTool->enabled());
  EXPECT_TRUE(dryerTool->enabled());
  EXPECT_EQ(shower->get<Drag>(), nullptr);
  EXPECT_NE(dryer->get<Drag>(), nullptr);
  run(0.5);
  EXPECT_NEAR(shower->transform().position().x, 13.18f, 1e-4);
}

TEST_F(Rinse, ASpotTheSoapNeverReachedIsRinsedFromItsOwnAlpha) {
  foam.back()->get<SpriteRenderer>()->color.a = 0.05f;
  step();
  down({4, 3});
  // Four frames of 0.01 leave about 0.01 of the 0.05, which still counts as foam, so the shower
  // stays selected.
  drag({4.5f, 3}, 4);
  EXPECT_EQ(gm().selectedTool, 3);
  drag({5, 3}, 1);  // the fifth rinse frame takes the spot to 0; the count sees it next frame
  step();
  EXPECT_EQ(gm().selectedTool, 0);
}

class Drying : public Dragging {
 protected:
  Drying() {
    dryer = &draggable("dryer", {6.35f, 0});
    air = &e.create("air", dryer).add<ParticleSystem>();
    auto& c = controller();
    c.dryingSound = &sound("drying");
    drying = c.dryingSound.get();
    next = &e.create("nextBtnScene");
    // Starts far to the right, so its arrival at x 3.77 shows that completion slides it in.
    next->transform().setPosition({9.5f, 3, 0});
    after = &particles("afterDryer_P");
    step();
  }
  Object* dryer = nullptr;
  ParticleSystem* air = nullptr;
  AudioSource* drying = nullptr;
  Object* next = nullptr;
  ParticleSystem* after = nullptr;
};

TEST_F(Drying, AnEarlyReleaseOnlyStopsTheDryerAndTheNextReleaseAfterThreeSecondsCompletes) {
  down({6.35f, 0});
  const double pressedAt = e.now();
  EXPECT_TRUE(drying->playing());
  EXPECT_TRUE(air->playing());
  run(1.0);
  up();
  EXPECT_FALSE(drying->playing());
  EXPECT_FALSE(air->playing());
  // The three seconds run from the press and go on after the release. The flag is therefore still
  // down here, about one second in, and rises later with no finger on the dryer.
  EXPECT_FALSE(gm().dryerFlag);
  EXPECT_EQ(at(*dryer), glm::vec2(6.35f, 0));
  while (e.now() < pressedAt + 3 - 2 * kFrame) step();
  EXPECT_FALSE(gm().dryerFlag);
  step(2);
  EXPECT_TRUE(gm().dryerFlag);
  // The raised flag completes nothing by itself; it lets the next release do so, and that release
  // lowers it again.
  EXPECT_FALSE(after->playing());
  down({6.35f, 0});  // however short the press
  up();
  EXPECT_FALSE(gm().dryerFlag);
  EXPECT_TRUE(after->playing());
  run(1.0);
  EXPECT_NEAR(dryer->transform().position().x, -14.34f, 1e-4);
  EXPECT_NEAR(next->transform().position().x, 3.77f, 1e-4);
}

TEST_F(Drying, WithoutAControllerTheDryerStillMovesAndReportsTheMissingSound) {
  // The drying sound is reached through the controller, so without one it can only be reported as
  // missing. Following the pointer must not depend on it.
  salon::washingHandScript::instance.reset();
  down({6.35f, 0});
  drag({5, 0}, 5);
  EXPECT_NEAR(at(*dryer).x, 5.0f, 1e-4);
  up();
  EXPECT_TRUE(loggedContaining("no washing scene controller"));
}

class Brush : public Dragging {
 protected:
  Brush() {
    Object& hand = e.create("hand");
    // Off the origin, so that the brush's local and world positions differ and a mix-up of the two
    // would show.
    hand.transform().setPosition({1, 1, 0});
    brush = &e.create("brush_red", &hand);
    brush->add<SpriteRenderer>().setEnabled(false);
    auto& box = brush->add<BoxCollider>();
    box.size = {1, 1};
    brush->add<Drag>();
    Object& holder = e.create("decoration");
    holder.setActive(false);  // its own start-up is the decoration scene's business
    auto& deco = holder.add<salon::decorationSceneScript>();
    for (int k = 0; k < 5; ++k) {
      Object& mask = e.create("mask " + std::to_string(k));
      mask.transform().setPosition({-6, k * 1.0f - 2, 0});
      mask.add<BoxCollider>().setEnabled(false);
      deco.maskColliders.push_back(&mask);
    }
    salon::decorationSceneScript::instance = &deco;
    masks = deco.maskColliders;
    step();
  }
  // The instance is static and outlives the test's world, so it is cleared here to keep the next
  // test from finding a destroyed object.
  ~Brush() override { salon::decorationSceneScript::instance.reset(); }
  bool maskOn(int k) { return masks[k]->get<BoxCollider>()->enabled(); }
  Object* brush = nullptr;
  std::vector<Ref<Object>> masks;
};

TEST_F(Brush, PaintingModeBringsTheBrushToThePointerOnEveryPress) {
  gm().paintingFlag = true;
  down({-3, -2});  // nothing there
  // The pointer's world point plus (-2.29, 1.35) is written as the local position, without taking
  // off the hand's (1, 1). A press at (-3, -2) gives local (-5.29, -0.65), which is (-4.29, 0.35)
  // in the world.
  EXPECT_NEAR(brush->transform().localPosition().x, -3 - 2.29f, 1e-4);
  EXPECT_NEAR(brush->transform().localPosition().y, -2 + 1.35f, 1e-4);
  EXPECT_EQ(brush->transform().localPosition().z, 0.0f);
  drag({2, 2}, 3);
  EXPECT_NEAR(brush->transform().localPosition().x, -3 - 2.29f, 1e-4) << "only the press moves it";
  up();
  gm().paintingFlag = false;
  down({4, 4});
  EXPECT_NEAR(brush->transform().localPosition().x, -3 - 2.29f, 1e-4);
  up();
}

TEST_F(Brush, ShowsWhileHeldAndOpensTheChosenNailsMaskWhileDragged) {
  // Nails are numbered from 1 and the masks from 0, so nail 2 opens mask 1 and the other four stay
  // closed.
  gm().selectedNailNumber = 2;
  const glm::vec2 where(brush->transform().position());
  down(where);
  EXPECT_TRUE(brush->get<SpriteRenderer>()->enabled());
  EXPECT_FALSE(maskOn(1)) << "the press alone opens nothing";
  drag(where + glm::vec2(0.5f, 0), 1);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(maskOn(k), k == 1) << "mask " << k;
  up();
  EXPECT_FALSE(maskOn(1));
  EXPECT_FALSE(brush->get<SpriteRenderer>()->enabled());
}

TEST_F(Brush, ANailNumberOutsideTheListIsReportedAndSkipped) {
  // These give the entries -1, 5 and -2, all outside 0 to 4. The press, the drag and the release
  // must still run through and leave the brush hidden again.
  for (int nail : {0, 6, -1}) {
    SCOPED_TRACE(nail);
    gm().selectedNailNumber = nail;
    log.lines.clear();
    const glm::vec2 where(brush->transform().position());
    down(where);
    drag(where + glm::vec2(0.3f, 0), 1);
    up();
    EXPECT_TRUE(loggedContaining("maskColliders has no entry " + std::to_string(nail - 1)));
    for (int k = 0; k < 5; ++k) EXPECT_FALSE(maskOn(k));
    EXPECT_FALSE(brush->get<SpriteRenderer>()->enabled());
  }
}

}  // namespace
