// The persistent integer store: defaults, durability, odd keys, damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine.h"
#include "platform/store.h"
#include "support/log_capture.h"
#include "support/temp_data.h"

using namespace engine;
using testing_support::LogCapture;
using testing_support::TempData;

TEST(Store, MissingKeysReadZeroAndWritesSurviveARestart) {
  TempData dir;
  const std::string path = dir.file("save/store.db");
  {
    Engine e(EngineConfig{dir.path(), path});
    EXPECT_EQ(e.store().getInt("animalBtn_6"), 0);
    EXPECT_FALSE(e.store().hasKey("animalBtn_6"));
    e.store().setInt("animalBtn_6", 1);
    e.store().setInt("it's \"quoted\"; DROP TABLE ints; --", 7);
    e.store().setInt("animalBtn_6", 2);
  }
  Engine again(EngineConfig{dir.path(), path});
  EXPECT_EQ(again.store().getInt("animalBtn_6"), 2);
  EXPECT_EQ(again.store().getInt("it's \"quoted\"; DROP TABLE ints; --"), 7);
  again.store().deleteKey("animalBtn_6");
  EXPECT_EQ(again.store().getInt("animalBtn_6", -1), -1);
}

namespace {
struct FixedClock : Clock {
  double now() const override { return 0; }
  uint64_t frame() const override { return 0; }
};
}  // namespace

TEST(Store, DamagedFilesAreMovedAsideReportedOnceAndAFreshStoreIsUsed) {
  const std::string damaged[] = {std::string(4096, 'x'),
                                 std::string("SQLite format 3") + '\0' + std::string(8192, '\x7f')};
  for (const std::string& garbage : damaged) {
    TempData dir;
    const std::string path = dir.file("store.db");
    std::ofstream(path, std::ios::binary) << garbage;
    FixedClock clock;
    Log log(clock);
    LogCapture capture(log);
    {
      Store store(path, log);
      ASSERT_EQ(capture.lines.size(), 1u);
      EXPECT_EQ(capture.lines[0].level, LogLevel::Error);
      EXPECT_NE(capture.lines[0].text.find("damaged"), std::string::npos);
      EXPECT_EQ(store.getInt("stickerBtn_6"), 0);
      store.setInt("stickerBtn_6", 1);
    }
    EXPECT_TRUE(std::filesystem::exists(path + ".damaged-1"));
    Store reopened(path, log);
    EXPECT_EQ(capture.lines.size(), 1u);  // the fresh store is healthy
    EXPECT_EQ(reopened.getInt("stickerBtn_6"), 1);
  }
}
