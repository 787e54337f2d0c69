// The parental gate on the shipped title: the right answer opens the link asked for, once;
// anything else opens nothing; the panel keeps its presses from the scene behind; and a
// child tapping and dragging at random over the title, the cross promotion and the gate
// opens no link at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ads/CrossPromotions.h"
#include "flow/ParentalGate.h"
#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/link_book.h"
#include "platform/pointer.h"
#include "platform/render.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "support/frame.h"
#include "support/log_capture.h"

using salon::CrossPromotions;
using salon::ParentalGate;
using testing_support::kFrame;

namespace {

engine::EngineConfig seeded(uint64_t seed) {
  engine::EngineConfig config;  // the shipped data folder: scenes, config/links.json
  config.seed = seed;
  return config;
}

class GateTest : public ::testing::Test {
 protected:
  explicit GateTest(uint64_t seed = 1) : e(seeded(seed)), logs(e.log()) {}

  void openTitle() {
    ASSERT_TRUE(e.loadSceneNow("mainScene"));
    frames(120);  // the intro has scaled the link buttons in
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) e.step(kFrame);
  }
  // Where a press aims at an object: the centre of its UI image, else of its collider.
  glm::vec2 screenOf(const std::string& name) {
    engine::Object* o = e.find(name);
    if (!o) {
      ADD_FAILURE() << "no active " << name;
      return {0, 0};
    }
    if (auto* image = o->get<engine::Image>(); image && image->canvas())
      return e.pointer().screenFromCanvas(image->rectCenter());
    glm::vec3 world = o->transform().position();
    if (auto* box = o->get<engine::BoxCollider>()) world = o->transform().localToWorld(glm::vec3(box->center, 0));
    return e.mainCamera()->worldToScreen(world);
  }
  glm::vec2 screenOfWorld(glm::vec2 world) { return e.mainCamera()->worldToScreen(glm::vec3(world, 0)); }
  void tapAt(glm::vec2 screen) {
    e.setPointer({screen, true});
    e.step(kFrame);
    e.setPointer({screen, false});
    e.step(kFrame);
  }
  void tap(const std::string& name) { tapAt(screenOf(name)); }
  void tapKey(char digit) { tap(std::string("gateKey") + digit); }
  ParentalGate& gate() { return *ParentalGate::instance; }
  const engine::LinkBook& book() { return e.assets().linkBook(); }
  std::string question() { return e.find("gateQuestion")->get<engine::Text>()->text; }

  engine::Engine e;
  testing_support::LogCapture logs;
};

// The link each of the title's ways out opens once the gate is passed.
struct WayOut {
  const char* button;
  const char* page;  // in config/links.json; null: the promoted game shown
};
const WayOut kWaysOut[] = {
    {"rateUs", "store_page"},
    {"moreFun", "developer_page"},
    {"privacyBtn", "privacy_page"},
    {"promoLinkBtn", nullptr},
};

TEST_F(GateTest, TheShippedLinksFileKeepsTheGateOn) { EXPECT_TRUE(book().parentalGate()); }

TEST_F(GateTest, TheRightAnswerOpensTheLinkAskedForExactlyOnce) {
  for (const WayOut& way : kWaysOut) {
    SCOPED_TRACE(way.button);
    openTitle();
    const int shown = e.find("CrossPromotions")->get<CrossPromotions>()->shown();
    ASSERT_GE(shown, 0);
    const std::string url = way.page ? *book().page(way.page) : book().promotedGames().at(static_cast<size_t>(shown));
    const size_t before = e.links().opened().size();
    auto openedSince = [&] {
      return std::vector<std::string>(e.links().opened().begin() + static_cast<long>(before), e.links().opened().end());
    };
    tap(way.button);
    ASSERT_TRUE(gate().showing());
    EXPECT_TRUE(openedSince().empty()) << "nothing opens before the answer";
    const std::string answer = gate().answer();
    ASSERT_EQ(answer.size(), 3u);
    for (size_t i = 0; i < answer.size(); ++i) {
      EXPECT_TRUE(openedSince().empty()) << "after " << i << " keys";
      for (size_t m = 0; m < gate().progress.size(); ++m)
        EXPECT_EQ(gate().progress[m]->color.a == 1.0f, m < i) << "mark " << m << " after " << i << " keys";
      tapKey(answer[i]);
    }
    EXPECT_FALSE(gate().showing());
    gate().keyPressed(answer.back() - '0');  // a key pressed late, with the panel gone
    frames(60);
    EXPECT_EQ(openedSince(), std::vector<std::string>{url});
    EXPECT_EQ(e.sceneName(), "mainScene");
  }
}

// Every way but the right answer closes the panel and opens nothing; the next link asks a
// question of its own.
TEST_F(GateTest, AWrongKeyTheCloseButtonOrATapBesideThePanelOpenNothing) {
  struct Case {
    const char* what;
    std::function<void(const std::string& answer)> act;
  };
  auto wrong = [](char digit) { return static_cast<char>('0' + (digit - '0' + 1) % 10); };
  const Case cases[] = {
      {"a wrong first key", [&](const std::string& a) { tapKey(wrong(a[0])); }},
      {"a wrong last key",
       [&](const std::string& a) {
         tapKey(a[0]);
         tapKey(a[1]);
         tapKey(wrong(a[2]));
       }},
      {"the first key twice",
       [&](const std::string& a) {
         tapKey(a[0]);
         tapKey(a[0]);
       }},
      {"the close button",
       [&](const std::string& a) {
         tapKey(a[0]);
         tap("gateClose");
       }},
      {"a tap beside the panel",
       [&](const std::string& a) {
         tapKey(a[0]);
         tapAt(screenOfWorld({-6, -4}));
       }},
  };
  openTitle();
  std::vector<std::string> questions;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tap("privacyBtn");
    ASSERT_TRUE(gate().showing());
    questions.push_back(question());
    c.act(gate().answer());
    EXPECT_FALSE(gate().showing());
    EXPECT_TRUE(gate().answer().empty()) << "the answer goes with the panel";
    frames(30);
    EXPECT_TRUE(e.links().opened().empty());
  }
  std::sort(questions.begin(), questions.end());
  EXPECT_GT(std::unique(questions.begin(), questions.end()) - questions.begin(), 1) << "a new question each time";
}

TEST_F(GateTest, TheQuestionIsThreeDifferentNumbersInWords) {
  openTitle();
  const char* words[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  for (int i = 0; i < 20; ++i) {
    tap("rateUs");
    const std::string answer = gate().answer();
    ASSERT_EQ(answer.size(), 3u);
    EXPECT_TRUE(answer[0] != answer[1] && answer[1] != answer[2] && answer[0] != answer[2]) << answer;
    std::string said;
    for (char digit : answer) said += (said.empty() ? "" : ", ") + std::string(words[digit - '0']);
    EXPECT_EQ(question(), said);
    EXPECT_EQ(question().find_first_of("0123456789"), std::string::npos) << "words, not digits";
    tap("gateClose");
  }
}

// Presses on the panel, and on the backdrop over the title's buttons, go to the gate only.
TEST_F(GateTest, PressesMeantForThePanelNeverReachTheSceneBehind) {
  openTitle();
  tap("rateUs");
  ASSERT_TRUE(gate().showing());
  // The play button lies under the panel, between the keys 5 and 8.
  const glm::vec2 world{0, -1.2f};
  const glm::vec2 play = screenOfWorld(world);
  ASSERT_TRUE(e.pointer().colliderAt(world));
  EXPECT_EQ(e.pointer().colliderAt(world)->object().name(), "playBtn");
  ASSERT_TRUE(e.pointer().uiAt(e.pointer().canvasPoint(play)));
  EXPECT_EQ(e.pointer().uiAt(e.pointer().canvasPoint(play))->object().name(), "gatePanel");
  tapAt(play);
  EXPECT_TRUE(gate().showing()) << "the panel itself takes the press and does nothing";
  // The sound switch lies under the backdrop: the tap closes the gate and nothing else.
  const bool storedBefore = e.store().hasKey("sound_off");
  tapAt(screenOf("soundBtn"));
  EXPECT_FALSE(gate().showing());
  EXPECT_EQ(e.store().hasKey("sound_off"), storedBefore) << "the sound switch was not pressed";
  frames(60);
  EXPECT_EQ(e.sceneName(), "mainScene") << "play was not pressed";
  EXPECT_TRUE(e.pendingScene().empty());
  EXPECT_FALSE(e.find("playBtnSound")->get<engine::AudioSource>()->playing());
  EXPECT_TRUE(e.links().opened().empty());
}

// A child at the tablet: presses and drags anywhere, at any pace, through the intro, the
// cross promotion, the gate whenever a link button opens it, and the title again whenever
// play takes the game elsewhere. Seeded: the same taps every run.
class RandomTapping : public GateTest {
 protected:
  RandomTapping() : GateTest(20261226) {}
};

TEST_F(RandomTapping, OpensNoLink) {
  constexpr int kGestures = 20000;
  std::mt19937_64 rng(7);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int presses = 0, drags = 0, gateShown = 0, keyPresses = 0, titles = 0;
  bool wasShowing = false;
  auto somewhere = [&] {
    const glm::vec2 size = e.screenSize();
    return glm::vec2(uniform(0, size.x), uniform(0, size.y));
  };
  auto frame = [&] {
    e.step(kFrame);
    const bool showing = ParentalGate::instance && gate().showing();
    gateShown += showing && !wasShowing;
    wasShowing = showing;
  };
  for (int g = 0; g < kGestures; ++g) {
    if (e.sceneName() != "mainScene") {
      ASSERT_TRUE(e.loadSceneNow("mainScene"));
      ++titles;
      wasShowing = false;
      for (int i = between(0, 150); i > 0; --i) frame();  // sometimes in the intro, sometimes after
    }
    glm::vec2 at = somewhere();
    if (engine::Image* ui = e.pointer().uiAt(e.pointer().canvasPoint(at));
        ui && ui->object().name().rfind("gateKey", 0) == 0)
      ++keyPresses;
    e.setPointer({at, true});
    frame();
    const bool drag = between(0, 3) == 0;
    drag ? ++drags : ++presses;
    const glm::vec2 to = drag ? somewhere() : at + glm::vec2(uniform(-4, 4), uniform(-4, 4));
    const int held = drag ? between(2, 20) : between(0, 4);
    for (int i = 1; i <= held; ++i) {
      e.setPointer({at + (to - at) * (static_cast<float>(i) / static_cast<float>(held)), true});
      frame();
    }
    e.setPointer({drag ? to : at, false});
    for (int i = between(1, 4); i > 0; --i) frame();
  }
  std::printf("random tapping: %d presses and %d drags over %d titles; the gate shown %d times, %d presses on its keys; "
              "%zu links opened\n",
              presses, drags, titles, gateShown, keyPresses, e.links().opened().size());
  EXPECT_TRUE(e.links().opened().empty()) << e.links().opened().front();
  // The taps reached what they were meant to try.
  EXPECT_GT(gateShown, 0);
  EXPECT_GT(keyPresses, 0);
}

}  // namespace
