// The title's sound switch: the setting kept in the store across runs, handed to the
// engine as the game starts (before the title), and the button's picture following it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "flow/SoundSwitch.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/store.h"
#include "support/frame.h"
#include "support/temp_data.h"

using testing_support::kFrame;

namespace {

class SoundSwitchTest : public ::testing::Test {
 protected:
  // A run of the shipped game on the test's store file.
  std::unique_ptr<engine::Engine> run() {
    engine::EngineConfig config;
    config.storePath = store;
    return std::make_unique<engine::Engine>(config);
  }
  static void frames(engine::Engine& e, int n) {
    for (int i = 0; i < n; ++i) e.step(kFrame);
  }
  static std::string picture(engine::Engine& e) {
    return e.find("soundBtn")->get<engine::SpriteRenderer>()->sprite.name;
  }
  // A press of the switch, through the pointer.
  static void press(engine::Engine& e) {
    const glm::vec2 at = e.mainCamera()->worldToScreen(e.find("soundBtn")->transform().position());
    e.setPointer({at, true});
    e.step(kFrame);
    e.setPointer({at, false});
    e.step(kFrame);
  }

  testing_support::TempData data;
  const std::string store = data.file("store.db");
};

TEST_F(SoundSwitchTest, ThePressIsKeptAndTheNextRunStartsWithIt) {
  {
    auto e = run();
    ASSERT_TRUE(e->loadSceneNow("mainScene"));
    frames(*e, 2);
    EXPECT_TRUE(e->soundOn());
    EXPECT_EQ(picture(*e), "common/btn_sound_on");
    press(*e);
    EXPECT_FALSE(e->soundOn());
    EXPECT_EQ(picture(*e), "common/btn_sound_off");
    EXPECT_EQ(e->store().getInt(salon::kSoundOffKey), 1);
  }
  {
    auto e = run();
    ASSERT_TRUE(e->loadSceneNow("LoadingScene"));
    frames(*e, 1);
    EXPECT_FALSE(e->soundOn()) << "silent from the first scene, before the title is seen";
    frames(*e, static_cast<int>(5.2 / kFrame));
    ASSERT_EQ(e->sceneName(), "mainScene");
    EXPECT_EQ(picture(*e), "common/btn_sound_off");
    press(*e);
    EXPECT_TRUE(e->soundOn());
    EXPECT_EQ(picture(*e), "common/btn_sound_on");
  }
  auto e = run();
  EXPECT_EQ(e->store().getInt(salon::kSoundOffKey), 0);
}

// Only a stored 1 is "off": whatever else the key holds leaves a child's game with sound.
TEST_F(SoundSwitchTest, OnlyAStoredOneSwitchesTheSoundOff) {
  const std::pair<std::optional<int>, bool> cases[] = {{std::nullopt, true}, {0, true}, {1, false}, {2, true}, {-1, true}};
  for (const auto& [stored, on] : cases) {
    SCOPED_TRACE(stored ? std::to_string(*stored) : "nothing");
    std::filesystem::remove(store);
    auto e = run();
    if (stored) e->store().setInt(salon::kSoundOffKey, *stored);
    salon::applyStoredSound(*e);
    EXPECT_EQ(e->soundOn(), on);
  }
}

}  // namespace
