// The paint area: the dot grid laid over a nail, and the dots it colours.
#include <gtest/gtest.h>

#include <algorithm>

#include "decoration/Mask_Script.h"
#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "platform/collider.h"
#include "support/frame.h"
#include "support/log_capture.h"

using salon::decorationSceneScript;
using salon::Mask_Script;

namespace {

using testing_support::kFrame;

// A controller with a paint dot, and one paint area with its corner points and holder.
class Paint : public ::testing::Test {
 protected:
  // Builds everything the paint area needs but leaves the area switched off, since the grid is
  // made only after the script is enabled and the corner points must be in place by then.
  // GameManager is shared by all tests in the process, so a test that depends on the chosen colour
  // sets it itself.
  void SetUp() override {
    salon::GameManager::Instance().handSelection = 1;
    controller = &e.create("controller").add<decorationSceneScript>();
    // Colour numbers count from 1: colour 2 is the entry at index 1, dot_blue.
    controller->nailsDotCollection = {{"dot_red"}, {"dot_blue"}, {"dot_mint"}};
    // The dot that the grid copies. Its tag matches the area's Tag_String below, and its sprite
    // name tells an untouched dot from a coloured one.
    engine::Object& dot = e.create("msk");
    dot.setTag("dotsA");
    dot.add<engine::SpriteRenderer>().sprite = {"unpainted"};
    dot.add<engine::SpriteMask>();
    dot.add<engine::BoxCollider>().size = {0.07f, 0.07f};
    controller->maskk = &dot;

    holder = &e.create("holder");
    holder->add<engine::SpriteMask>().sprite = {"nail_shape"};
    startPoint = &e.create("start");
    endPoint = &e.create("end");
    engine::Object& area = e.create("paintArea");
    areaCollider = &area.add<engine::BoxCollider>();
    areaCollider->isTrigger = true;
    // Off, so that the area meets no dots while the grid is built; only the test of a live area
    // turns it on.
    areaCollider->setEnabled(false);
    paint = &area.add<Mask_Script>();
    paint->setEnabled(false);
    paint->start_point = startPoint;
    paint->end_point = endPoint;
    paint->zoom_obj = holder;
    paint->Tag_String = "dotsA";
  }

  // Dots made by the grid: the holder's children.
  std::vector<engine::Object*> dots() const {
    // The pointers are borrowed from the holder. They come in the order the dots were made, row by
    // row from the top, and tests index them that way.
    std::vector<engine::Object*> out;
    for (auto& child : holder->children()) out.push_back(child.get());
    return out;
  }
  // Start is the top left corner and end the bottom right. The points are placed before the script
  // is enabled, and one step then lets it build the grid.
  void buildGrid(glm::vec2 start, glm::vec2 end) {
    startPoint->transform().setPosition({start, 0});
    endPoint->transform().setPosition({end, 0});
    paint->setEnabled(true);
    e.step(kFrame);
  }
  static const engine::Sprite& spriteOf(engine::Object* o) { return o->get<engine::SpriteRenderer>()->sprite; }

  // Owns the objects that the pointers below refer to; each test gets a fresh one with its
  // fixture.
  engine::Engine e;
  decorationSceneScript* controller = nullptr;
  engine::Object* holder = nullptr;
  engine::Object* startPoint = nullptr;
  engine::Object* endPoint = nullptr;
  engine::BoxCollider* areaCollider = nullptr;
  Mask_Script* paint = nullptr;
};

}  // namespace

// Dots stand 0.075 apart. From x = 0 the columns are 0, 0.075 and 0.15, as 0.225 would pass the
// end at 0.2; the rows go down from 0.2 to 0.05 in the same way.
TEST_F(Paint, TheGridStartsAtTheStartPointAndStopsShortOfTheEnd) {
  buildGrid({0, 0.2f}, {0.2f, 0});
  const auto made = dots();
  ASSERT_EQ(made.size(), 9u);
  const float xs[] = {0, 0.075f, 0.15f};
  const float ys[] = {0.2f, 0.125f, 0.05f};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const glm::vec3 p = made[row * 3 + col]->transform().position();
      EXPECT_NEAR(p.x, xs[col], 1e-5) << row << "," << col;
      EXPECT_NEAR(p.y, ys[row], 1e-5) << row << "," << col;
      EXPECT_EQ(p.z, 0);
    }
  // Named after the area, then row and column, both from 0: index 4 is row 1, column 1.
  EXPECT_EQ(made[4]->name(), "paintArea_1_1");
  EXPECT_EQ(made[4]->tag(), "dotsA");
}

// A dot needs a start strictly above and strictly left of the end; being level on either axis
// already gives none.
TEST_F(Paint, GridsThatMakeNoDots) {
  struct Case {
    const char* what;
    glm::vec2 start, end;
  };
  const Case cases[] = {
      {"start below the end", {0, 0}, {0.2f, 0.2f}},
      {"start level with the end", {0, 0.1f}, {0.2f, 0.1f}},
      {"start right of the end: rows without dots", {0.3f, 0.2f}, {0.2f, 0}},
      {"start at the end's x", {0.2f, 0.2f}, {0.2f, 0}},
  };
  for (const Case& k : cases) {
    // Adds a new controller, holder, corner points and area to the same engine and points the
    // members at them, so dots() sees only the grid of this case.
    SetUp();
    buildGrid(k.start, k.end);
    EXPECT_TRUE(dots().empty()) << k.what;
  }
}

// The holder's scale and turn must be cancelled out in each dot: for a world size of 1.5 under a
// scale of 0.12 the local scale has to be 12.5. The spacing stays 0.075 whatever the dot's scale.
TEST_F(Paint, DotsKeepTheirWorldPlacementUnderATurnedAndScaledHolder) {
  holder->transform().setPosition({1, -1, 0});
  holder->transform().setLocalScale({0.12f, 0.12f, 1});
  holder->transform().setLocalEulerAngles({0, 0, 30});
  controller->maskk->transform().setLocalScale({1.5f, 1.5f, 1});
  buildGrid({-0.1f, 0.1f}, {0.0f, 0.0f});
  const auto made = dots();
  ASSERT_EQ(made.size(), 4u);
  for (engine::Object* d : made) {
    EXPECT_EQ(d->parent(), holder);
    EXPECT_NEAR(d->transform().lossyScale().x, 1.5f, 1e-4);  // the copied dot's world size
    EXPECT_NEAR(d->transform().eulerAngles().z, 0, 1e-3);    // no rotation in the world
  }
  EXPECT_NEAR(made[3]->transform().position().x, -0.025f, 1e-5);
  EXPECT_NEAR(made[3]->transform().position().y, 0.025f, 1e-5);
}

TEST_F(Paint, DotsCopyThePaintDotAsItIsAndAreClippedToTheNail) {
  buildGrid({0, 0.2f}, {0.2f, 0});
  for (engine::Object* d : dots()) {
    auto* r = d->get<engine::SpriteRenderer>();
    EXPECT_EQ(r->sprite.name, "unpainted");
    EXPECT_EQ(r->maskInteraction, engine::MaskInteraction::insideMask);
    // Clipped by the holder's mask in particular, as each dot carries a SpriteMask of its own too.
    EXPECT_EQ(r->mask.get(), holder->get<engine::SpriteMask>());
  }
}

// Nails can be left and taken up again, so a second grid would lay unpainted dots over the painted
// ones.
TEST_F(Paint, EnablingASecondTimeBuildsNoSecondGrid) {
  buildGrid({0, 0.2f}, {0.2f, 0});
  paint->setEnabled(false);
  e.step(kFrame);
  paint->setEnabled(true);
  e.step(kFrame);
  EXPECT_EQ(dots().size(), 9u);
}

TEST_F(Paint, DotsOfTheAreaTagTakeTheChosenColourAndOthersNever) {
  buildGrid({0, 0.2f}, {0.2f, 0});
  salon::GameManager::Instance().nailSelectedColor = 2;
  engine::Object* ours = dots()[0];
  engine::Object& stranger = e.create("other dot");
  stranger.setTag("dotsB");
  stranger.add<engine::SpriteRenderer>().sprite = {"unpainted"};
  auto& strangerCollider = stranger.add<engine::BoxCollider>();

  // The trigger is called by hand, so only the tag check and the colour lookup are tested here,
  // not the collision itself.
  paint->onTriggerEnter(*ours->get<engine::BoxCollider>());
  paint->onTriggerEnter(strangerCollider);
  EXPECT_EQ(spriteOf(ours).name, "dot_blue");
  EXPECT_EQ(ours->get<engine::SpriteMask>()->sprite.name, "dot_blue");
  EXPECT_EQ(spriteOf(&stranger).name, "unpainted");
}

TEST_F(Paint, AColourNumberWithoutAnEntryLogsAndLeavesTheDot) {
  buildGrid({0, 0.2f}, {0.2f, 0});
  engine::Object* dot = dots()[0];
  // With three entries the valid numbers are 1 to 3; these lie just outside at both ends, and one
  // is negative.
  for (int colour : {0, 4, -1}) {
    // A new capture for each colour, so that the count of one line holds for this call alone.
    testing_support::LogCapture log(e.log());
    salon::GameManager::Instance().nailSelectedColor = colour;
    paint->onTriggerEnter(*dot->get<engine::BoxCollider>());
    EXPECT_EQ(spriteOf(dot).name, "unpainted") << colour;
    ASSERT_EQ(log.lines.size(), 1u) << colour;
    EXPECT_EQ(log.lines[0].level, engine::LogLevel::Error);
    EXPECT_NE(log.lines[0].text.find("nailsDotCollection"), std::string::npos);
  }
}

TEST_F(Paint, ALiveAreaColoursOnlyTheDotsItOverlaps) {
  buildGrid({0, 0.3f}, {0.3f, 0});  // 4 x 4 dots, 0.075 apart
  salon::GameManager::Instance().nailSelectedColor = 3;
  // A small area over the dot at (0.075, 0.225) only.
  engine::Object& area = paint->object();
  // The area spans x from 0.065 to 0.085. The dot there reaches from 0.04 to 0.11 and the next
  // begins at 0.115, so no neighbour is touched.
  area.transform().setPosition({0.075f, 0.225f, 0});
  areaCollider->size = {0.02f, 0.02f};
  areaCollider->setEnabled(true);
  e.step(kFrame);
  int painted = 0;
  for (engine::Object* d : dots())
    if (spriteOf(d).name == "dot_mint") {
      ++painted;
      EXPECT_EQ(d->name(), "paintArea_1_1");
    }
  EXPECT_EQ(painted, 1);
  // Moving across a row paints what it passes over, and nothing else.
  for (float x = 0.075f; x <= 0.2251f; x += 0.0375f) {
    // Moves by half the spacing, so no dot is jumped over; at x = 0.1125 the area touches two dots
    // at once. The loop's bound lies slightly past 0.225 so that rounding does not drop the last
    // position.
    area.transform().setPosition({x, 0.225f, 0});
    e.step(kFrame);
  }
  std::vector<std::string> names;
  for (engine::Object* d : dots())
    if (spriteOf(d).name == "dot_mint") names.push_back(d->name());
  EXPECT_EQ(names, (std::vector<std::string>{"paintArea_1_1", "paintArea_1_2", "paintArea_1_3"}));
}

TEST(PaintCreation, SaysHelloAndPublishesItself) {
  engine::Engine e;
  // Has to listen before the script is added, because the greeting is logged during add, without
  // any step.
  testing_support::LogCapture log(e.log());
  engine::Object& o = e.create("area");
  auto& paint = o.add<Mask_Script>();
  EXPECT_EQ(log.count("Hello"), 1u);
  EXPECT_EQ(Mask_Script::instance.get(), &paint);
}
