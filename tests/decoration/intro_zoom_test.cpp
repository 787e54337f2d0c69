// Scene start, the intro, and choosing a nail.
#include <cmath>

#include "decoration/Mask_Script.h"
#include "scene_fixture.h"

using namespace decoration_testing;

namespace {

struct Zoom {
  float x, y, rz;
};
// Entry n - 1 is where zoomed_Object ends up for nail n, with rz in degrees. These are positions
// of the object that is moved, not of the nail, which lands near the middle of the free view.
constexpr Zoom kZoom[5] = {{-10.1f, -7.5f, 0}, {-15.1f, -6.3f, 10.052f}, {-18.6f, -2.8f, 10.052f},
                           {-16.8f, 0.4f, 10.052f}, {-7.9f, 5.42f, 10.052f}};

// Maps an angle above 180 to its negative equal, so 350 becomes -10. Without it a tiny negative
// turn could read as 359.9999 and miss the 0 expected for the first nail; here it gives -0.0001.
float signedZ(engine::Object& o) {
  float z = o.transform().eulerAngles().z;
  return z > 180 ? z - 360 : z;
}

}  // namespace

using Intro = DecorationScene;

TEST_F(Intro, ShowsTheChosenHandForEveryHand) {
  for (int hand = 1; hand <= 4; ++hand) {
    load(hand);
    EXPECT_EQ(obj("hand").get<engine::SpriteRenderer>()->sprite, c->hands[hand - 1]) << hand;
    EXPECT_EQ(errors(), 0u) << hand;
  }
}

TEST_F(Intro, AHandSelectionThatIsNoHandIsLoggedAndShowsTheFirstHand) {
  for (int hand : {0, 5, -2}) {
    load(hand);
    EXPECT_EQ(obj("hand").get<engine::SpriteRenderer>()->sprite, c->hands[0]) << hand;
    ASSERT_EQ(errors(), 1u) << hand;
    EXPECT_NE(errorTexts()[0].find("handSelection"), std::string::npos);
  }
}

TEST_F(Intro, ButtonsGrowTogetherAfterHalfASecondAndTheCalloutFollowsAtOneAndAHalf) {
  game().paintingFlag = true;
  game().counter = 7;
  frames(1);
  EXPECT_FLOAT_EQ(e.mainCamera()->aspect, 1.5f);
  EXPECT_FALSE(game().paintingFlag);
  EXPECT_EQ(game().counter, 0);
  EXPECT_TRUE(c->glPlBoolCanRotate());
  EXPECT_EQ(c->glPrIntCurrentLaps, c->glPlIntLapsBeforeStopping);
  auto& callout = *c->decorationSceneCallouts[8];
  // The first frame has already run, so this brings the time to 0.5 seconds, where the buttons
  // must still have scale 0; the two frames after it carry them past the delay.
  run(0.5 - kFrame);
  for (const char* name : {"bgBtn", "thickBtnBtn", "handBtn"}) EXPECT_FLOAT_EQ(obj(name).transform().localScale().x, 0);
  frames(2);
  for (const char* name : {"bgBtn", "thickBtnBtn", "handBtn"}) EXPECT_GT(obj(name).transform().localScale().x, 0) << name;
  EXPECT_EQ(callout.playCount(), 0u);
  run(0.97);
  EXPECT_EQ(callout.playCount(), 0u);
  frames(2);
  EXPECT_EQ(callout.playCount(), 1u);
  for (const char* name : {"bgBtn", "thickBtnBtn", "handBtn"}) EXPECT_FLOAT_EQ(obj(name).transform().localScale().x, 1);
}

TEST_F(Intro, EachNailZoomsToItsPlacementAndIsMarkedAsChosen) {
  for (int n = 1; n <= 5; ++n) {
    // Nails 1 to 5 load hands 2, 3, 4, 1 and 2, so each hand is used at least once.
    load(1 + (n % 4));
    run(2);
    const size_t templatesBefore = e.world().countNamed("msk");
    press("nail_" + std::to_string(n));
    EXPECT_EQ(game().selectedNailNumber, n);
    EXPECT_EQ(e.world().countNamed("msk"), templatesBefore + 1);
    EXPECT_EQ(c->IndicatorLists[n - 1]->name(), "item");
    EXPECT_EQ(c->nailButtons[n - 1]->name(), "item");
    EXPECT_EQ(c->IndicatorParticles[n - 1]->object().name(), "item");
    // Choosing one nail switches off the colliders and markers of all five, so that no second nail
    // can be pressed while the view is zoomed.
    for (int k = 1; k <= 5; ++k) {
      EXPECT_FALSE(colliderEnabled(*c->nailButtons[k - 1])) << n << "/" << k;
      EXPECT_FALSE(c->IndicatorLists[k - 1]->activeSelf()) << n << "/" << k;
      EXPECT_FALSE(c->IndicatorParticles[k - 1]->playing()) << n << "/" << k;
    }
    EXPECT_TRUE(buttonEnabled("handBtn"));
    EXPECT_FALSE(buttonEnabled("thickBtnBtn"));
    run(1.0);
    engine::Object& zoomed = obj("zoomed_Object");
    EXPECT_NEAR(zoomed.transform().position().x, kZoom[n - 1].x, 1e-4) << n;
    EXPECT_NEAR(zoomed.transform().position().y, kZoom[n - 1].y, 1e-4) << n;
    EXPECT_NEAR(zoomed.transform().localScale().x, 5.058218f, 1e-5) << n;
    EXPECT_NEAR(signedZ(zoomed), kZoom[n - 1].rz, 1e-3) << n;
    EXPECT_TRUE(buttonEnabled("thickBtnBtn"));
    EXPECT_EQ(c->decorationSceneCallouts[0]->playCount(), 1u);

    // The zoomed nail sits in the middle of the free view above the panel strip.
    const glm::vec3 nail = c->coloredNails[n - 1]->transform().position();
    EXPECT_NEAR(nail.x, 0, 0.3) << n;
    // The free view runs from the strip's top at y = -2.19 up to 5, so its middle is (5 - 2.19) /
    // 2 = 1.405.
    EXPECT_NEAR(nail.y, (5 - 2.19) / 2, 0.05) << n;
    for (glm::vec2 corner : c->nailButtons[n - 1]->get<engine::BoxCollider>()->worldCorners()) {
      EXPECT_GT(corner.y, -2.19f) << n;
      EXPECT_LT(corner.y, 5) << n;
      // Half the view's width: its half height of 5 times the aspect of 1.5.
      EXPECT_LT(std::fabs(corner.x), 7.5f) << n;
    }
  }
}

TEST_F(Intro, ChoosingANailCoversItWithPaintDotsClippedToItsOutline) {
  run(2);
  for (int n = 1; n <= 5; ++n) {
    press("nail_" + std::to_string(n));
    frames(2);
    engine::Object& layer = *c->coloredNails[n - 1];
    ASSERT_GE(layer.children().size(), 70u) << n;
    const auto* clip = layer.get<engine::SpriteMask>();
    const std::string& areaTag = c->maskColliders[n - 1]->get<salon::Mask_Script>()->Tag_String;
    for (auto& dot : layer.children()) {
      EXPECT_EQ(dot->tag(), areaTag);  // the nail's own dots: no other nail's brush reaches them
      auto* r = dot->get<engine::SpriteRenderer>();
      EXPECT_EQ(r->mask.get(), clip);
      EXPECT_EQ(r->maskInteraction, engine::MaskInteraction::insideMask);
      EXPECT_TRUE(r->sprite.empty());  // unpainted
    }
    // Painted all over, the round dots leave no gap anywhere on the nail's box.
    const float radius = 0.5f * layer.children()[0]->get<engine::SpriteRenderer>()->size.x *
                         layer.children()[0]->transform().lossyScale().x;
    // u and v go from edge to edge of the mask's box, with 0 at its centre. Each sampled point
    // must lie closer to some dot's centre than the dots' world radius, or painting would leave a
    // hole there.
    for (float u = -0.5f; u <= 0.5f; u += 0.1f)
      for (float v = -0.5f; v <= 0.5f; v += 0.1f) {
        const glm::vec3 p = layer.transform().localToWorld({u * clip->size.x, v * clip->size.y, 0});
        float nearest = 1e9f;
        for (auto& dot : layer.children())
          nearest = std::min(nearest, glm::length(glm::vec2(dot->transform().position()) - glm::vec2(p)));
        EXPECT_LT(nearest, radius) << "nail " << n << " at " << u << ", " << v;
      }
    // Back to the hand view, since the nails cannot be pressed while zoomed. The nail just chosen
    // stays off, so the loop takes a new one each time.
    press("handBtn");
    run(1.2);
  }
}

TEST_F(Intro, AChosenNailStaysOffWhenTheHandViewReturns) {
  run(2);
  press("nail_2");
  run(1.2);
  press("handBtn");
  run(1.2);
  EXPECT_FALSE(colliderEnabled(*c->nailButtons[1]));
  EXPECT_FALSE(c->IndicatorLists[1]->activeSelf());
  EXPECT_FALSE(c->IndicatorParticles[1]->playing());
  for (int k : {0, 2, 3, 4}) {
    EXPECT_TRUE(colliderEnabled(*c->nailButtons[k])) << k;
    EXPECT_TRUE(c->nailButtons[k]->get<engine::SpriteButton>()->enabled()) << k;
    EXPECT_TRUE(c->IndicatorLists[k]->activeSelf()) << k;
    EXPECT_TRUE(c->IndicatorParticles[k]->playing()) << k;
  }
}

TEST_F(Intro, ZoomButtonsResizeTheItemAtASteadySpeedWithinTheirLimits) {
  engine::Object& item = obj("animal_1");
  c->objectToBeRotated = &item;
  auto scaleOf = [&] { return glm::vec2(item.transform().localScale()); };
  struct Case {
    float from;
    bool grow;
    float limit;
  };
  // The second case starts above the upper limit, so zooming in from 0.3 has to shrink the item to
  // 0.2.
  const Case cases[] = {{0.12f, true, 0.2f}, {0.3f, true, 0.2f}, {0.12f, false, 0.01f}, {0.02f, false, 0.01f}};
  for (const Case& k : cases) {
    item.transform().setLocalScale({k.from, k.from, 1});
    k.grow ? c->zoomInFun() : c->zoomDownFun();
    run(1.0);
    // 0.05 per second along the (x, y) scale, toward the limit from either side.
    const float moved = glm::length(scaleOf() - glm::vec2(k.from));
    // Both axes change by the same amount, so the path is sqrt(2) times the difference. From 0.12
    // to 0.2 that is about 0.113, so one second covers 0.05 of it; from 0.02 to 0.01 it is about
    // 0.014, so the limit is reached within the second.
    const float distance = std::fabs(k.limit - k.from) * std::sqrt(2.0f);
    EXPECT_NEAR(moved, std::min(0.05f, distance), 1e-3) << k.from << (k.grow ? " in" : " down");
    // The longest path, 0.12 to 0.01, is about 0.156 and takes some 3.1 seconds, so the rest of
    // the 40 seconds shows that the item stays at its limit.
    run(40);
    EXPECT_FLOAT_EQ(scaleOf().x, k.limit) << k.from;
    EXPECT_FLOAT_EQ(scaleOf().y, k.limit) << k.from;
  }
  // Letting go stops the item where it is.
  item.transform().setLocalScale({0.12f, 0.12f, 1});
  c->zoomInFun();
  run(0.5);
  c->stopZoomingFun();
  const glm::vec2 stopped = scaleOf();
  run(1);
  EXPECT_EQ(scaleOf(), stopped);
  // Without this the stop check would also pass if the item had never begun to grow.
  EXPECT_GT(stopped.x, 0.12f);
}

TEST_F(Intro, NailNumbersWithoutEntriesAreLoggedAndSkipped) {
  for (int n : {0, 6, -1}) {
    load(1);
    c->nailSelectedFun(n);
    EXPECT_GE(errors(), 4u) << n;  // one line per per-nail list
    for (const char* list : {"nailButtons", "IndicatorLists", "IndicatorParticles", "maskColliders"}) {
      bool named = false;
      for (auto& t : errorTexts()) named |= t.find(list) != std::string::npos;
      EXPECT_TRUE(named) << list << " for nail " << n;
    }
    run(1.5);
    // Nothing was renamed and the hand did not move; the zoom itself still counts as chosen.
    EXPECT_EQ(e.world().countNamed("item"), 0u);
    // -1 is the x at which zoomed_Object rests, and no entry of kZoom has it, so a zoom to any
    // nail would show here.
    EXPECT_NEAR(obj("zoomed_Object").transform().position().x, -1, 1e-5);
  }
}
