// What the washing code expects of scenes/handWashingScene.json: the named parts in the
// half where each one is looked up, the tagged spots, the starting states, the cutter's
// stations on the nails, and contact boxes that make rubbing work.
#include <array>
#include <algorithm>
#include <cmath>

#include "washing_fixture.h"

using namespace engine;
using namespace washing_test;

namespace {

// Each test gets a fresh world with the real scene loaded into it, and starts in the state the
// file gives, with the cleaning half showing. Tests read that state through the engine and through
// the controller the scene brings. Those that need the other half call showWashingHalf() first,
// and nothing here switches back.
class SceneFile : public WashingWorld {
 protected:
  SceneFile() {
    // Set before the load, so that scripts the load creates find a hand already chosen.
    gm().handSelection = 1;
    EXPECT_TRUE(e.loadSceneNow("handWashingScene"));
    // Read after the load, because the controller is part of the scene.
    controller = salon::washingHandScript::instance.get();
  }
  // Finds an object whether or not it is active, which e.find() does not. Checks that must reach
  // the hidden half go through here; checks that an object is showing must use e.find().
  Object& any(const std::string& name) {
    Object* o = e.world().findAny(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  // Flips the two root objects directly instead of playing through the cleaning steps. The
  // cleaning half goes off first, so the halves are never active together.
  void showWashingHalf() {
    any("cleaningHandScene").setActive(false);
    any("washingHandScene").setActive(true);
  }
  salon::washingHandScript* controller = nullptr;
};

enum class Part { particles, sound, button, sprite, image, object };

// The name has to match the scene exactly, including the space and the bracketed number of copies
// such as "Hit_03 (3)".
struct Named {
  const char* name;
  Part part;
};

// The ASSERT leaves only this function, not the calling test, so one missing name is reported and
// the caller's loop goes on to the next. The name is added to every message because the failing
// line is the same for all entries.
void expectPart(Object* o, const Named& n) {
  ASSERT_NE(o, nullptr) << "no active object \"" << n.name << "\"";
  switch (n.part) {
    case Part::particles: EXPECT_NE(o->get<ParticleSystem>(), nullptr) << n.name; break;
    case Part::sound: EXPECT_NE(o->get<AudioSource>(), nullptr) << n.name; break;
    case Part::button:
      EXPECT_NE(o->get<SpriteButton>(), nullptr) << n.name;
      EXPECT_NE(o->get<SpriteRenderer>(), nullptr) << n.name;
      EXPECT_NE(o->get<BoxCollider>(), nullptr) << n.name;
      break;
    case Part::sprite: EXPECT_NE(o->get<SpriteRenderer>(), nullptr) << n.name; break;
    case Part::image: EXPECT_NE(o->get<Image>(), nullptr) << n.name; break;
    // Being active is enough here; no component is required.
    case Part::object: break;
  }
}

// Looked up while the cleaning half shows.
const std::vector<Named> kCleaning{
    {"nailSpirit", Part::button},      {"nailCutter", Part::button},        {"shinner_tool", Part::button},
    {"nailCutterHandle", Part::button}, {"nextBtn", Part::button},          {"Hit_03", Part::particles},
    {"Hit_03 (3)", Part::particles},   {"Hit_03 (4)", Part::particles},     {"cotton", Part::sprite},
    {"nailRemover", Part::sprite},     {"spirit_cotton", Part::sprite},     {"spiritParticles", Part::particles},
    {"starParticles", Part::particles}, {"nailParticels", Part::particles}, {"afterSpirit_P", Part::particles},
    {"shinner", Part::sprite},         {"raiserParticles", Part::particles}, {"raiserParticles (1)", Part::particles},
    {"raiserParticles (2)", Part::particles}, {"raiserParticles (3)", Part::particles},
    {"raiserParticles (4)", Part::particles},
};
// Looked up in both halves: the shiner's test runs until the soap is picked.
const std::vector<Named> kBoth{
    {"Image", Part::image},     {"Image (1)", Part::image}, {"Image (2)", Part::image},
    {"Image (3)", Part::image}, {"Image (4)", Part::image}, {"afterShower_P", Part::particles},
    {"soapSound", Part::sound}, {"waterShower", Part::sound},
};
// Looked up only while the washing half shows. Each of these names must also find nothing before
// the switch, so a name that is active in both halves belongs in kBoth instead.
const std::vector<Named> kWashing{
    {"soap_tool", Part::button},       {"shower_tool", Part::button},      {"dryer_tool", Part::button},
    {"nextBtnScene", Part::button},    {"Hit_03 (1)", Part::particles},    {"Hit_03 (2)", Part::particles},
    {"Hit_03 (5)", Part::particles},   {"soap", Part::sprite},
    {"soaping_P", Part::particles},    {"soap_P", Part::particles},        {"shower", Part::sprite},
    {"shower_particl", Part::particles}, {"dirt", Part::sprite},
    {"dryer", Part::sprite},           {"afterDryer_P", Part::particles},
};

// The order matters: the cleaning half is checked first, while the scene is as loaded, then the
// switch is made and the washing half is checked. Each half's own names are also checked for
// absence while the other half shows, so a part placed under the wrong root fails even though its
// name exists.
TEST_F(SceneFile, EveryPartTheCodeLooksUpIsActiveInTheHalfThatLooksItUp) {
  for (auto* list : {&kCleaning, &kBoth}) for (const Named& n : *list) expectPart(e.find(n.name), n);
  for (const Named& n : kWashing) EXPECT_EQ(e.find(n.name), nullptr) << n.name << " shows too early";
  showWashingHalf();
  for (auto* list : {&kWashing, &kBoth}) for (const Named& n : *list) expectPart(e.find(n.name), n);
  for (const Named& n : kCleaning) EXPECT_EQ(e.find(n.name), nullptr) << n.name << " stays after the switch";
  // The dryer's drag comes with the scene; the other tools get theirs from their buttons.
  EXPECT_NE(any("dryer").get<salon::Drag>(), nullptr);
  for (const char* tool : {"spirit_cotton", "soap", "shower", "shinner"})
    EXPECT_EQ(any(tool).get<salon::Drag>(), nullptr) << tool;
  for (const char* tool : {"spirit_cotton", "soap", "shinner"})
    EXPECT_NE(any(tool).get<salon::colliderScript>(), nullptr) << tool;
}

TEST_F(SceneFile, TheControllerIsWiredToTheScene) {
  ASSERT_NE(controller, nullptr);
  for (auto* ref : {&controller->washingHand, &controller->cleaningHand, &controller->virtualLoadingScene,
                    &controller->loadingAnimation, &controller->cleaningHandScene, &controller->washingHandScene})
    EXPECT_TRUE(*ref);
  for (auto* sound : {&controller->clickButton, &controller->particleSound, &controller->nailCutterSound,
                      &controller->dryingSound, &controller->spiritSound})
    EXPECT_TRUE(*sound);
  // Six is the least allowed; the loop below still requires any further entries to be set.
  EXPECT_GE(controller->washingSceneCallouts.size(), 6u);
  for (auto& c : controller->washingSceneCallouts) EXPECT_TRUE(c);
  EXPECT_NE(controller->loadingAnimation->get<Animator>(), nullptr);
  // Four skin tones, in the hand selection's order, the same in both lists.
  EXPECT_EQ(controller->handsSelection_Cleaning.size(), 4u);
  // Compares entry by entry, so the order counts too, and the size check above then holds for both
  // lists.
  EXPECT_EQ(controller->handsSelection_Washing, controller->handsSelection_Cleaning);
  const std::array<const char*, 5> bars{"Image", "Image (1)", "Image (2)", "Image (3)", "Image (4)"};
  // Stops the test on a wrong size, because the loop below indexes the controller's list by k.
  ASSERT_EQ(controller->shiningLevelBars.size(), bars.size());
  // Compares addresses, not names: slot k must refer to the very object that carries the k-th
  // name.
  for (size_t k = 0; k < bars.size(); ++k)
    EXPECT_EQ(&controller->shiningLevelBars[k]->object(), &any(bars[k])) << bars[k];
}

TEST_F(SceneFile, OnlyTheRemoversButtonWorksAtTheStartAndTheToolsWaitOffScreen) {
  EXPECT_TRUE(any("cleaningHandScene").activeSelf());
  EXPECT_FALSE(any("washingHandScene").activeSelf());
  EXPECT_FALSE(any("virtualLoadingScene").activeSelf());
  EXPECT_FALSE(any("loadingAnimation").get<Animator>()->enabled());
  // The expected value is worked out per name: true for "nailSpirit" and false for the other five.
  for (const char* b : {"nailSpirit", "nailCutter", "shinner_tool", "soap_tool", "shower_tool", "dryer_tool"})
    EXPECT_EQ(any(b).get<SpriteButton>()->enabled(), std::string(b) == "nailSpirit") << b;
  for (auto& bar : controller->shiningLevelBars) {
    EXPECT_FALSE(bar->enabled());
    EXPECT_EQ(bar->fillAmount(), 1.0f);
    EXPECT_FALSE(bar->raycastTarget);
  }
  const float screenRight = 7.5f;
  for (const char* tool : {"cotton", "nailRemover", "nailCutterHandle", "shinner", "soap", "shower", "dryer",
                           "nextBtn", "nextBtnScene"}) {
    Object& o = any(tool);
    // Half the drawn width, scale included, so that the picture's left edge is tested and not just
    // its centre. A picture 3 units wide at scale 0.5 has a half width of 0.75, so its centre must
    // lie beyond x = 8.25.
    const float halfWidth = o.get<SpriteRenderer>()->size.x * o.transform().localScale().x / 2;
    EXPECT_GT(o.transform().position().x - halfWidth, screenRight) << tool;
  }
  // This tool is missing from the off-screen list above; it is hidden by being fully transparent
  // instead.
  EXPECT_EQ(any("spirit_cotton").get<SpriteRenderer>()->alpha(), 0.0f);
}

TEST_F(SceneFile, FivePolishSpotsAndAtLeastSixtyEightFoamSpotsLieOnTheHand) {
  const auto spots = e.findWithTag("polishSpots");
  ASSERT_EQ(spots.size(), 5u);
  // The order of the result matters as well as the count: index 0 must be "spot_1" and index 4
  // "spot_5".
  for (size_t k = 0; k < spots.size(); ++k) {
    EXPECT_EQ(spots[k]->name(), "spot_" + std::to_string(k + 1));
    EXPECT_EQ(spots[k]->get<SpriteRenderer>()->alpha(), 1.0f) << "ten entries of the cotton";
    auto* box = spots[k]->get<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->enabled());
    EXPECT_FALSE(box->isTrigger);
  }
  showWashingHalf();
  const auto foam = e.findWithTag("soapMask");
  EXPECT_GE(foam.size(), 68u);
  Object& hand = any("washingHand");
  const glm::vec2 handAt(hand.transform().position());
  const glm::vec2 handHalf = hand.get<SpriteRenderer>()->size * 0.5f;
  for (Object* f : foam) {
    EXPECT_EQ(f->get<SpriteRenderer>()->alpha(), 0.0f) << "five entries of the soap";
    auto* box = f->get<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->enabled()) << "the soap's press switches them on";
    // Distance from the hand's centre on each axis. For a hand picture 6 by 8 units, a foam spot
    // must lie less than 3 across and less than 4 up or down. This bounds it by the picture's
    // rectangle, not by the drawn outline of the hand.
    const glm::vec2 d = glm::abs(glm::vec2(f->transform().position()) - handAt);
    EXPECT_LT(d.x, handHalf.x);
    EXPECT_LT(d.y, handHalf.y);
  }
  EXPECT_EQ(any("dirt").transform().position(), hand.transform().position());
}

TEST_F(SceneFile, TheCuttersJawsLandOnTheNailTipsAtEveryStation) {
  // The cutter picture's jaws sit up-left of its centre; they close on the free edge.
  const glm::vec2 jaws(-1.0f, 1.25f);
  // Positions of the cutter's centre, in the order of spot_1 to spot_5. They are written out here
  // and not read from the washing code, so a station moved there has to be moved here too.
  const std::array<glm::vec2, 5> stations{{{2.18f, 0.48f}, {3.35f, -0.47f}, {3.89f, -1.14f}, {3.58f, -1.72f},
                                           {1.62f, -2.39f}}};
  for (size_t k = 0; k < stations.size(); ++k) {
    Object& nail = any("spot_" + std::to_string(k + 1));
    const glm::vec2 at(nail.transform().position());
    const float angle = glm::radians(nail.transform().eulerAngles().z);
    const glm::vec2 along(std::cos(angle), std::sin(angle));  // towards the tip
    // From the nail's middle to the jaws. At the first station the jaws are at (2.18 - 1, 0.48 +
    // 1.25) = (1.18, 1.73).
    const glm::vec2 d = stations[k] + jaws - at;
    EXPECT_LT(glm::length(d), 0.4f) << "nail " << k + 1;
    // Distance alone would also accept the root of the nail. For a nail turned 90 degrees, offsets
    // (0.1, 0.3) and (0.1, -0.3) are both about 0.32 long, but only the first has a positive
    // product and so lies on the tip's side.
    EXPECT_GT(glm::dot(d, along), 0.0f) << "nail " << k + 1;
  }
  // Both halves' hands lie in the same place, so every picture puts its nails there.
  EXPECT_EQ(any("cleaningHand").transform().position(), any("washingHand").transform().position());
  // The same centre is not enough: a picture of another size would put its nails elsewhere.
  EXPECT_EQ(any("cleaningHand").get<SpriteRenderer>()->size, any("washingHand").get<SpriteRenderer>()->size);
}

TEST_F(SceneFile, ToolsTouchWithSmallTriggersDrawnAboveTheSpots) {
  // The first spot's order stands for all five.
  const int spotOrder = any("spot_1").get<SpriteRenderer>()->order;
  for (const char* tool : {"spirit_cotton", "shinner", "soap"}) {
    Object& o = any(tool);
    auto* box = o.get<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger) << tool;
    EXPECT_GT(o.get<SpriteRenderer>()->order, spotOrder) << tool << " must take the press over a nail";
  }
  // A rub has to leave a nail to enter it again. A child rubs back and forth a finger's
  // width (+-40 px, +-0.5 at 80 px a unit): at both ends of such a stroke over a nail's
  // middle the tool has left the spot, and a stroke 0.3 off the middle still reaches it.
  constexpr float kFingerStroke = 0.5f, kOffTheMiddle = 0.3f;
  for (const char* tool : {"spirit_cotton", "shinner"}) {
    const glm::vec2 half = any(tool).get<BoxCollider>()->size * 0.5f;
    for (const char* spot : {"spot_1", "spot_2", "spot_3", "spot_4", "spot_5"}) {
      const auto corners = any(spot).get<BoxCollider>()->worldCorners();
      // Corners 0 and 2 are opposite each other, so their average is the middle of the box even
      // when the nail is turned.
      const glm::vec2 middle = (corners[0] + corners[2]) * 0.5f;
      glm::vec2 reach(0);
      // Half the width and height of the upright rectangle around the turned spot. A 0.4 by 0.2
      // box turned 90 degrees reaches 0.1 across and 0.2 up.
      for (glm::vec2 c : corners) reach = glm::max(reach, glm::abs(c - middle));
      // The two halves added give the centre distance at which tool and spot part on that axis.
      // With 0.2 and 0.2 they part at 0.4, inside the 0.5 stroke and beyond the 0.3 offset.
      // Enlarging either box can break the upper limit, shrinking it the lower one.
      EXPECT_LT(half.x + reach.x, kFingerStroke) << tool << " on " << spot;
      EXPECT_LT(half.y + reach.y, kFingerStroke) << tool << " on " << spot;
      EXPECT_GE(std::min(half.x + reach.x, half.y + reach.y), kOffTheMiddle) << tool << " on " << spot;
    }
  }
}

// The tools come in over the cupboard on the right edge and may rest or be let go there:
// every tool, and every picture it carries, is drawn over the cupboard.
TEST_F(SceneFile, NoToolIsDrawnUnderTheCupboard) {
  const int cupboard = any("cupboard").get<SpriteRenderer>()->order;
  for (const char* tool : {"spirit_cotton", "nailCutterHandle", "shinner", "soap", "shower", "dryer", "cotton",
                           "nailRemover"}) {
    Object& o = any(tool);
    std::vector<Object*> parts{&o};
    // Goes by index because the list grows while it is walked, which would invalidate iterators.
    // Each child added is visited in turn, so deeper descendants are reached as well.
    for (size_t i = 0; i < parts.size(); ++i)
      for (auto& child : parts[i]->children()) parts.push_back(child.get());
    // Parts without a sprite renderer are passed over. An order equal to the cupboard's fails too,
    // since only a higher one settles which is drawn on top.
    for (Object* part : parts)
      if (auto* r = part->get<SpriteRenderer>()) EXPECT_GT(r->order, cupboard) << tool << ": " << part->name();
  }
}

}  // namespace
