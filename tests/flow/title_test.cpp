// The title: intro timing, the play sequence and the outbound links.
#include "ads/CrossPromotions.h"
#include "flow_fixture.h"
#include "platform/link_book.h"
#include "platform/render.h"
#include "platform/ui.h"

using namespace flow_test;
using salon::LoadingScene;
using salon::mainSceneScript;

namespace {

// Drives the title controller frame by frame on a scratch data folder. The member order matters:
// the engine is built on the folder's path, and the log capture and the ad recorder are built on
// the engine, so data comes first and e second. The constructor body writes its files after the
// engine exists, which works because the links file is read only when something first asks for a
// link.
class TitleTest : public FlowTest {
 protected:
  TitleTest() : e(engine::EngineConfig{data.path()}), logs(e.log()) {
    // An empty scene is enough here: the tests look only at the switch to it, not at what it
    // shows.
    data.write("scenes/LoadingScene.json", R"({"objects": []})");
    // The links open at once: the parental gate has tests of its own.
    data.write(engine::LinkBook::kFile, R"({"parental_gate": false, "store_page": "https://store.example/app",
      "developer_page": "https://store.example/dev", "privacy_page": "https://example.org/privacy",
      "promoted_games": ["https://store.example/other"]})");
  }

  // The title's objects, then its controller.
  mainSceneScript& buildTitle(bool withHand = true) {
    camera = &addCamera(e);
    addAdObject(e, asked);
    for (const char* name : {"title", "playBtn", "moreFun", "rateUs"}) e.create(name);
    if (withHand) e.create("hand");
    e.create("playBtnSound").add<engine::AudioSource>().clip.name = "";
    return e.create("mainSceneScript").add<mainSceneScript>();
  }
  // The name must belong to an existing object, since the result of find is dereferenced directly.
  bool tweening(const char* name) { return e.tweens().isTweening(*e.find(name)); }
  void runFor(double seconds) {
    // The added 0.5 rounds to the nearest whole frame; plain truncation could lose a frame when
    // the division lands just under a whole number, and these tests check single frames.
    const int frames = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) e.step(kFrame);
  }

  testing_support::TempData data;
  engine::Engine e;
  testing_support::LogCapture logs;
  AdRequests asked{e};
  engine::Camera* camera = nullptr;
};

// The waits add up: 0.3 s to the play button, 0.5 s more to the two side buttons (0.8 s), 1.0 s
// more to the hand (1.8 s). Before each of these starts the next object is checked to be still at
// rest.
TEST_F(TitleTest, IntroHidesTheBannerAndStartsItsTweensAtZeroPointThreePointEightAndOnePointEight) {
  buildTitle();
  e.step(kFrame);  // the scene starts: step 1 of the intro
  EXPECT_EQ(asked.lines, std::vector<std::string>{"primary banner: hide"});
  EXPECT_FLOAT_EQ(camera->aspect, 1.5f);
  EXPECT_TRUE(tweening("title"));
  EXPECT_FALSE(tweening("playBtn"));
  // 0.3 s after the start (the start frame counts as 0).
  runFor(0.3 - kFrame);
  EXPECT_FALSE(tweening("playBtn"));
  runFor(kFrame);
  EXPECT_TRUE(tweening("playBtn"));
  EXPECT_FALSE(tweening("moreFun"));
  runFor(0.5);
  EXPECT_TRUE(tweening("moreFun"));
  EXPECT_TRUE(tweening("rateUs"));
  EXPECT_FALSE(tweening("hand"));
  runFor(1.0);
  EXPECT_TRUE(tweening("hand"));
  // The loops go on; the scale-in has been replaced by the pulse.
  runFor(10);
  for (const char* name : {"title", "playBtn", "moreFun", "rateUs", "hand"}) EXPECT_TRUE(tweening(name)) << name;
  const float sx = e.find("moreFun")->transform().localScale().x;
  EXPECT_GE(sx, 0.78f - 1e-3f);
  EXPECT_LE(sx, 0.9f + 1e-3f);
  // Still the single hide request from the first frame: the rest of the intro asks nothing more of
  // the ads.
  EXPECT_EQ(asked.lines.size(), 1u);
}

// The press comes at 0.1 s, while the intro is still running. One frame before 0.3 s have passed
// since the press nothing has changed; the next frame sets both the pending scene and SceneNumber.
TEST_F(TitleTest, PlayDuringTheIntroLeavesZeroPointThreeSecondsLaterForTheHandSelection) {
  mainSceneScript& title = buildTitle();
  e.step(kFrame);
  runFor(0.1);
  title.playBtnFun();
  EXPECT_TRUE(e.find("playBtnSound")->get<engine::AudioSource>()->playCount() == 1);
  runFor(0.3 - kFrame);
  EXPECT_TRUE(e.pendingScene().empty());
  EXPECT_EQ(LoadingScene::SceneNumber, 0);
  runFor(kFrame);
  EXPECT_EQ(e.pendingScene(), "LoadingScene");
  EXPECT_EQ(LoadingScene::SceneNumber, 1);
}

// The presses at 0 s and 0.1 s would leave at 0.3 s and 0.4 s. The first one switches the scene,
// so the second sequence must die with the title before its own time comes.
TEST_F(TitleTest, TwoQuickPressesMakeOneSwitchToTheLoadingScene) {
  mainSceneScript& title = buildTitle();
  e.step(kFrame);
  title.playBtnFun();
  runFor(0.1);
  title.playBtnFun();
  // Both presses play the sound, so the second one is not ignored at the button; it is the switch
  // that happens once.
  EXPECT_EQ(e.find("playBtnSound")->get<engine::AudioSource>()->playCount(), 2u);
  runFor(0.2);
  EXPECT_EQ(e.pendingScene(), "LoadingScene");
  e.step(kFrame);  // the switch: the second sequence ends with its scene
  EXPECT_EQ(e.sceneName(), "LoadingScene");
  // The controller has gone with its scene, so the title reference must not be used from here on.
  EXPECT_FALSE(mainSceneScript::instance);
  // Runs well past 0.4 s, when the second press would have asked for its switch.
  runFor(0.5);
  EXPECT_TRUE(e.pendingScene().empty()) << "the second press must not switch again";
  EXPECT_EQ(LoadingScene::SceneNumber, 1);
}

TEST_F(TitleTest, LinksOpenTheConfiguredAddressesAndTheTitleGoesOn) {
  mainSceneScript& title = buildTitle();
  e.step(kFrame);
  title.rateUs();
  title.moreFun();
  title.PrivacyPolicy();
  EXPECT_EQ(e.links().opened(), (std::vector<std::string>{"https://store.example/app", "https://store.example/dev",
                                                          "https://example.org/privacy"}));
  // One second takes the intro past 0.8 s, so the running moreFun tween below shows that opening
  // links did not stop the sequence.
  runFor(1);
  EXPECT_TRUE(mainSceneScript::instance);
  EXPECT_TRUE(e.pendingScene().empty());
  EXPECT_TRUE(tweening("moreFun"));
}

TEST_F(TitleTest, TheLinksFileIsReadOnceForTheTitleAndTheCrossPromotion) {
  mainSceneScript& title = buildTitle();
  engine::Object& popup = e.create("promotionObject");
  popup.add<engine::Image>();
  popup.setActive(false);
  auto& promo = e.create("CrossPromotions").add<salon::CrossPromotions>();
  promo.promotionObject = &popup;
  promo.dialogues.push_back(engine::Sprite{"dot"});
  e.step(kFrame);  // the popup starts and reads the file
  EXPECT_EQ(promo.gameLinks, std::vector<std::string>{"https://store.example/other"});
  // Changes the file after the first read. A second read would send rateUs to the new address, so
  // the old one in the expected list proves that the title and the promotion share one reading.
  data.write(engine::LinkBook::kFile, R"({"store_page": "https://elsewhere.example/app"})");
  title.rateUs();
  promo.clickOnLink();
  EXPECT_EQ(e.links().opened(), (std::vector<std::string>{"https://store.example/app", "https://store.example/other"}));
}

// One bad links file per title: the file is read once, at the first link asked for.
struct BadLinks {
  const char* text;
  // A part of the expected error line, searched for within it, not the whole line.
  const char* complaint;
};
// The first three yield no usable address (unreadable text, absent key, number instead of string);
// the last two hold a string that is refused for its scheme or for what follows the address. The
// fourth needs the x delimiter because its text contains a parenthesis followed by a quote, which
// would end a plain raw string.
const BadLinks kBadLinks[] = {
    {"not json", "no \"store_page\" address"},
    {R"({"developer_page": "https://x.example"})", "no \"store_page\" address"},
    {R"({"store_page": 12})", "no \"store_page\" address"},
    {R"x({"store_page": "javascript:alert(1)"})x", "is not a web address"},
    {R"({"store_page": "https://a.example/ x; rm -rf ~"})", "is not a web address"},
};
// Lets GoogleTest name a case by its text; without it the struct would be printed as raw bytes.
void PrintTo(const BadLinks& b, std::ostream* os) { *os << b.text; }

// TitleTest already brings in ::testing::Test, so only the parameter interface is added;
// TestWithParam would add a second Test base.
class BadLinkSettings : public TitleTest, public ::testing::WithParamInterface<BadLinks> {};

TEST_P(BadLinkSettings, OpenNothing) {
  const auto& [text, complaint] = GetParam();
  mainSceneScript& title = buildTitle();
  e.step(kFrame);
  // Replaces the good file from the constructor. This must come before the first link is asked
  // for, as later changes go unread.
  data.write(engine::LinkBook::kFile, text);
  logs.lines.clear();
  title.rateUs();
  // An assertion that stops the test, because the next lines index the first entry.
  ASSERT_EQ(logs.lines.size(), 1u) << text;
  EXPECT_EQ(logs.lines[0].level, engine::LogLevel::Error);
  EXPECT_NE(logs.lines[0].text.find(complaint), std::string::npos) << logs.lines[0].text;
  EXPECT_TRUE(e.links().opened().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, BadLinkSettings, ::testing::ValuesIn(kBadLinks));

TEST_F(TitleTest, MissingObjectIsReportedAndTheRestOfTheIntroRuns) {
  buildTitle(/*withHand=*/false);
  e.step(kFrame);
  // Passes 1.8 s, when the hand's tween would start, so the lookup has failed by then and is
  // expected to be logged exactly once.
  runFor(2);
  EXPECT_EQ(logs.count("mainSceneScript: no active object \"hand\""), 1u);
  EXPECT_TRUE(tweening("moreFun"));
}

}  // namespace
