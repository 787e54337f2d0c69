// The cotton, the soap and the shiner on the hand: what one entry does, and when each
// step of the cleaning counts as complete.
#include <array>

#include "washing_fixture.h"

using namespace engine;
using namespace washing_test;
using salon::colliderScript;
using salon::Drag;

namespace {

// Fixture for one tool touching one spot. It gives a tool its contact script and moves it in and
// out of a spot, so that each test can count entries exactly.
class Contact : public WashingWorld {
 protected:
  Object& contactTool(const std::string& name, glm::vec2 at) {
    Object& t = tool(name, at);
    t.add<colliderScript>();
    return t;
  }
  // Enters `target` once: in, one frame, out, one frame.
  void rubOnce(Object& t, Object& target) {
    // The offset of 3 to the right must clear the target and reach no other spot, or one rub would
    // count as more than one entry.
    const glm::vec2 away = glm::vec2(target.transform().position()) + glm::vec2(3, 0);
    place(t, glm::vec2(target.transform().position()));
    place(t, away);
  }
  float alpha(Object& o) { return o.get<SpriteRenderer>()->alpha(); }
};

struct EntryCase {
  const char* tool;
  const char* spotName;
  const char* spotTag;
  float start;
  float afterOneEntry;
};

// Each row pairs a tool with a spot tag and gives the alpha before and after a single entry. A
// right pair moves it by 0.1, down for cotton on polish and up for soap on foam; the other rows
// must leave it as it was.
TEST_F(Contact, EachToolChangesOnlyItsOwnKindOfSpot) {
  const std::array<EntryCase, 7> cases{{
      {"spirit_cotton", "spot_1", "polishSpots", 1.0f, 0.9f},
      {"spirit_cotton", "foam", "soapMask", 0.5f, 0.5f},
      {"soap", "foam", "soapMask", 0.0f, 0.1f},
      {"soap", "spot_1", "polishSpots", 1.0f, 1.0f},
      {"shinner", "spot_1", "polishSpots", 1.0f, 1.0f},  // the shiner works on the bars
      {"shower", "foam", "soapMask", 0.5f, 0.5f},         // rinses by dragging, not by contact
      {"cotton", "spot_1", "polishSpots", 1.0f, 1.0f},    // the dry pad does nothing
  }};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " on " + c.spotTag);
    Object& s = spot(c.spotName, c.spotTag, {0, 0}, c.start);
    Object& t = contactTool(c.tool, {3, 0});
    step();
    rubOnce(t, s);
    EXPECT_NEAR(alpha(s), c.afterOneEntry, 1e-6);
    // Contact may change only the alpha, so the red channel must still be at full.
    EXPECT_EQ(s.get<SpriteRenderer>()->color.r, 1.0f);
    // Rows reuse names and the same place, so both objects go before the next row is built.
    // Otherwise a tool could touch an earlier row's spot.
    e.destroy(s);
    e.destroy(t);
    step();
  }
}

TEST_F(Contact, CottonClearsAFullSpotInTenEntriesAndStayingInsideDoesNothing) {
  Object& polish = spot("spot_1", "polishSpots", {0, 0}, 1.0f);
  Object& cotton = contactTool("spirit_cotton", {3, 0});
  step();
  for (int entry = 1; entry <= 10; ++entry) {
    place(cotton, {0.1f, 0});
    // Read after the entry has taken its share, so the comparison covers only the five resting
    // frames.
    const float in = alpha(polish);
    step(5);  // resting on the nail
    EXPECT_EQ(alpha(polish), in) << "entry " << entry;
    place(cotton, {3, 0});
    if (entry < 10) {
      EXPECT_GT(alpha(polish), 0.0f) << "entry " << entry;
    }
  }
  EXPECT_LE(alpha(polish), 0.0f);
}

// Foam grows by 0.1 an entry, so four give about 0.4 and the fifth reaches 0.5, the alpha at which
// the Soap fixture's spots count as foamy.
TEST_F(Contact, SoapMakesFoamFromNothingInFiveEntries) {
  Object& foam = spot("foam", "soapMask", {0, 0}, 0.0f);
  Object& soap = contactTool("soap", {3, 0});
  step();
  for (int entry = 1; entry <= 4; ++entry) rubOnce(soap, foam);
  EXPECT_LT(alpha(foam), 0.5f);
  rubOnce(soap, foam);
  EXPECT_GE(alpha(foam), 0.5f);
}

// Five nails in a row with a full bar and a sparkle each. The shared index ties them together:
// index 2 is spot_3, "Image (2)" and "raiserParticles (2)".
class Shiner : public Contact {
 protected:
  Shiner() {
    static const std::array<const char*, 5> bars{"Image", "Image (1)", "Image (2)", "Image (3)", "Image (4)"};
    static const std::array<const char*, 5> sparkles{"raiserParticles", "raiserParticles (1)", "raiserParticles (2)",
                                                     "raiserParticles (3)", "raiserParticles (4)"};
    for (int k = 0; k < 5; ++k) {
      // Nails stand 2 apart at x = -4, -2, 0, 2 and 4. Their polish is already gone, because the
      // shiner's progress shows in the bars and not in the spots' alpha.
      nails[k] = &spot("spot_" + std::to_string(k + 1), "polishSpots", {k * 2.0f - 4, 0}, 0.0f);
      shine[k] = &bar(bars[k], 1.0f);
      sparkle[k] = &particles(sparkles[k]);
    }
    shiner = &contactTool("shinner", {0, 3});
    step();
  }
  std::array<Object*, 5> nails{};
  std::array<Image*, 5> shine{};
  std::array<ParticleSystem*, 5> sparkle{};
  Object* shiner = nullptr;
};

// Nail 2 is at x = 0, so each rub ends at x = 3, between the nails at 2 and 4. The other bars
// staying full shows that neither of those was touched. The emptied bar is compared with exactly
// 0, so no rounding remainder may be left and an eleventh entry may not take it below.
TEST_F(Shiner, TenEntriesEmptyABarAndMoreLeaveItAtZero) {
  for (int entry = 1; entry <= 9; ++entry) rubOnce(*shiner, *nails[2]);
  EXPECT_GT(shine[2]->fillAmount(), 0.0f);
  rubOnce(*shiner, *nails[2]);
  EXPECT_EQ(shine[2]->fillAmount(), 0.0f);
  rubOnce(*shiner, *nails[2]);
  EXPECT_EQ(shine[2]->fillAmount(), 0.0f);
  for (int k : {0, 1, 3, 4}) EXPECT_EQ(shine[k]->fillAmount(), 1.0f) << "bar " << k;
}

TEST_F(Shiner, EachNailSparklesWhileRubbedAndLeavingAnyNailStopsAllFive) {
  for (int k = 0; k < 5; ++k) {
    // The shiner goes straight from one nail to the next, so leaving the old nail and entering the
    // new one fall together. The stop caused by leaving must not silence the sparkle just started.
    place(*shiner, glm::vec2(nails[k]->transform().position()));
    EXPECT_TRUE(sparkle[k]->playing()) << "nail " << k;
    EXPECT_NEAR(shine[k]->fillAmount(), 0.9f, 1e-6);
  }
  // Sparkles of the nails left earlier were stopped on each leave; start them all again.
  for (auto* s : sparkle) s->play();
  place(*shiner, {0, 3});  // leaves spot_5 only
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(sparkle[k]->playing()) << "nail " << k;
}

// The stray spot has the right tag but a name outside the five, so entering it drains no bar, yet
// leaving it still stops the sparkles. Filling a bar depends on the name, stopping on the tag.
TEST_F(Shiner, OnlyTheFiveNamedNailsCountAndOnlyPolishSpotsStopTheSparkle) {
  Object& stray = spot("spot_6", "polishSpots", {6, 3}, 0.0f);
  Object& foam = spot("spot_1_foam", "soapMask", {-6, 3}, 0.0f);
  step();
  for (auto* s : sparkle) s->play();
  place(*shiner, {6, 3});
  for (auto* b : shine) EXPECT_EQ(b->fillAmount(), 1.0f);
  place(*shiner, {-6, 3});  // leaving spot_6 (polishSpots) stops the sparkle
  for (auto* s : sparkle) EXPECT_FALSE(s->playing());
  for (auto* s : sparkle) s->play();
  place(*shiner, {0, 3});  // leaving a foam spot does not
  for (auto* s : sparkle) EXPECT_TRUE(s->playing());
  (void)stray;
  (void)foam;
}

// Completion needs all five bars at zero; 0.05 left in the last one holds it back. The last bar is
// then hidden and refilled to 1, and since `selectedTool` stays at 5, that refill is what prevents
// a second completion on the next frame.
TEST_F(Shiner, AllBarsEmptyCompletesOnceAndRefillsTheLastBar) {
  Object& shinerTool = e.create("shinner_tool");
  shinerTool.add<SpriteRenderer>().setEnabled(false);
  Object& next = e.create("nextBtn");
  next.transform().setPosition({9.5f, 3, 0});
  auto& burst = particles("afterShower_P");
  shiner->add<Drag>();
  gm().selectedTool = 5;
  for (int k = 0; k < 4; ++k) shine[k]->setFillAmount(0);
  shine[4]->setFillAmount(0.05f);
  step(3);
  EXPECT_NE(shiner->get<Drag>(), nullptr) << "one bar still shows";
  shine[4]->setFillAmount(0);
  step();
  EXPECT_FALSE(shine[4]->enabled());
  EXPECT_EQ(shine[4]->fillAmount(), 1.0f);
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(shine[k]->enabled());
    EXPECT_EQ(shine[k]->fillAmount(), 0.0f);
  }
  EXPECT_EQ(shiner->get<Drag>(), nullptr);
  EXPECT_TRUE(burst.playing());
  EXPECT_TRUE(shinerTool.get<SpriteRenderer>()->enabled());
  EXPECT_EQ(gm().selectedTool, 5);
  // Taken after the first completion, so any further burst during the next second would show as a
  // higher count.
  const uint64_t bursts = burst.playCount();
  run(1.0);
  EXPECT_EQ(burst.playCount(), bursts) << "the refilled bar keeps it from completing again";
  EXPECT_NEAR(shiner->transform().position().x, 10.18f, 1e-4);
  EXPECT_NEAR(next.transform().position().x, 3.77f, 1e-4);
}

// Five fully painted nails with the cotton selected and the cutter still locked. The cotton waits
// at y = 3, away from the nails, so only `clear` changes their alpha.
class Remover : public Contact {
 protected:
  Remover() {
    for (int k = 0; k < 5; ++k) nails[k] = &spot("spot_" + std::to_string(k + 1), "polishSpots", {k * 2.0f - 4, 0}, 1);
    cotton = &contactTool("spirit_cotton", {0, 3});
    cotton->add<Drag>();
    cutter = &button("nailCutter", false);
    burst = &particles("afterSpirit_P");
    gm().selectedTool = 1;
    step();
  }
  // Takes indexes from 0, so 4 means spot_5. Setting alpha directly lets a test choose which spots
  // show without rubbing.
  void clear(std::initializer_list<int> which) {
    for (int k : which) nails[k]->get<SpriteRenderer>()->color.a = 0;
  }
  std::array<Object*, 5> nails{};
  Object* cotton = nullptr;
  SpriteButton* cutter = nullptr;
  ParticleSystem* burst = nullptr;
};

// A showing spot sets the counter back to 0, and clear ones add 1. With spot_5 showing, the count
// goes 1, 2, 3, 4, 0. With spot_1 showing it goes 0, 1, 2, 3, 4, and stays at 4 after ten frames
// because each pass starts over at spot_1.
TEST_F(Remover, ASpotStillShowingAfterTheClearOnesKeepsTheStepOpen) {
  clear({0, 1, 2, 3});  // the last one in tag order still shows
  step(10);
  EXPECT_EQ(gm().selectedTool, 1);
  EXPECT_EQ(gm().polishSpotCounter, 0);
  nails[4]->get<SpriteRenderer>()->color.a = 0.5f;
  nails[0]->get<SpriteRenderer>()->color.a = 0.5f;
  clear({4});  // now the first one shows: 4 counted after it, every frame afresh
  step(10);
  EXPECT_EQ(gm().selectedTool, 1);
  EXPECT_EQ(gm().polishSpotCounter, 4);
}

// Five clear spots in a row reach the target within one frame. The counter must return to 0,
// because the soap step counts its foam in the same field.
TEST_F(Remover, FiveClearSpotsCompleteInOnePass) {
  clear({0, 1, 2, 3, 4});
  step();
  EXPECT_EQ(gm().selectedTool, 0);
  EXPECT_EQ(gm().polishSpotCounter, 0);
  for (auto* n : nails) EXPECT_FALSE(n->get<BoxCollider>()->enabled());
  EXPECT_EQ(cotton->get<Drag>(), nullptr);
  EXPECT_TRUE(cutter->enabled());
  EXPECT_TRUE(burst->playing());
  EXPECT_EQ(burst->playCount(), 1u);
  run(0.5);
  EXPECT_NEAR(cotton->transform().position().x, 7.36f, 1e-4);
}

class Soap : public Contact {
 protected:
  // Lays the spots in rows of ten, 0.6 apart, from (-3, -3); spot 23 is in column 3, row 2, at
  // (-1.2, -1.8). The soap starts outside the grid so that it adds no foam. No frame is stepped
  // here, so a test's first step is the first counting pass.
  void build(int spots, int bareAtStart) {
    for (int k = 0; k < spots; ++k)
      foam.push_back(&spot("foam", "soapMask", {(k % 10) * 0.6f - 3, (k / 10) * 0.6f - 3}, k < bareAtStart ? 0 : 0.5f));
    soap = &contactTool("soap", {6, 4});
    soap->add<Drag>();
    soapTool = &button("soap_tool", false);
    showerTool = &button("shower_tool", false);
    soapSound = &sound("soapSound");
    soapSound->loop = true;
    soapSound->play();
    foamRunning = &particles("soaping_P");
    foamRunning->play();
    burst = &particles("soap_P");
    auto& c = controller();
    for (int k = 0; k < 6; ++k) c.washingSceneCallouts.push_back(&sound("callout " + std::to_string(k)));
    // A separate copy of the list, so tests can still reach every callout if the controller's own
    // list is changed.
    callouts = c.washingSceneCallouts;
    gm().selectedTool = 2;
  }
  // Frames until the soap step completes (0 when it does not within `limit`).
  int framesToComplete(int limit) {
    // Counts from 1, leaving 0 free to mean that the step never completed.
    for (int f = 1; f <= limit; ++f) {
      step();
      if (gm().selectedTool == 0) return f;
    }
    return 0;
  }
  std::vector<Object*> foam;
  Object* soap = nullptr;
  SpriteButton* soapTool = nullptr;
  SpriteButton* showerTool = nullptr;
  AudioSource* soapSound = nullptr;
  ParticleSystem* foamRunning = nullptr;
  ParticleSystem* burst = nullptr;
  std::vector<Ref<AudioSource>> callouts;
};

struct FoamCase {
  int spots;
  int bareAtStart;  // the first ones in tag order have no foam
  int completesInFrame;
};

class SoapCount : public Soap, public ::testing::WithParamInterface<FoamCase> {};

// A bare spot resets the count, so with one present only the foamy spots after it matter. With
// none, the count carries over between frames: 20 spots give 60 after three passes, short of 68,
// and 80 on the fourth.
TEST_P(SoapCount, SixtyEightFoamySpotsAfterTheLastBareOneOrAddedUpOverPasses) {
  build(GetParam().spots, GetParam().bareAtStart);
  EXPECT_EQ(framesToComplete(10), GetParam().completesInFrame);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoapCount,
                         ::testing::Values(FoamCase{70, 2, 1},  // 68 follow the last bare spot
                                           FoamCase{70, 3, 0},  // only 67 do, in every pass
                                           FoamCase{68, 0, 1},
                                           FoamCase{40, 0, 2},   // 40, then 80 after the second pass
                                           FoamCase{20, 0, 4})); // 20, 40, 60, 80

TEST_F(Soap, CompletionEndsTheSoapStepAndUnlocksTheShower) {
  build(68, 0);
  step();
  EXPECT_EQ(logged("Value: 68"), 1u);
  EXPECT_EQ(gm().selectedTool, 0);
  EXPECT_EQ(gm().polishSpotCounter, 0);
  EXPECT_FALSE(soapSound->playing());
  EXPECT_TRUE(burst->playing());
  EXPECT_FALSE(foamRunning->playing());
  EXPECT_EQ(soap->get<Drag>(), nullptr);
  EXPECT_TRUE(showerTool->enabled());
  EXPECT_FALSE(soapTool->enabled()) << "only the picture comes back";
  EXPECT_TRUE(soapTool->object().get<SpriteRenderer>()->enabled());
  // Of the six callouts only index 2 may play, and just once.
  for (size_t k = 0; k < callouts.size(); ++k) EXPECT_EQ(callouts[k]->playCount(), k == 2 ? 1u : 0u) << "callout " << k;
  run(0.5);
  EXPECT_NEAR(soap->transform().position().x, 7.36f, 1e-4);
}

TEST_F(Soap, AShortCalloutListIsReportedAndTheStepStillCompletes) {
  build(68, 0);
  // Leaves indexes 0 and 1, so the callout wanted at index 2 is missing. That must cost only the
  // sound, not the unlocking of the shower.
  salon::washingHandScript::instance->washingSceneCallouts.resize(2);
  step();
  EXPECT_TRUE(loggedContaining("washingSceneCallouts has no entry 2"));
  EXPECT_EQ(gm().selectedTool, 0);
  EXPECT_TRUE(showerTool->enabled());
}

// All three spots are bare, so the count stays at 0 and the logged text is the same each frame.
// The second instance sits on a shiner, which shows that counting follows the selected step and
// not the tool carrying the script. Deactivating it halves the lines; selecting no tool ends them.
TEST_F(Soap, TheCountIsLoggedOncePerActiveInstanceEveryFrame) {
  build(3, 3);
  Object& other = contactTool("shinner", {-6, 4});
  step();
  log.lines.clear();
  step();
  EXPECT_EQ(logged("Value: 0"), 2u);
  other.setActive(false);
  log.lines.clear();
  step();
  EXPECT_EQ(logged("Value: 0"), 1u);
  gm().selectedTool = 0;
  log.lines.clear();
  step();
  EXPECT_EQ(logged("Value: 0"), 0u);
}

}  // namespace
