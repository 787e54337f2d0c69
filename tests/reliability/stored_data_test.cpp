// What a whole visit leaves behind and sends out: the store holds only the items a video
// unlocked and the sound setting, read key by key from the file itself; and every request
// to the test ad networks asks for child-directed treatment and carries nothing but the
// studio's own ad unit, never an identifier of the device or the player.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/runner/options.h"
#include "app/runner/script_player.h"
#include "app/runner/session.h"
#include "flow/SoundSwitch.h"
#include "platform/assets.h"
#include "support/temp_data.h"

namespace fs = std::filesystem;
using salon::app::Options;
using salon::app::ScriptPlayer;
using salon::app::Session;

namespace {

// Every key of the store's file, read past the store: another program's view.
std::set<std::string> keysOnDisk(const std::string& path) {
  std::set<std::string> keys;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key FROM ints", -1, &s, nullptr) == SQLITE_OK)
      while (sqlite3_step(s) == SQLITE_ROW) keys.insert(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name != 'ints'", -1, &s,
                                 nullptr),
              SQLITE_OK);
    EXPECT_NE(sqlite3_step(s), SQLITE_ROW) << "a table besides the store's own";
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return keys;
}

// The store keys of the items a video unlocks: the names of the scenes' objects that
// carry an unlock component.
std::set<std::string> unlockKeys() {
  std::set<std::string> keys;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& objects) {
    for (const auto& o : objects) {
      for (const auto& c : o.value("components", nlohmann::json::array()))
        if (c.value("type", "") == "Dravik_Canvas" || c.value("type", "") == "Dravik_Rewaded_vieo_pixo_final")
          keys.insert(o.value("name", ""));
      walk(o.value("children", nlohmann::json::array()));
    }
  };
  for (const auto& file : fs::directory_iterator(fs::path(engine::Assets::defaultDataDir()) / "scenes")) {
    std::ifstream in(file.path());
    walk(nlohmann::json::parse(in).value("objects", nlohmann::json::array()));
  }
  return keys;
}

TEST(StoredData, AfterAWholeVisitOnlyUnlocksAndTheSoundSettingAreStoredAndEveryAdRequestIsChildDirected) {
  testing_support::TempData dir;
  Options options;
  options.headless = true;
  options.store = dir.file("store.db");
  std::ifstream visit(salon::app::shippedVisit(options));
  std::stringstream script;
  script << visit.rdbuf();
  ASSERT_FALSE(script.str().empty());
  // Back at the title: the grown-ups switch the sound off.
  script << "\nexpect scene mainScene\npress soundBtn\nwait 0.5\n";

  std::vector<std::string> adLines;
  {
    Session session(options);
    session.output = [&](const std::string& line) {
      if (const size_t at = line.find("] ads: "); at != std::string::npos) adLines.push_back(line.substr(at + 7));
    };
    ScriptPlayer player(session);
    ASSERT_TRUE(player.setScript(script.str()));
    ASSERT_EQ(player.run(), 0) << player.outcome().message;
  }

  const std::set<std::string> unlocks = unlockKeys();
  ASSERT_FALSE(unlocks.empty());
  const std::set<std::string> keys = keysOnDisk(options.store);
  EXPECT_TRUE(keys.count(salon::kSoundOffKey)) << "the sound setting is kept";
  size_t unlocked = 0;
  for (const std::string& key : keys) {
    if (key == salon::kSoundOffKey) continue;
    EXPECT_TRUE(unlocks.count(key)) << "stored \"" << key << "\", which is neither an unlock nor the sound setting";
    ++unlocked;
  }
  EXPECT_GT(unlocked, 0u) << "the visit unlocks an item, so the test sees an unlock stored";

  // A request names its network, its kind, the studio's ad unit and the tag; nothing more.
  const std::regex load(R"(^(primary|secondary) [a-z ]+?( #\d+)? "pinkpaw-[a-z0-9-]+": load, child-directed$)");
  size_t loads = 0, secondaryLoads = 0;
  bool videoInitialised = false;
  for (const std::string& line : adLines) {
    EXPECT_EQ(line.find("plain request"), std::string::npos) << line;
    if (line.find(": load") != std::string::npos && line.find("ignored") == std::string::npos) {
      EXPECT_TRUE(std::regex_match(line, load)) << line;
      ++loads;
      secondaryLoads += line.rfind("secondary", 0) == 0;
    }
    if (line.rfind("video: initialise", 0) == 0) {
      videoInitialised = true;
      EXPECT_NE(line.find(", child-directed"), std::string::npos) << line;
    }
  }
  EXPECT_GT(loads, 0u);
  EXPECT_GT(secondaryLoads, 0u);
  EXPECT_TRUE(videoInitialised);
}

}  // namespace
