// What the decoration code expects of its scene file and of the paint-dot template.
#include <set>

#include "decoration/Mask_Script.h"
#include "platform/reflect.h"
#include "scene_fixture.h"

using namespace decoration_testing;

namespace {

// What a button calls, in a form that is easy to compare. An empty argument means that the
// operation is called without a number, which is different from 0.
struct Bound {
  std::string name;
  std::string operation;
  std::optional<int> argument;
};

}  // namespace

// Reads the scene just as it was loaded, with no frames run, so the values are the start state of
// the scene file. The checks pin names, list orders and numbers that the controller and the other
// tests rely on.
class SceneContract : public DecorationScene {
 protected:
  // The operation a pressed object calls: a sprite toolkit button's click or a UI button's.
  std::optional<Bound> boundTo(const std::string& name) {
    engine::Object& o = obj(name);
    const engine::Binding* b = nullptr;
    // The click is preferred, and the press binding counts only when there is no click.
    if (auto* s = o.get<engine::SpriteButton>()) b = s->onClick.empty() ? &s->onPress : &s->onClick;
    // If an object has both kinds of button, the UI button's first click binding wins.
    if (auto* u = o.get<engine::Button>(); u && !u->onClick.empty()) b = &u->onClick.front();
    // An unbound button becomes an empty result, so the caller reports the name instead of
    // following a null pointer.
    if (!b || b->empty()) return std::nullopt;
    // The binding must point at the very object that holds the loaded controller. The component is
    // matched by its name as text, so renaming the class means changing the scene file too.
    EXPECT_EQ(b->target.get(), &c->object()) << name;
    EXPECT_EQ(b->component, "decorationSceneScript") << name;
    return Bound{name, b->operation, b->argument};
  }
  void expectBound(const std::string& name, const std::string& operation, std::optional<int> argument = {}) {
    auto b = boundTo(name);
    // A failed ASSERT leaves this helper only; the calling test goes on to its next button.
    ASSERT_TRUE(b) << name;
    EXPECT_EQ(b->operation, operation) << name;
    EXPECT_EQ(b->argument, argument) << name;
  }
};

// These lookups go by text, so an object renamed in the scene file shows up here by name rather
// than as a failure somewhere in play.
TEST_F(SceneContract, EveryObjectAndTagTheCodeLooksUpIsThere) {
  for (const char* name : {"bgBtn", "thickBtnBtn", "handBtn", "zoomInBtn", "zoomDownBtn", "nextBtn", "homeBtn",
                           "cameraBtn", "anotherHandBtn", "colorsPanel", "Animal_Masks_Panel", "Pattern_Masks_Panel",
                           "Expressions_Masks_Panel", "Stickers_Masks_Panel", "Diamonds_Masks_Panel",
                           "tatoos_Masks_Panel", "zoomed_Object", "brush_red", "afterShower_P", "afterSpirit_P (5)",
                           "bg", "frame"})
    EXPECT_NE(e.find(name), nullptr) << name;
  EXPECT_FALSE(e.findWithTag("lip").empty());
  EXPECT_NE(e.mainCamera(), nullptr);
  for (const char* p : {"afterShower_P", "afterSpirit_P (5)"}) EXPECT_TRUE(obj(p).get<engine::ParticleSystem>()) << p;
  EXPECT_FALSE(obj("frame").get<engine::SpriteRenderer>()->enabled());
  EXPECT_EQ(c->zoomedObject.get(), e.find("zoomed_Object"));
}

TEST_F(SceneContract, PerNailListsHoldFiveEntriesInNailOrder) {
  // The sizes are asserted first because the loop below indexes entries 0 to 4 of each list
  // without further checks.
  ASSERT_EQ(c->nailButtons.size(), 5u);
  ASSERT_EQ(c->IndicatorLists.size(), 5u);
  ASSERT_EQ(c->IndicatorParticles.size(), 5u);
  ASSERT_EQ(c->coloredNails.size(), 5u);
  ASSERT_EQ(c->maskColliders.size(), 5u);
  const engine::Object* dotTemplate = e.loadTemplate("msk");
  ASSERT_NE(dotTemplate, nullptr);
  std::set<std::string> areaTags;
  for (int n = 1; n <= 5; ++n) {
    const std::string k = std::to_string(n);
    EXPECT_EQ(c->nailButtons[n - 1]->name(), "nail_" + k);
    EXPECT_EQ(c->IndicatorLists[n - 1]->name(), "indicator_" + k);
    EXPECT_EQ(c->IndicatorParticles[n - 1]->object().name(), "indicatorFx_" + k);
    // Entry n - 1 must be the object numbered n, and its button must pass that same n. A swapped
    // pair would zoom onto one nail and paint another.
    expectBound("nail_" + k, "nailSelectedFun", n);
    EXPECT_TRUE(c->coloredNails[n - 1]->get<engine::SpriteMask>()) << n;
    // The layer's picture shows a colour made final on the whole nail; until then it is empty.
    auto* polish = c->coloredNails[n - 1]->get<engine::SpriteRenderer>();
    ASSERT_TRUE(polish) << n;
    EXPECT_TRUE(polish->sprite.empty()) << n;
    // With a lower order, the dots already painted would show through the final colour.
    EXPECT_GT(polish->order, dotTemplate->get<engine::SpriteRenderer>()->order) << n << ": drawn over the dots";
    engine::Object& area = *c->maskColliders[n - 1];
    auto* paint = area.get<salon::Mask_Script>();
    ASSERT_TRUE(paint) << n;
    // The paint script and its collider both start switched off, so the brush leaves no dots
    // before a nail is being coloured.
    EXPECT_FALSE(paint->enabled()) << n;
    // Each area paints the layer of its own nail, found at the same index.
    EXPECT_EQ(paint->zoom_obj.get(), c->coloredNails[n - 1].get()) << n;
    // Each area tags its own dots and colours only those: one tag per nail.
    EXPECT_FALSE(paint->Tag_String.empty()) << n;
    // The insert reports false for a tag already in the set, so two nails sharing a tag fail here.
    EXPECT_TRUE(areaTags.insert(paint->Tag_String).second) << n << ": " << paint->Tag_String;
    auto* box = area.get<engine::BoxCollider>();
    ASSERT_TRUE(box) << n;
    EXPECT_TRUE(box->isTrigger);
    EXPECT_FALSE(box->enabled());
    // At the brush's tip: the pointer's place while painting.
    EXPECT_EQ(area.parent(), &obj("brush_red"));
    // The offset is local to the brush, so the area follows the tip wherever the brush is dragged.
    EXPECT_NEAR(area.transform().localPosition().x, 2.29f, 1e-5);
    EXPECT_NEAR(area.transform().localPosition().y, -1.35f, 1e-5);
  }
  EXPECT_TRUE(dotTemplate->get<engine::SpriteRenderer>());
  EXPECT_TRUE(dotTemplate->get<engine::SpriteMask>());
  EXPECT_TRUE(dotTemplate->get<engine::BoxCollider>());
  EXPECT_TRUE(obj("brush_red").get<engine::SpriteRenderer>());
  EXPECT_FALSE(obj("brush_red").get<engine::SpriteRenderer>()->enabled());
  EXPECT_TRUE(engine::findComponent(obj("brush_red"), "Drag"));
}

TEST_F(SceneContract, ColourAndItemButtonsCallTheirOperationsWithTheirNumbers) {
  ASSERT_GE(c->nailsDotCollection.size(), 8u);
  // One colour number picks from both lists, the dot and the whole nail, so they must be equally
  // long.
  ASSERT_EQ(c->nailsCollection.size(), c->nailsDotCollection.size());
  for (size_t k = 1; k <= c->nailsDotCollection.size(); ++k)
    expectBound("color_" + std::to_string(k), "nailPoslishSelected", static_cast<int>(k));
  // A button past the end of the lists would pass a number with no entry. With 8 colours, color_9
  // must not exist.
  EXPECT_FALSE(e.world().findAny("color_" + std::to_string(c->nailsDotCollection.size() + 1)));
  // One row per kind of item. The list points at the controller's own vector, so the buttons are
  // checked against the real number of entries.
  struct Kind {
    const char* item;
    const char* button;
    const char* operation;
    std::vector<engine::Ref<engine::Object>>* list;
    size_t atLeast;
  };
  const Kind kinds[] = {{"animal", "animalBtn", "applyAnimalMask", &c->animalMasks, 6},
                        {"pattern", "patternBtn", "applyPatters", &c->patternMasks, 6},
                        {"expression", "expressionBtn", "applyExpressions", &c->expressionMasks, 6},
                        {"sticker", "stickerBtn", "applyStickers", &c->stickersMasks, 6},
                        {"diamond", "diamondBtn", "applyDiamonds", &c->diamondsMasks, 6},
                        {"tattoo", "tattooBtn", "applyTatoos", &c->tatoosMasks, 6},
                        {"jewel", "jewelBtn", "applyJewelery", &c->jewelery, 4}};
  for (const Kind& k : kinds) {
    EXPECT_GE(k.list->size(), k.atLeast) << k.item;
    for (size_t n = 1; n <= k.list->size(); ++n) {
      const std::string i = std::to_string(n);
      engine::Object& item = *(*k.list)[n - 1];
      EXPECT_EQ(item.name(), k.item + std::string("_") + i);
      // The tag is how a final item is told from an unused one, so everything must start untagged.
      EXPECT_EQ(item.tag(), "Untagged") << item.name();
      EXPECT_FALSE(item.get<engine::SpriteRenderer>()->enabled()) << item.name();
      // Jewels are left out here: the collider and the parent are checked just for the six kinds
      // that belong to a nail.
      if (std::string(k.item) != "jewel") {
        EXPECT_FALSE(item.get<engine::BoxCollider>()->enabled()) << item.name();
        EXPECT_EQ(item.parent(), &obj("zoomed_Object")) << item.name();
      }
      // Button n passes n, and n stands for list entry n - 1. The scene has to keep the two
      // numberings in step.
      expectBound(k.button + std::string("_") + i, k.operation, static_cast<int>(n));
    }
  }
  // Expressions can be moved by the player after they are chosen, hence the drag component.
  for (auto& face : c->expressionMasks) EXPECT_TRUE(engine::findComponent(*face, "Drag_Texture")) << face->name();
}

TEST_F(SceneContract, TheSceneButtonsAndPanelsStartAsTheCodeExpects) {
  // With no third argument, expectBound demands that the binding carries no number.
  expectBound("bgBtn", "bgChangeFun");
  expectBound("thickBtnBtn", "applyColorFun");
  expectBound("handBtn", "resetPositionFun");
  expectBound("nextBtn", "showNextGrid");
  expectBound("homeBtn", "goToNext_Scene");
  expectBound("anotherHandBtn", "goToNext");
  expectBound("cameraBtn", "screenShotBtnFun");
  // Zooming lasts as long as the button is held, so both ends of the press matter. They are read
  // directly because boundTo returns a single binding.
  for (const char* zoom : {"zoomInBtn", "zoomDownBtn"}) {
    auto* b = obj(zoom).get<engine::SpriteButton>();
    EXPECT_EQ(b->onPress.operation, std::string(zoom) == "zoomInBtn" ? "zoomInFun" : "zoomDownFun");
    EXPECT_EQ(b->onRelease.operation, "stopZoomingFun");
    EXPECT_FALSE(b->enabled());
  }
  // These buttons start at zero size and are scaled up when their turn comes.
  for (const char* grows : {"bgBtn", "thickBtnBtn", "handBtn", "nextBtn", "homeBtn", "cameraBtn", "anotherHandBtn"})
    EXPECT_FLOAT_EQ(obj(grows).transform().localScale().x, 0) << grows;
  for (const char* panel : {"colorsPanel", "Animal_Masks_Panel", "Pattern_Masks_Panel", "Expressions_Masks_Panel",
                            "Stickers_Masks_Panel", "Diamonds_Masks_Panel", "tatoos_Masks_Panel"})
    EXPECT_FLOAT_EQ(obj(panel).transform().localPosition().y, -400) << panel;
  // Callouts are picked by fixed index, so a shorter list would be read past its end.
  EXPECT_GE(c->decorationSceneCallouts.size(), 9u);
  for (auto& callout : c->decorationSceneCallouts) EXPECT_TRUE(callout);
  EXPECT_TRUE(c->awesomeSound && c->clickingSound && c->screenShotSound);
  EXPECT_GE(c->backGrounds.size(), 3u);
  // A limit of 0 would cap each spin step to nothing, and a reduction of 0 would let a released
  // item coast without slowing.
  EXPECT_GT(c->glPlFltDeltaLimit, 0);
  EXPECT_GT(c->glPlFltDeltaReduce, 0);
  EXPECT_GE(c->glPlIntLapsBeforeStopping, 1);
}

TEST_F(SceneContract, OpenPanelsLieInTheStripAndClosedOnesOffTheView) {
  // The first and the last panel of the row stand for the rest.
  for (const char* panel : {"colorsPanel", "tatoos_Masks_Panel"}) {
    engine::Object& p = obj(panel);
    auto* strip = p.get<engine::Image>();
    ASSERT_TRUE(strip) << panel;
    // The rectangle is given by its centre, so half the height leads to its top and bottom edges.
    const float half = strip->rectSize().y / 2;
    EXPECT_LT(strip->rectCenter().y + half, -5) << panel;  // closed: under the view
    // Moves the panel by hand to its open place, so no animation has to run.
    p.transform().setLocalPosition({0, -275, 0});
    // The spin control ignores the pointer at or below y = -2.19. An open panel reaching higher
    // would let a tap on it turn the item too; 0.05 is the slack allowed.
    EXPECT_LT(strip->rectCenter().y + half, -2.19f + 0.05f) << panel;
    // The lower edge must stay inside the view, or part of the open panel could not be reached.
    EXPECT_GT(strip->rectCenter().y - half, -5) << panel;
  }
}
