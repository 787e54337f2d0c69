// Painting with the brush, dot by dot, through the pointer.
#include <cmath>
#include <set>

#include "scene_fixture.h"

using namespace decoration_testing;

namespace {

struct Box {
  glm::vec2 lo, hi;
};
Box boxOf(const engine::BoxCollider& c) {
  const auto k = c.worldCorners();
  Box b{k[0], k[0]};
  for (glm::vec2 p : k) {
    b.lo = glm::min(b.lo, p);
    b.hi = glm::max(b.hi, p);
  }
  return b;
}
// How far two upright boxes reach into each other (negative: the gap between them).
float overlap(const Box& a, const Box& b) {
  return std::min(std::min(a.hi.x - b.lo.x, b.hi.x - a.lo.x), std::min(a.hi.y - b.lo.y, b.hi.y - a.lo.y));
}

}  // namespace

class Painting : public DecorationScene {
 protected:
  void SetUp() override {
    DecorationScene::SetUp();
    run(2);
    press("nail_1");  // the thumb: not turned, so the dots stay upright on screen
    run(1.1);
    press("thickBtnBtn");
    run(1.1);
  }
  std::vector<engine::Object*> dotsOf(int nail) {
    std::vector<engine::Object*> out;
    for (auto& d : c->coloredNails[nail - 1]->children()) out.push_back(d.get());
    return out;
  }
  // Drags the brush tip along the points; returns the live paint area's box of every frame.
  std::vector<Box> drag(const std::vector<glm::vec2>& path, int nail = 1) {
    std::vector<Box> live;
    auto* area = c->maskColliders[nail - 1]->get<engine::BoxCollider>();
    pointerAt(path.front(), true);
    frames(1);
    for (size_t i = 1; i < path.size(); ++i) {
      pointerAt(path[i], true);
      frames(1);
      EXPECT_TRUE(area->enabled());
      live.push_back(boxOf(*area));
    }
    pointerAt(path.back(), false);
    frames(1);
    EXPECT_FALSE(area->enabled());
    return live;
  }
  static std::vector<glm::vec2> line(glm::vec2 from, glm::vec2 to, int steps) {
    std::vector<glm::vec2> out;
    for (int i = 0; i <= steps; ++i) out.push_back(from + (to - from) * (static_cast<float>(i) / steps));
    return out;
  }
};

TEST_F(Painting, TheBrushColoursTheDotsItPassesOverAndOnlyThose) {
  press("color_4");
  const engine::Sprite lilac = c->nailsDotCollection[3];
  const auto live = drag(line({-0.9f, 0.9f}, {0.7f, 1.9f}, 40));
  int painted = 0, untouched = 0;
  for (engine::Object* dot : dotsOf(1)) {
    const Box d = boxOf(*dot->get<engine::BoxCollider>());
    float best = -1e9f;
    for (const Box& a : live) best = std::max(best, overlap(a, d));
    const bool isPainted = dot->get<engine::SpriteRenderer>()->sprite == lilac;
    if (best > 1e-3f) {
      EXPECT_TRUE(isPainted) << dot->name();
      EXPECT_EQ(dot->get<engine::SpriteMask>()->sprite, lilac) << dot->name();
      ++painted;
    } else if (best < -1e-3f) {
      EXPECT_FALSE(isPainted) << dot->name();
      EXPECT_TRUE(dot->get<engine::SpriteRenderer>()->sprite.empty()) << dot->name();
      ++untouched;
    }
  }
  EXPECT_GT(painted, 10);
  EXPECT_GT(untouched, 30);
  // The brush went back to where it was pressed and hides again.
  EXPECT_FALSE(rendererEnabled("brush_red"));
  EXPECT_NEAR(obj("brush_red").transform().position().x, -0.9f - 2.29f, 1e-3);
}

// The brush shows the colour it paints, in the brush while it paints too; a colour
// picked again after another brings its own brush back.
TEST_F(Painting, TheBrushTipShowsTheChosenColour) {
  auto* brush = obj("brush_red").get<engine::SpriteRenderer>();
  ASSERT_TRUE(brush);
  ASSERT_EQ(c->brushes.size(), c->nailsDotCollection.size());
  for (int colour : {5, 1, 8, 5}) {
    press("color_" + std::to_string(colour));
    EXPECT_EQ(brush->sprite, c->brushes[colour - 1]) << "colour " << colour;
    drag(line({-0.8f, 1.0f}, {-0.2f, 1.0f}, 6));
    EXPECT_EQ(brush->sprite, c->brushes[colour - 1]) << "after painting with colour " << colour;
  }
  // The pictures themselves differ: each tip is drawn in its polish colour.
  std::set<std::string> pictures;
  for (const engine::Sprite& b : c->brushes) pictures.insert(b.name);
  EXPECT_EQ(pictures.size(), c->brushes.size());
}

TEST_F(Painting, AChangedColourPaintsOnlyTheDotsTouchedAfterIt) {
  press("color_3");
  drag(line({-0.8f, 1.0f}, {-0.2f, 1.0f}, 12));
  press("color_5");
  drag(line({0.2f, 1.8f}, {0.8f, 1.8f}, 12));
  std::set<std::string> colours;
  int coral = 0, sky = 0;
  for (engine::Object* dot : dotsOf(1)) {
    const auto& s = dot->get<engine::SpriteRenderer>()->sprite;
    if (s == c->nailsDotCollection[2]) {
      ++coral;
      EXPECT_LT(dot->transform().position().x, 0) << dot->name();
    }
    if (s == c->nailsDotCollection[4]) {
      ++sky;
      EXPECT_GT(dot->transform().position().x, 0) << dot->name();
    }
  }
  EXPECT_GT(coral, 3);
  EXPECT_GT(sky, 3);
  EXPECT_EQ(game().nailSelectedColor, 5);
  EXPECT_EQ(c->maskk->get<engine::SpriteRenderer>()->sprite, c->nailsDotCollection[4]);
}

TEST_F(Painting, APressAnywhereInPaintingModeBringsTheBrushTipThere) {
  press("color_1");
  EXPECT_TRUE(game().paintingFlag);
  EXPECT_FALSE(buttonEnabled("handBtn"));
  const glm::vec2 at{1.3f, 2.6f};
  pointerAt(at, true);
  frames(1);
  EXPECT_TRUE(rendererEnabled("brush_red"));
  const glm::vec3 brush = obj("brush_red").transform().position();
  EXPECT_NEAR(brush.x, at.x - 2.29f, 1e-3);
  EXPECT_NEAR(brush.y, at.y + 1.35f, 1e-3);
  pointerAt(at, false);
  frames(1);
}

TEST_F(Painting, TheNextButtonStillAnswersWhileTheBrushIsArmed) {
  press("color_2");
  press("nextBtn");
  EXPECT_EQ(linesStartingWith("Iteration_Number: ").size(), 1u);
  EXPECT_FALSE(colliderEnabled(obj("brush_red")));
  run(1);  // the hand button comes back once the stage has changed
  EXPECT_TRUE(buttonEnabled("handBtn"));
}

TEST_F(Painting, TheBrushPaintsOnlyTheDotsOfTheNailAtWork) {
  // The thumb is finished unpainted; its dots stay on it. Then the index is zoomed and armed.
  press("handBtn");
  run(1.2);
  press("nail_2");
  run(1.1);
  press("thickBtnBtn");
  run(1.1);
  press("color_6");
  const engine::Sprite blue = c->nailsDotCollection[5];
  // A stroke from the index's middle to the nearest thumb dot in the free view, and past it.
  const glm::vec2 index = glm::vec2(c->coloredNails[1]->transform().position());
  glm::vec2 thumb{1e9f};
  for (engine::Object* dot : dotsOf(1)) {
    const glm::vec2 p = glm::vec2(dot->transform().position());
    if (std::fabs(p.x) < 7 && p.y > -2 && p.y < 4.8 && glm::length(p - index) < glm::length(thumb - index)) thumb = p;
  }
  ASSERT_LT(std::fabs(thumb.x), 7.5f) << "no thumb dot in view";
  const auto live = drag(line(index, thumb + (thumb - index) * 0.1f, 60), 2);
  int reached = 0;
  for (engine::Object* dot : dotsOf(1)) {
    const Box d = boxOf(*dot->get<engine::BoxCollider>());
    for (const Box& a : live)
      if (overlap(a, d) > 1e-3f) {
        ++reached;
        break;
      }
    EXPECT_TRUE(dot->get<engine::SpriteRenderer>()->sprite.empty()) << dot->name();
  }
  EXPECT_GT(reached, 0) << "the stroke never reached the thumb";
  int painted = 0;
  for (engine::Object* dot : dotsOf(2)) painted += dot->get<engine::SpriteRenderer>()->sprite == blue;
  EXPECT_GT(painted, 3);
}
