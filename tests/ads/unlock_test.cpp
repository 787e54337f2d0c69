// Items locked until a rewarded video is watched: the UI button and the sprite item,
// restored from the store in their first frame, unlocked only by a finished video, sharing
// keys by name, and the popup for a sprite item pressed while no video is ready.
#include "ads/Dravik_Canvas.h"
#include "ads/Dravik_Rewaded_vieo_pixo_final.h"
#include "ads_fixture.h"
#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/pointer.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/store.h"
#include "platform/ui.h"

#include <sqlite3.h>

using namespace ads_test;
using salon::Dravik_Canvas;
using salon::Dravik_Rewaded_vieo_pixo_final;

namespace {

const engine::Sprite kVideo{"icons/video"};
const engine::Sprite kLock{"icons/lock"};

// The scene's own action on a button, next to the unlock item.
struct ActionCounter : engine::Component {
  int runs = 0;
  void bump() { ++runs; }
  void describe(engine::Describer& d) override {
    Component::describe(d);
    // The test's Binding names this operation by its string, so the text here and there must stay
    // the same.
    d.op("bump", &ActionCounter::bump);
  }
};
SALON_COMPONENT(ActionCounter);

struct UiItem {
  engine::Object* object;
  engine::Button* button;
  // A Ref rather than a raw pointer, because an unlock removes the icon and the tests then expect
  // this handle to read as false.
  engine::Ref<engine::Object> icon;
  // The lock component's presence is the locked state: an unlock takes it off the object, and the
  // rest of the item stays.
  bool locked() const { return object->get<Dravik_Canvas>() != nullptr; }
};

struct SpriteItem {
  engine::Object* object;
  engine::SpriteRenderer* renderer;
  engine::BoxCollider* collider;
  engine::SpriteButton* toolkitButton;
  engine::Ref<engine::Object> icon;
  engine::Animator* popup;
  bool locked() const { return object->get<Dravik_Rewaded_vieo_pixo_final>() != nullptr; }
};

// Sets up what a press needs, a tagged main camera, an event system and a canvas, plus the popup.
// A test first stores any value it wants restored, then makes items with uiItem() or spriteItem(),
// and the items react once frames run.
class UnlockTest : public AdsTest {
 protected:
  explicit UnlockTest(const std::string& storeFile = {}) : AdsTest(storeFile) {
    engine::Object& cam = e.create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setLocalPosition({0, 0, -10});
    cam.add<engine::Camera>();
    e.create("EventSystem").add<engine::EventSystem>();
    canvas = &e.create("Canvas");
    canvas->add<engine::Canvas>();
    engine::Object& popupObject = e.create("RewardedPopUp");
    popupObject.transform().setLocalScale({0, 0, 1});
    popup = &popupObject.add<engine::Animator>();
    popup->setEnabled(false);
    // The hidden state holds scale 0, while RewardedPop grows x and y from 0 to 1 over 0.5
    // seconds. A quarter second in, the popup is therefore partly grown, which the popup test uses
    // to tell a restart from a continued run.
    engine::AnimationState hidden{"hidden", false, {engine::Keyframe{0, {}, glm::vec3(0, 0, 1), {}, {}}}};
    engine::AnimationState pop{"RewardedPop", false,
                               {engine::Keyframe{0, {}, glm::vec3(0, 0, 1), {}, {}},
                                engine::Keyframe{0.5f, {}, glm::vec3(1, 1, 1), {}, {}}}};
    popup->states = {hidden, pop};
    popup->initialState = "hidden";
  }

  // The name is also the store key under which the unlock is kept, so two calls with one name make
  // two objects that share a key. The lock's fields are filled in before a frame runs, since a
  // stored unlock is restored in the first one.
  UiItem uiItem(const std::string& name, float x = 0) {
    engine::Object& o = e.create(name, canvas);
    o.transform().setLocalPosition({x, 0, 0});
    o.add<engine::Image>().size = {1, 1};
    auto& b = o.add<engine::Button>();
    b.interactable = false;
    engine::Object& icon = e.create(name + "Icon", &o);
    auto& iconImage = icon.add<engine::Image>();
    iconImage.sprite = kVideo;
    iconImage.raycastTarget = false;  // presses on the icon reach the button
    auto& lock = o.add<Dravik_Canvas>();
    lock.videoIcon = &icon;
    lock.lockIcon = kLock;
    return {&o, &b, engine::Ref<engine::Object>(&icon)};
  }

  SpriteItem spriteItem(const std::string& name, float x = 0) {
    engine::Object& o = e.create(name);
    o.transform().setLocalPosition({x, 2, 0});
    auto& r = o.add<engine::SpriteRenderer>();
    // Grey is the scene's locked look. The item leaves it alone until a video is ready or the
    // unlock is restored, then sets white, so 0.6 means that neither has happened yet.
    r.color = {0.6f, 0.6f, 0.6f, 1};
    auto& c = o.add<engine::BoxCollider>();
    auto& b = o.add<engine::SpriteButton>();
    b.setEnabled(false);
    engine::Object& icon = e.create(name + "Icon", &o);
    icon.add<engine::SpriteRenderer>().sprite = kVideo;
    auto& lock = o.add<Dravik_Rewaded_vieo_pixo_final>();
    lock.videoIcon = &icon;
    lock.lockIcon = kLock;
    lock.RewardedPopUp = &popup->object();
    return {&o, &r, &c, &b, engine::Ref<engine::Object>(&icon), popup};
  }

  // Gives null once an unlock has removed the icon, so a caller may dereference the result only
  // for an item that is still locked.
  engine::Image* iconImage(const UiItem& item) { return item.icon ? item.icon->get<engine::Image>() : nullptr; }

  // A press through the pointer: down one frame, up the next.
  void press(const engine::Object& o) {
    // An Image on a canvas is aimed at through the centre of its rect, anything else through the
    // main camera from its world position. The point is computed before the first step, so down
    // and up happen at the same place even if the object changes in between.
    glm::vec2 screen;
    if (auto* img = o.get<engine::Image>(); img && img->canvas())
      screen = e.pointer().screenFromCanvas(img->rectCenter());
    else
      screen = e.mainCamera()->worldToScreen(o.transform().position());
    e.setPointer({screen, true});
    e.step(kFrame);
    e.setPointer({screen, false});
    e.step(kFrame);
  }

  // Changes the ad state only. The items look at it in their frame step, so a test has to run a
  // frame before the buttons and icons follow.
  void ready(bool on) { ads().video().setReady("rewardedVideo", on); }

  engine::Object* canvas = nullptr;
  engine::Animator* popup = nullptr;
};

TEST_F(UnlockTest, AStoredUnlockIsRestoredInTheFirstFrameBeforeAnyFrameStep) {
  e.store().setInt("animalBtn_6", 1);
  e.store().setInt("bgBtn", 1);
  UiItem ui = uiItem("animalBtn_6");
  SpriteItem item = spriteItem("bgBtn");
  frames(1);  // no video is ready: a frame step of a locked item would lock the button
  EXPECT_FALSE(ui.locked());
  EXPECT_FALSE(ui.icon);
  EXPECT_TRUE(ui.button->interactable);
  EXPECT_FALSE(item.locked());
  EXPECT_FALSE(item.icon);
  EXPECT_EQ(item.renderer->color, engine::Color::white(1));
  EXPECT_TRUE(item.collider->enabled());
  EXPECT_TRUE(item.toolkitButton->enabled());
  ready(true);
  frames(2);
  EXPECT_EQ(traced("show"), 0u) << "no video is offered for an unlocked item";
  EXPECT_TRUE(ui.button->interactable);
}

TEST_F(UnlockTest, AKeyNeverWrittenStartsLockedAndTheIconsFollowTheVideo) {
  UiItem ui = uiItem("stickerBtn_6");
  SpriteItem item = spriteItem("bgBtn");
  frames(1);
  EXPECT_TRUE(ui.locked());
  EXPECT_TRUE(item.locked());
  EXPECT_FALSE(ui.button->interactable);
  EXPECT_EQ(iconImage(ui)->sprite, kLock);
  EXPECT_EQ(item.icon->get<engine::SpriteRenderer>()->sprite, kLock);
  EXPECT_FLOAT_EQ(item.renderer->color.r, 0.6f) << "the locked look is the scene's";
  ready(true);
  frames(1);
  EXPECT_TRUE(ui.button->interactable);
  EXPECT_EQ(iconImage(ui)->sprite, kVideo);
  EXPECT_EQ(item.icon->get<engine::SpriteRenderer>()->sprite, kVideo);
  // The first ready frame turns the sprite white for good, so from here on the icon, not the
  // colour, tells whether a video is available.
  EXPECT_EQ(item.renderer->color, engine::Color::white(1));
  // A sprite item that lost its video keeps the white but shows the lock.
  ready(false);
  frames(1);
  EXPECT_EQ(item.icon->get<engine::SpriteRenderer>()->sprite, kLock);
  EXPECT_EQ(item.renderer->color, engine::Color::white(1));
  EXPECT_FALSE(ui.button->interactable);
  EXPECT_FALSE(item.toolkitButton->enabled());
}

struct ResultCase {
  engine::ShowResult result;
  engine::LogLevel level;
  const char* line;
  bool unlocks;
};

class ResultTest : public UnlockTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultTest, OnlyAFinishedVideoUnlocksAndTheItemCanBePlayedAgain) {
  const ResultCase& c = GetParam();
  ads().setVideoResult(c.result);
  UiItem ui = uiItem("animalBtn_6", -3);
  SpriteItem item = spriteItem("bgBtn", 3);
  // The second round shows that a skipped or failed video leaves the item open to another try.
  // After a finished one both items are unlocked, so that round presses nothing and must leave the
  // counts as they were.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (ui.locked()) {
      ready(true);
      frames(1);
      press(*ui.object);
      // Long enough for the video to end and its result to reach the item, which the log and store
      // checks below rely on.
      run(1.1);
    }
    if (item.locked()) {
      ready(true);
      frames(1);
      press(*item.object);
      run(1.1);
    }
    size_t lines = 0;
    for (auto& l : logs.lines)
      if (l.text == c.line) {
        EXPECT_EQ(l.level, c.level);
        ++lines;
      }
    // A finished video gives 2 lines in round 0, one per item, and no more in round 1. Otherwise
    // both items are pressed again, so round 0 expects 2 * 1 = 2 lines and round 1 expects 2 * 2 =
    // 4.
    EXPECT_EQ(lines, c.unlocks ? 2u : 2u * (round + 1)) << "each press played the video once";
    EXPECT_EQ(ui.locked(), !c.unlocks);
    EXPECT_EQ(item.locked(), !c.unlocks);
    EXPECT_EQ(e.store().getInt("animalBtn_6"), c.unlocks ? 1 : 0);
    EXPECT_EQ(e.store().getInt("bgBtn"), c.unlocks ? 1 : 0);
    // The value reads as 0 for a missing key too, so this check is what shows that a skipped or
    // failed video writes nothing at all.
    EXPECT_EQ(e.store().hasKey("bgBtn"), c.unlocks);
  }
  if (c.unlocks) {
    EXPECT_TRUE(ui.button->interactable);
    EXPECT_FALSE(ui.icon);
    EXPECT_TRUE(item.toolkitButton->enabled());
    EXPECT_FALSE(item.icon);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Results, ResultTest,
    ::testing::Values(
        ResultCase{engine::ShowResult::Finished, engine::LogLevel::Info,
                   "-----------------------------Video completed - Offer a reward to the player-----------------------",
                   true},
        ResultCase{engine::ShowResult::Skipped, engine::LogLevel::Warning,
                   "------------------------Video was skipped - Do NOT reward the player-------------------------------",
                   false},
        ResultCase{engine::ShowResult::Failed, engine::LogLevel::Error,
                   "---------------------------------Video failed to show-------------------------------------", false}));

TEST_F(UnlockTest, TwoItemsWithOneNameShareTheKeyButTheOtherWaitsForItsNextCreation) {
  UiItem first = uiItem("diamondBtn_6", -3);
  UiItem second = uiItem("diamondBtn_6", 3);
  ready(true);
  frames(1);
  first.button->click();  // as a press on it would
  run(1.1);
  EXPECT_FALSE(first.locked());
  EXPECT_TRUE(second.locked()) << "the other stays locked in this scene";
  // With no video ready, a locked item's frame step turns its button off. An unlocked one would
  // stay interactable, so this proves that the second item has not picked up the shared key.
  ready(false);
  frames(1);
  EXPECT_FALSE(second.button->interactable);
  UiItem again = uiItem("diamondBtn_6", 0);
  frames(1);
  EXPECT_FALSE(again.locked()) << "unlocked from its next creation on";
  SpriteItem sprite = spriteItem("diamondBtn_6");
  frames(1);
  EXPECT_FALSE(sprite.locked()) << "items of either kind share the key";
}

TEST_F(UnlockTest, PressedWithoutAVideoTheSpriteItemPlaysThePopupFromItsStartEachTime) {
  SpriteItem item = spriteItem("bgBtn");
  frames(1);
  EXPECT_FALSE(popup->enabled());
  press(*item.object);
  EXPECT_EQ(logs.count("Clicked"), 1u);
  EXPECT_TRUE(popup->enabled());
  EXPECT_EQ(popup->state(), "RewardedPop");
  run(0.25);
  EXPECT_GT(popup->transform().localScale().x, 0.3f);
  // Again while it plays: back to the start.
  const glm::vec2 screen = e.mainCamera()->worldToScreen(item.object->transform().position());
  // The pointer is driven by hand here because press() also steps the release frame, after which
  // the state time would no longer be 0. The restart happens in the frame where the pointer goes
  // down.
  e.setPointer({screen, true});
  e.step(kFrame);
  EXPECT_EQ(popup->state(), "RewardedPop");
  EXPECT_DOUBLE_EQ(popup->stateTime(), 0.0);
  EXPECT_FLOAT_EQ(popup->transform().localScale().x, 0.0f);
  e.setPointer({screen, false});
  e.step(kFrame);
  EXPECT_EQ(logs.count("Clicked"), 2u);
  EXPECT_EQ(viewer().fullScreen(), nullptr);
  EXPECT_TRUE(item.locked());
}

TEST_F(UnlockTest, AButtonWithItsOwnActionPlaysTheVideoAndRunsTheActionOnlyWhileAVideoIsReady) {
  UiItem ui = uiItem("stickerBtn_6");
  auto& action = e.create("controller").add<ActionCounter>();
  engine::Binding own;
  own.target = &action.object();
  own.component = "ActionCounter";
  own.operation = "bump";
  ui.button->onClick.push_back(own);
  frames(1);
  press(*ui.object);  // no video: the button cannot be pressed at all
  EXPECT_EQ(action.runs, 0);
  EXPECT_EQ(viewer().fullScreen(), nullptr);
  ready(true);
  frames(1);
  press(*ui.object);
  EXPECT_EQ(action.runs, 1);
  ASSERT_NE(viewer().fullScreen(), nullptr);
  EXPECT_EQ(viewer().fullScreen()->sender.unit, "rewardedVideo");
}

constexpr const char* kFinishedLine =
    "-----------------------------Video completed - Offer a reward to the player-----------------------";
constexpr const char* kSkippedLine =
    "------------------------Video was skipped - Do NOT reward the player-------------------------------";

TEST_F(UnlockTest, AVideoWatchedToItsEndAfterItsItemIsGoneUnlocksTheItemFromItsNextCreation) {
  struct Case {
    bool sprite;  // the sprite item, else the UI button
    engine::ShowResult result;
    const char* line;
    bool unlocks;
  };
  const Case cases[] = {
      {false, engine::ShowResult::Finished, kFinishedLine, true},
      {true, engine::ShowResult::Finished, kFinishedLine, true},
      {false, engine::ShowResult::Skipped, kSkippedLine, false},
      {true, engine::ShowResult::Skipped, kSkippedLine, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sprite ? "sprite item, " : "UI button, ") + engine::showResultName(c.result));
    const std::string key = c.sprite ? "bgBtn" : "animalBtn_6";
    auto create = [&] { return c.sprite ? spriteItem(key).object : uiItem(key).object; };
    auto locked = [&](const engine::Object& o) {
      return c.sprite ? o.get<Dravik_Rewaded_vieo_pixo_final>() != nullptr : o.get<Dravik_Canvas>() != nullptr;
    };
    ads().setVideoResult(c.result);
    ready(true);
    engine::Object* item = create();
    frames(1);
    if (c.sprite) press(*item);
    else item->get<engine::Button>()->click();  // as a press on it would
    ASSERT_NE(viewer().fullScreen(), nullptr);
    e.destroy(*item);  // its scene ends while the video plays
    // The log is shared by the four cases and each line is expected by two of them, so the check
    // is on growth by one, not on a total.
    const size_t lines = logs.count(c.line);
    run(1.2);
    EXPECT_EQ(logs.count(c.line), lines + 1) << "the result is logged";
    EXPECT_EQ(e.store().hasKey(key), c.unlocks);
    engine::Object* again = create();
    frames(1);
    EXPECT_EQ(locked(*again), !c.unlocks) << "its next creation";
    e.destroy(*again);
    // The cases share one store. Without this, the key written by the finished case for bgBtn
    // would unlock the item in the later skipped case that uses the same key.
    e.store().deleteKey(key);
  }
}

// The store in a file that another program may have written: only an integer 1 unlocks.
class StoredValueTest : public UnlockTest {
 protected:
  StoredValueTest() : UnlockTest("store.db") {}

  // Writes `sql` into the store's file over a connection of its own.
  void writeRaw(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(data.file("store.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
};

TEST_F(StoredValueTest, OnlyAStoredInteger1UnlocksAndABadValueIsLoggedOncePerItem) {
  struct Case {
    // The value goes into the SQL text as it stands, so its spelling decides the stored type:
    // '1abc' is text, 1.9 a real number and X'01' a blob.
    const char* value;  // as SQL writes it
    bool unlocked;
    const char* bad;    // how the bad value is named in its log line, or null
  };
  const Case cases[] = {
      {"1", true, nullptr},
      {"0", false, nullptr},
      {"2", false, nullptr},
      {"-1", false, nullptr},
      {"'1abc'", false, "not an integer"},
      {"1.9", false, "not an integer"},
      {"X'01'", false, "not an integer"},
      {"4294967297", false, "out of range"},   // 2^32 + 1: 1 in its low 32 bits
      {"-4294967295", false, "out of range"},  // -2^32 + 1: 1 in its low 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    writeRaw(std::string("INSERT OR REPLACE INTO ints (key, value) VALUES ('animalBtn_6', ") + c.value +
             "), ('bgBtn', " + c.value + ")");
    const size_t lines = logs.lines.size();
    UiItem ui = uiItem("animalBtn_6");
    SpriteItem sprite = spriteItem("bgBtn");
    // Three frames rather than one, so that a message repeated in each frame would show up as
    // extra lines.
    frames(3);
    EXPECT_EQ(ui.locked(), !c.unlocked);
    EXPECT_EQ(sprite.locked(), !c.unlocked);
    std::vector<std::string> logged;
    for (size_t i = lines; i < logs.lines.size(); ++i) {
      logged.push_back(logs.lines[i].text);
      EXPECT_EQ(logs.lines[i].level, engine::LogLevel::Error);
    }
    std::vector<std::string> expected;
    if (c.bad)
      for (const char* key : {"animalBtn_6", "bgBtn"})
        expected.push_back(std::string("unlock of \"") + key + "\": the stored value is " + c.bad +
                           ", so the item stays locked");
    // Comparing whole lists checks the text, the number and the order of the lines: the UI item,
    // made first, logs first. Without a bad value the expected list is empty, so a stored 2 or -1
    // keeps the item locked without a message.
    EXPECT_EQ(logged, expected);
    if (c.bad) {
      // -7 is not among the stored values, so reading it back can only mean that the fallback was
      // used.
      EXPECT_EQ(e.store().getInt("bgBtn", -7), -7) << "a bad value reads as the fallback";
    }
    e.destroy(*ui.object);
    e.destroy(*sprite.object);
  }
}

}  // namespace
