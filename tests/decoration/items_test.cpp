// Putting items on a nail: try-ons, final items, copies, jewellery and dragging.
#include "scene_fixture.h"

using namespace decoration_testing;

class Items : public DecorationScene {
 protected:
  void SetUp() override {
    DecorationScene::SetUp();
    run(2);
    zoomOn(1);
  }
  void zoomOn(int n) {
    press("nail_" + std::to_string(n));
    run(1.1);
  }
  void finishNail() {
    c->resetPositionFun();
    run(1.2);
  }
  bool shown(const std::string& name) { return rendererEnabled(name); }
  glm::vec3 placeOf(int nail) { return c->coloredNails[nail - 1]->transform().position(); }
};

namespace {

bool inside(const std::array<glm::vec2, 4>& box, glm::vec2 p) {
  auto side = [](glm::vec2 a, glm::vec2 b, glm::vec2 q) { return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x); };
  bool anyLeft = false, anyRight = false;
  for (int i = 0; i < 4; ++i) {
    const float s = side(box[i], box[(i + 1) % 4], p);
    anyLeft |= s > 0;
    anyRight |= s < 0;
  }
  return !(anyLeft && anyRight);
}

}  // namespace

// What of each item is not under an item drawn after it (a higher order, or the same order
// later in hierarchy order): the share of its picture's box, sampled on a grid.
class ItemsTogether : public Items {
 protected:
  bool drawnAfter(engine::Object& a, engine::Object& b) {
    const int oa = a.get<engine::SpriteRenderer>()->order, ob = b.get<engine::SpriteRenderer>()->order;
    return oa != ob ? oa > ob : e.world().hierarchyOrder(a) > e.world().hierarchyOrder(b);
  }
  double uncovered(engine::Object& item, const std::vector<engine::Object*>& all) {
    const auto box = item.get<engine::BoxCollider>()->worldCorners();
    int free = 0, samples = 0;
    for (int i = 0; i <= 20; ++i)
      for (int j = 0; j <= 20; ++j) {
        const glm::vec2 p = box[0] + (box[1] - box[0]) * (i / 20.0f) + (box[3] - box[0]) * (j / 20.0f);
        bool covered = false;
        for (engine::Object* other : all)
          if (other != &item && drawnAfter(*other, item) && inside(other->get<engine::BoxCollider>()->worldCorners(), p))
            covered = true;
        ++samples;
        free += !covered;
      }
    return static_cast<double>(free) / samples;
  }
};

// One item of each kind on one nail, chosen in the panels' order, and a jewel: each still
// shows, the pattern under the others, each other kind mostly in a place of its own.
TEST_F(ItemsTogether, AnItemOfEachKindAndAJewelAllShowOnOneNail) {
  c->applyAnimalMask(1);
  c->applyPatters(2);
  c->applyExpressions(1);
  c->applyStickers(1);
  c->applyDiamonds(2);  // not 1: the same number as the face just before would come as a copy
  c->applyTatoos(1);
  c->applyJewelery(4);
  const char* names[] = {"pattern_2", "tattoo_1", "animal_1", "sticker_1", "expression_1", "diamond_2"};
  std::vector<engine::Object*> all;
  for (const char* name : names) all.push_back(&obj(name));
  for (engine::Object* item : all) {
    EXPECT_TRUE(shown(item->name())) << item->name();
    const auto box = item->get<engine::BoxCollider>()->worldCorners();
    const glm::vec2 middle = (box[0] + box[2]) * 0.5f;
    // On the nail: its picture's middle lies within the nail's box.
    EXPECT_TRUE(inside(c->nailButtons[0]->get<engine::BoxCollider>()->worldCorners(), middle)) << item->name();
    const double share = uncovered(*item, all);
    EXPECT_GE(share, item->name() == "pattern_2" ? 0.2 : 0.6) << item->name() << " is mostly hidden";
  }
  EXPECT_TRUE(shown("jewel_4"));
}

// Faces stay as they are chosen and pile up in their place: the newest is drawn over the
// others, copies included.
TEST_F(ItemsTogether, TheNewestFaceIsDrawnOverTheFacesBeforeIt) {
  c->applyExpressions(1);
  c->applyExpressions(2);
  EXPECT_TRUE(drawnAfter(obj("expression_2"), obj("expression_1")));
  c->applyExpressions(1);
  EXPECT_TRUE(drawnAfter(obj("expression_1"), obj("expression_2")));
  c->applyExpressions(1);  // a copy, over both
  std::vector<engine::Object*> ones;
  for (engine::Object* o : e.findWithTag("expressionMask"))
    if (o->name() == "expression_1") ones.push_back(o);
  ASSERT_EQ(ones.size(), 2u);
  engine::Object* copy = ones[0] == &obj("expression_1") ? ones[1] : ones[0];
  EXPECT_TRUE(drawnAfter(*copy, obj("expression_2")));
  c->applyExpressions(2);
  EXPECT_TRUE(drawnAfter(obj("expression_2"), *copy));
  EXPECT_TRUE(drawnAfter(obj("expression_2"), obj("expression_1")));
  // Never over the kind drawn after faces.
  c->applyDiamonds(1);
  for (engine::Object* face : e.findWithTag("expressionMask")) EXPECT_TRUE(drawnAfter(obj("diamond_1"), *face));
}

TEST_F(Items, ATryOnHidesTheEarlierTryOnButNotAFinalItem) {
  c->applyAnimalMask(2);
  c->applyAnimalMask(3);
  EXPECT_FALSE(shown("animal_2"));
  EXPECT_TRUE(shown("animal_3"));
  EXPECT_EQ(c->animalMaskNumber, 3);
  EXPECT_EQ(c->objectToBeRotated.get(), &obj("animal_3"));
  EXPECT_TRUE(c->startRotateFlag);
  EXPECT_NEAR(glm::length(obj("animal_3").transform().position() - placeOf(1)), 0, 1e-4);
  // Leaving the panel with animal 3 chosen makes it final: a later nail's animal leaves it on nail 1.
  c->iterationNumber = 1;
  c->showNextGrid();
  run(2);
  EXPECT_EQ(obj("animal_3").tag(), "animalMask");
  finishNail();
  zoomOn(2);
  c->applyAnimalMask(1);
  EXPECT_TRUE(shown("animal_3"));
  EXPECT_FALSE(colliderEnabled(obj("animal_3")));
  EXPECT_TRUE(shown("animal_1"));
  EXPECT_NEAR(glm::length(obj("animal_1").transform().position() - placeOf(2)), 0, 1e-4);
}

TEST_F(Items, TryOnsTakeTheNailsPlacementScaleAndTurn) {
  finishNail();
  zoomOn(3);  // nail 3 is turned with its finger
  ASSERT_EQ(game().selectedNailNumber, 3);
  const engine::Transform& nail = c->coloredNails[2]->transform();
  using Apply = void (salon::decorationSceneScript::*)(int);
  const Apply kinds[] = {&salon::decorationSceneScript::applyPatters, &salon::decorationSceneScript::applyStickers,
                         &salon::decorationSceneScript::applyTatoos};
  salon::decorationSceneScript* controller = c;
  for (Apply apply : kinds) {
    (controller->*apply)(2);
    engine::Object& item = *c->objectToBeRotated;
    EXPECT_NEAR(glm::length(item.transform().position() - nail.position()), 0, 1e-4) << item.name();
    EXPECT_NEAR(item.transform().localScale().x, nail.localScale().x, 1e-6) << item.name();
    EXPECT_NEAR(item.transform().localEulerAngles().z, nail.localEulerAngles().z, 1e-3) << item.name();
  }
}

TEST_F(Items, AnExpressionChosenTwiceInARowComesAsAnotherCopy) {
  c->applyExpressions(4);
  EXPECT_EQ(obj("expression_4").tag(), "expressionMask");
  EXPECT_EQ(e.world().countNamed("expression_4"), 1u);
  c->applyExpressions(4);
  EXPECT_EQ(e.world().countNamed("expression_4"), 2u);
  c->applyExpressions(4);
  EXPECT_EQ(e.world().countNamed("expression_4"), 3u);
  // The copies lie under the hand, tagged, shown, placed on the nail; the newest turns.
  engine::Object* zoomed = &obj("zoomed_Object");
  int copies = 0;
  for (auto& child : zoomed->children())
    if (child->name() == "expression_4") {
      ++copies;
      EXPECT_EQ(child->tag(), "expressionMask");
      EXPECT_TRUE(child->get<engine::SpriteRenderer>()->enabled());
      EXPECT_NEAR(child->transform().localScale().x, c->coloredNails[0]->transform().localScale().x, 1e-6);
    }
  EXPECT_EQ(copies, 3);
  EXPECT_NE(c->objectToBeRotated.get(), &obj("expression_4"));
  EXPECT_EQ(c->objectToBeRotated->name(), "expression_4");
}

TEST_F(Items, AnExpressionTakenAgainAfterAnotherReturnsToTheNailWithoutACopy) {
  c->applyExpressions(1);
  engine::Object& first = obj("expression_1");
  first.transform().setPosition(first.transform().position() + glm::vec3(0.5f, 0, 0));  // dragged aside
  c->applyExpressions(2);
  engine::Object& second = obj("expression_2");
  const glm::vec3 secondAt = second.transform().position();
  c->applyExpressions(1);
  EXPECT_EQ(e.world().countNamed("expression_1"), 1u);
  EXPECT_NEAR(glm::length(first.transform().position() - placeOf(1)), 0, 1e-4);
  EXPECT_EQ(second.transform().position(), secondAt);
  EXPECT_TRUE(shown("expression_2"));
}

TEST_F(Items, ADiamondKeepsItsOwnScaleButItsCopyTakesTheNails) {
  engine::Object& diamond = obj("diamond_2");
  const float sceneScale = diamond.transform().localScale().x;
  ASSERT_NE(sceneScale, c->coloredNails[0]->transform().localScale().x);
  c->applyDiamonds(2);
  EXPECT_FLOAT_EQ(diamond.transform().localScale().x, sceneScale);
  EXPECT_NEAR(glm::length(diamond.transform().position() - placeOf(1)), 0, 1e-4);
  c->applyDiamonds(2);
  engine::Object& copy = *c->objectToBeRotated;
  ASSERT_NE(&copy, &diamond);
  EXPECT_EQ(copy.tag(), "diamondMask");
  EXPECT_NEAR(copy.transform().localScale().x, c->coloredNails[0]->transform().localScale().x, 1e-6);
}

TEST_F(Items, ExpressionsAndDiamondsShareTheRepeatNumberAndAZeroNeverCopies) {
  c->applyExpressions(2);
  c->applyDiamonds(2);  // same number, other kind: a copy of the diamond
  EXPECT_EQ(e.world().countNamed("diamond_2"), 2u);
  c->currentMaskNumber = 0;
  c->applyDiamonds(2);
  EXPECT_EQ(e.world().countNamed("diamond_2"), 2u);
}

TEST_F(Items, OnlyOneJewelIsShownAndEachChoiceBringsUpTheWayOut) {
  c->applyJewelery(2);
  run(1.1);
  EXPECT_TRUE(shown("jewel_2"));
  EXPECT_FLOAT_EQ(obj("homeBtn").transform().localScale().x, 1);
  EXPECT_FLOAT_EQ(obj("cameraBtn").transform().localScale().x, 0.55f);
  EXPECT_FLOAT_EQ(obj("bgBtn").transform().localScale().x, 1);  // nothing shrinks
  obj("homeBtn").transform().setLocalScale({0, 0, 1});
  c->applyJewelery(4);
  run(1.1);
  int shownCount = 0;
  for (auto& j : c->jewelery) shownCount += j->get<engine::SpriteRenderer>()->enabled();
  EXPECT_EQ(shownCount, 1);
  EXPECT_TRUE(shown("jewel_4"));
  EXPECT_FLOAT_EQ(obj("homeBtn").transform().localScale().x, 1);
}

// Jewellery sits on the hand, out of the zoomed view: choosing one shows the whole hand for a
// moment, then the zoom goes back to the nail, after the last jewel chosen, and only while
// the nail is still at work.
TEST_F(Items, AJewelChosenOnAZoomedNailIsShownOnTheWholeHand) {
  engine::Object& hand = obj("zoomed_Object");
  auto at = [&](float x, float y, float scale) {
    const glm::vec3 p = hand.transform().localPosition();
    return std::abs(p.x - x) < 1e-3f && std::abs(p.y - y) < 1e-3f &&
           std::abs(hand.transform().localScale().x - scale) < 1e-3f;
  };
  const auto& view = salon::decorationSceneScript::kHandView;
  const auto& zoom = salon::decorationSceneScript::kNailZoom[0];
  ASSERT_TRUE(at(zoom.x, zoom.y, zoom.scale));
  c->applyJewelery(4);
  run(1.1);
  EXPECT_TRUE(at(view.x, view.y, view.scale)) << "the jewel is not in view";
  c->applyJewelery(1);  // another during the look: the first look does not end it
  run(1.5);
  EXPECT_TRUE(at(view.x, view.y, view.scale));
  run(1.8);
  EXPECT_TRUE(at(zoom.x, zoom.y, zoom.scale)) << "the zoom did not come back to the nail";
  // The nail finished during a look: the hand view stays.
  c->applyJewelery(2);
  finishNail();
  run(2.5);
  EXPECT_TRUE(at(view.x, view.y, view.scale));
}

TEST_F(Items, ItemNumbersWithoutAnEntryAreLoggedAndSkipped) {
  struct Case {
    void (salon::decorationSceneScript::*apply)(int);
    int number;
    const char* list;
  };
  const Case cases[] = {
      {&salon::decorationSceneScript::applyAnimalMask, 0, "animalMasks"},
      {&salon::decorationSceneScript::applyPatters, 99, "patternMasks"},
      {&salon::decorationSceneScript::applyExpressions, -1, "expressionMasks"},
      {&salon::decorationSceneScript::applyStickers, 9, "stickersMasks"},
      {&salon::decorationSceneScript::applyDiamonds, 7, "diamondsMasks"},
      {&salon::decorationSceneScript::applyTatoos, 0, "tatoosMasks"},
      {&salon::decorationSceneScript::applyJewelery, 6, "jewelery"},
  };
  salon::decorationSceneScript* controller = c;
  for (const Case& k : cases) {
    log->lines.clear();
    (controller->*k.apply)(k.number);
    ASSERT_EQ(errors(), 1u) << k.list;
    EXPECT_NE(errorTexts()[0].find(k.list), std::string::npos) << errorTexts()[0];
  }
  // A choice pending with a number that has no entry is logged when the panel closes.
  c->animalMaskNumber = 12;
  c->isDone = true;
  c->iterationNumber = 1;
  log->lines.clear();
  c->showNextGrid();
  EXPECT_EQ(errors(), 1u);
  EXPECT_FALSE(c->isDone);
  // A nail number past the end when an item is placed.
  game().selectedNailNumber = 8;
  log->lines.clear();
  c->applyStickers(1);
  ASSERT_EQ(errors(), 1u);
  EXPECT_NE(errorTexts()[0].find("coloredNails"), std::string::npos);
  EXPECT_TRUE(shown("sticker_1"));
}

TEST_F(Items, DraggingAnExpressionMovesItAndMakesItTheOneThatTurns) {
  c->applyExpressions(3);
  c->applyAnimalMask(1);
  engine::Object& face = obj("expression_3");
  ASSERT_EQ(c->objectToBeRotated.get(), &obj("animal_1"));
  // Pick the face where the animal does not cover it, near the middle of its picture.
  face.transform().setPosition(face.transform().position() + glm::vec3(1.5f, 0.6f, 0));
  const glm::vec2 start = glm::vec2(face.transform().position());
  const auto picture = face.get<engine::BoxCollider>()->worldCorners();
  const glm::vec2 grip = (picture[0] + picture[2]) * 0.5f + glm::vec2(0.05f, -0.05f);
  log->lines.clear();
  pointerAt(grip, true);
  frames(1);
  EXPECT_EQ(log->count("Inside"), 1u);
  EXPECT_EQ(c->objectToBeRotated.get(), &face);
  for (int i = 1; i <= 10; ++i) {
    pointerAt(grip + glm::vec2(0.05f * i, 0.03f * i), true);
    frames(1);
  }
  EXPECT_EQ(log->count("Inside"), 11u);
  pointerAt(grip + glm::vec2(0.5f, 0.3f), false);
  frames(1);
  EXPECT_NEAR(face.transform().position().x, start.x + 0.5f, 1e-3);
  EXPECT_NEAR(face.transform().position().y, start.y + 0.3f, 1e-3);
  frames(5);
  EXPECT_NEAR(face.transform().position().x, start.x + 0.5f, 1e-3);  // stays where it was let go
}
