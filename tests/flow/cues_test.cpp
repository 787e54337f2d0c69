// The buttons' looks (PressCue) and the pointing hand (PointingHint): dimmed exactly while
// a press would do nothing, a smooth glow, a done mark only after answering; the hand
// stays in view, never hides a press and never shows while the pointer is down.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/runner/script_player.h"
#include "app/runner/session.h"
#include "flow/PointingHint.h"
#include "flow/PressCue.h"
#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/pointer.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/frame.h"

using salon::PressCue;
using testing_support::kFrame;

namespace {

// Each test gets one world button with a sprite, a collider and a SpriteButton, and two child
// objects for the glow and the done mark. The PressCue is left out until addCue, so a test can
// choose the button's state before the cue's first frame. After that a test changes the parts,
// steps the engine and reads what the cue made of them.
class Cue : public ::testing::Test {
 protected:
  Cue() {
    button = &e.create("button");
    // Its own alpha is 0.8 and not 1, so a cue that scales the alpha can be told from one that
    // overwrites it.
    button->add<engine::SpriteRenderer>().color = {1, 0.9f, 0.8f, 0.8f};
    box = &button->add<engine::BoxCollider>();
    sprite = &button->add<engine::SpriteButton>();
    glow = &e.create("glow");
    glow->setParent(button);
    glow->add<engine::SpriteRenderer>();
    done = &e.create("done");
    done->setParent(button);
    done->add<engine::SpriteRenderer>();
  }
  // The marks are assigned before the step, so the cue's first frame already has them, and
  // whatever state the button is in at the call is the first the cue sees.
  PressCue& addCue(bool withDone) {
    PressCue& c = button->add<PressCue>();
    c.glow = glow;
    if (withDone) c.doneMark = done;
    e.step(kFrame);
    return c;
  }
  float alpha() const { return button->get<engine::SpriteRenderer>()->color.a; }

  engine::Engine e;
  engine::Object* button = nullptr;
  engine::Object* glow = nullptr;
  engine::Object* done = nullptr;
  engine::BoxCollider* box = nullptr;
  engine::SpriteButton* sprite = nullptr;
};

TEST_F(Cue, DimmedExactlyWhileAPressWouldDoNothing) {
  struct Case {
    const char* what;
    bool button, collider, active, answers;
  };
  // The rows run in order on one cue, so the last one proves that the dimming is undone once
  // everything is switched on again.
  const std::array<Case, 5> cases{{
      {"all on", true, true, true, true},
      {"button off", false, true, true, false},
      {"collider off", true, false, true, false},
      {"object inactive", true, true, false, false},
      {"all on again", true, true, true, true},
  }};
  PressCue& cue = addCue(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sprite->setEnabled(c.button);
    box->setEnabled(c.collider);
    button->setActive(c.active);
    e.step(kFrame);
    EXPECT_EQ(cue.answers(), c.answers);
    if (!c.active) continue;  // an inactive button is not drawn, nor stepped
    // Both outcomes are measured from the original 0.8. Two dimmed rows follow each other, so a
    // cue that dimmed its own dimmed alpha again would fail at "collider off".
    EXPECT_FLOAT_EQ(alpha(), c.answers ? 0.8f : 0.8f * PressCue::kDimmedAlpha);
    EXPECT_EQ(button->get<engine::SpriteRenderer>()->color.r, 1.0f) << "only the alpha changes";
    EXPECT_EQ(glow->activeSelf(), c.answers);
    EXPECT_NE(cue.look(), PressCue::Look::done) << "a cue without a done mark is never done";
  }
}

TEST_F(Cue, DoneOnlyAfterItHasAnswered) {
  sprite->setEnabled(false);
  PressCue& cue = addCue(true);
  EXPECT_EQ(cue.look(), PressCue::Look::dimmed) << "to come";
  EXPECT_FALSE(done->activeSelf());
  sprite->setEnabled(true);
  e.step(kFrame);
  EXPECT_EQ(cue.look(), PressCue::Look::answers);
  // The parts are now as they were at the start; the answering frame in between is what makes this
  // done instead of dimmed.
  sprite->setEnabled(false);
  e.step(kFrame);
  EXPECT_EQ(cue.look(), PressCue::Look::done);
  EXPECT_TRUE(done->activeSelf());
  EXPECT_FALSE(glow->activeSelf());
  EXPECT_FLOAT_EQ(alpha(), 0.8f * PressCue::kDimmedAlpha) << "done takes no press either";
  // Put away while its tool is out, the button shows no mark until its picture is back.
  button->get<engine::SpriteRenderer>()->setEnabled(false);
  e.step(kFrame);
  EXPECT_EQ(cue.look(), PressCue::Look::done);
  EXPECT_FALSE(done->activeSelf());
  button->get<engine::SpriteRenderer>()->setEnabled(true);
  e.step(kFrame);
  EXPECT_TRUE(done->activeSelf());
}

TEST_F(Cue, GlowSwellsSlowlyWithinItsBoundsWithoutJumps) {
  addCue(false);
  // The bounds start outside the expected range so the first sample replaces both, and last is
  // read after addCue's step so that setting up is not counted as a jump.
  float lowest = 10, highest = 0, biggestStep = 0, last = glow->transform().localScale().x;
  // 240 frames are two and a half swells of 96 frames, so both ends are reached whatever the phase
  // at the start.
  for (int i = 0; i < 240; ++i) {
    e.step(kFrame);
    const float s = glow->transform().localScale().x;
    lowest = std::min(lowest, s);
    highest = std::max(highest, s);
    biggestStep = std::max(biggestStep, std::abs(s - last));
    last = s;
    const float a = glow->get<engine::SpriteRenderer>()->color.a;
    EXPECT_GE(a, PressCue::kGlowLow - 1e-4f);
    EXPECT_LE(a, PressCue::kGlowHigh + 1e-4f);
  }
  EXPECT_NEAR(lowest, 1.0f, 0.01f);
  EXPECT_NEAR(highest, 1.0f + PressCue::kGlowGrowth, 0.01f);
  // A full swell over 1.6 s moves by at most about growth * pi / 96 a frame.
  EXPECT_LT(biggestStep, 0.01f);
}

// ---------------------------------------------------------------- the hand over whole steps

struct Box {
  glm::vec2 lo, hi;
  // Strict comparisons: boxes that merely share an edge do not overlap. For 0 to 1 beside 1 to 2
  // in x, the second test is 1 < 1 and fails.
  bool overlaps(const Box& o) const { return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y; }
};

// Every press that would do something, as canvas rectangles.
std::vector<std::pair<std::string, Box>> livePresses(engine::Engine& e) {
  std::vector<std::pair<std::string, Box>> out;
  engine::Camera* cam = e.mainCamera();
  for (engine::SpriteButton* b : e.world().componentsOf<engine::SpriteButton>()) {
    const auto* box = b->object().get<engine::BoxCollider>();
    if (!b->isActiveAndEnabled() || !box || !box->enabled() || !cam) continue;
    // Starts inside out, so the first corner sets both ends.
    Box r{glm::vec2(1e9f), glm::vec2(-1e9f)};
    // The corners go from world to screen to canvas, the units the hand is measured in. A turned
    // collider yields the upright rectangle around it, which is larger than the collider itself.
    for (glm::vec2 c : box->worldCorners()) {
      const glm::vec2 p = e.pointer().canvasPoint(cam->worldToScreen({c, 0}));
      r.lo = glm::min(r.lo, p);
      r.hi = glm::max(r.hi, p);
    }
    out.emplace_back(b->object().name(), r);
  }
  for (engine::Button* b : e.world().componentsOf<engine::Button>()) {
    const auto* image = b->object().get<engine::Image>();
    if (!b->interactable || !b->isActiveAndEnabled() || !image || !image->isActiveAndEnabled() ||
        !image->raycastTarget || !image->canvas())
      continue;
    const glm::vec2 c = image->rectCenter(), h = image->rectSize() * 0.5f;
    out.emplace_back(b->object().name(), Box{c - h, c + h});
  }
  return out;
}

std::string readScenario(const std::string& name) {
  // A file that cannot be opened gives an empty string here, not a failure.
  std::ifstream in(std::string(SALON_TEST_DIR) + "/scenarios/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct HandCase {
  const char* scenario;
  std::set<std::string> gestures;
};
void PrintTo(const HandCase& c, std::ostream* os) { *os << c.scenario; }

class HintOverWholeSteps : public ::testing::TestWithParam<HandCase> {};

TEST_P(HintOverWholeSteps, StaysInViewNeverHidesAPressNorShowsUnderAFinger) {
  salon::app::Options o;
  o.dataDir = SALON_DATA_DIR;
  o.store = ":memory:";
  salon::app::Session session(o);
  session.output = [](const std::string&) {};
  int shownFrames = 0;
  std::set<std::string> gestures;
  session.afterFrame = [&](engine::Engine& e) {
    // Looked up by name again each frame, so no pointer is held across scene changes; frames
    // without a visible hand are skipped and not counted.
    engine::Object* hint = e.find("pointingHint");
    const auto* image = hint ? hint->get<engine::Image>() : nullptr;
    if (!image || !image->isActiveAndEnabled()) return;
    ++shownFrames;
    gestures.insert(hint->get<salon::PointingHint>()->showing);
    EXPECT_FALSE(e.input().pointerHeld) << "at " << e.now();
    EXPECT_FALSE(image->raycastTarget);
    const glm::vec2 c = image->rectCenter(), h = image->rectSize() * 0.5f;
    const Box hand{c - h, c + h};
    const Box view{{-7.5f, -5}, {7.5f, 5}};
    EXPECT_TRUE(hand.lo.x >= view.lo.x && hand.lo.y >= view.lo.y && hand.hi.x <= view.hi.x && hand.hi.y <= view.hi.y)
        << "the hand leaves the view at " << e.now();
    for (const auto& [name, press] : livePresses(e))
      EXPECT_FALSE(hand.overlaps(press)) << "the hand hides " << name << " at " << e.now();
  };
  salon::app::ScriptPlayer player(session);
  ASSERT_TRUE(player.setScript(readScenario(GetParam().scenario)));
  EXPECT_EQ(player.run(), 0) << player.outcome().message;
  // Without a single shown frame the checks in afterFrame would pass untested.
  EXPECT_GT(shownFrames, 0);
  // Equal sets: a gesture that never appeared fails as much as one that was not expected.
  EXPECT_EQ(gestures, GetParam().gestures);
}

INSTANTIATE_TEST_SUITE_P(Scenes, HintOverWholeSteps,
                         ::testing::Values(HandCase{"washing_hints.txt", {"tap", "rub", "hold"}},
                                           HandCase{"decoration_hints.txt", {"tap", "rub"}}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the part
                           // from the dot on is cut: washing_hints.txt becomes washing_hints.
                           std::string name = info.param.scenario;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
