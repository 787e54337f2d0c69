// The persistent integer store: defaults, durability, odd keys, damaged files, paths that
// are not a store, and changes kept in memory while another connection holds the lock.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "platform/engine.h"
#include "platform/store.h"
#include "support/log_capture.h"
#include "support/temp_data.h"

using namespace engine;
using testing_support::LogCapture;
using testing_support::TempData;
namespace fs = std::filesystem;

namespace {

// Lets a Log be built without an engine: time and frame stand still at 0.
struct FixedClock : Clock {
  double now() const override { return 0; }
  uint64_t frame() const override { return 0; }
};

// A store with its own log, for tests that look at the store alone.
struct LoggedStore {
  // Members are built clock, log, capture, store: the capture listens before the store opens its
  // file, so opening errors are caught, and the store closes first, while log and capture still
  // exist.
  explicit LoggedStore(const std::string& path) : log(clock), capture(log), store(std::make_unique<Store>(path, log)) {}
  FixedClock clock;
  Log log;
  LogCapture capture;
  // Held by pointer so that a test can close the store early with reset and still read what it
  // logged.
  std::unique_ptr<Store> store;
};

// What the file holds, read past the store: another program's view.
std::optional<int> onDisk(const std::string& path, const std::string& key) {
  sqlite3* db = nullptr;
  std::optional<int> value;
  // Read-only opening does not create a missing file, so a path with no store gives nullopt
  // instead of leaving a new file behind.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM ints WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(s) == SQLITE_ROW) value = sqlite3_column_int(s, 0);
    }
    sqlite3_finalize(s);
  }
  // SQLite usually hands back a handle even when opening fails, so the close stands outside the
  // success branch. It follows finalize because an unfinished statement makes sqlite3_close
  // refuse.
  sqlite3_close(db);
  return value;
}

// Every entry under `dir` (links not followed) with its kind and, for files, contents.
std::map<std::string, std::string> listing(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    // Links are tested first because is_regular_file follows them. Pipes and devices fall through
    // to their type alone: reading a pipe with no writer would block.
    if (e.is_symlink()) out[name] = "link to " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file()) out[name] = "file: " + std::string(std::istreambuf_iterator<char>(std::ifstream(e.path(), std::ios::binary).rdbuf()), {});
    else out[name] = "kind " + std::to_string(static_cast<int>(e.status().type()));
  }
  return out;
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace

TEST(Store, MissingKeysReadZeroAndWritesSurviveARestart) {
  TempData dir;
  const std::string path = dir.file("save/store.db");
  {
    // The block ends the first engine before the second opens the same file, which stands for a
    // restart.
    Engine e(EngineConfig{dir.path(), path});
    EXPECT_EQ(e.store().getInt("animalBtn_6"), 0);
    EXPECT_FALSE(e.store().hasKey("animalBtn_6"));
    e.store().setInt("animalBtn_6", 1);
    // A key full of SQL must come back as plain text: run as a statement, it would drop the table
    // that the later reads need.
    e.store().setInt("it's \"quoted\"; DROP TABLE ints; --", 7);
    e.store().setInt("animalBtn_6", 2);
  }
  Engine again(EngineConfig{dir.path(), path});
  EXPECT_EQ(again.store().getInt("animalBtn_6"), 2);
  EXPECT_EQ(again.store().getInt("it's \"quoted\"; DROP TABLE ints; --"), 7);
  again.store().deleteKey("animalBtn_6");
  EXPECT_EQ(again.store().getInt("animalBtn_6", -1), -1);
}

TEST(Store, AnEmptyFileOrANewPathBecomesAStoreWithoutAWord) {
  for (const bool empty : {true, false}) {
    TempData dir;
    const std::string path = dir.file("store.db");
    if (empty) writeFile(path, "");
    {
      LoggedStore s(path);
      s.store->setInt("hand_4", 1);
      EXPECT_TRUE(s.capture.lines.empty()) << (empty ? "empty file" : "new path");
    }
    EXPECT_EQ(onDisk(path, "hand_4"), 1) << (empty ? "empty file" : "new path");
  }
}

TEST(Store, DamagedDatabasesAreMovedAsideWithTheirLogReportedOnceAndAFreshStoreIsUsed) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> damage;
  };
  const Case cases[] = {
      {"garbage after the header",
       [](const std::string& path) {
         // The fifteen characters and the zero byte make SQLite's 16-byte header, so the file
         // passes as a database and counts as damaged, not as something foreign. The zero is added
         // separately because a string built from a literal stops at it.
         writeFile(path, std::string("SQLite format 3") + '\0' + std::string(8192, '\x7f'));
         writeFile(path + "-wal", "the log of the damaged file");
       }},
      {"cut in half",
       [](const std::string& path) {
         // Builds a sound database of 400 rows, closes it so nothing is still unwritten, then
         // drops the second half: the header survives but pages it counts on are gone.
         sqlite3* db = nullptr;
         sqlite3_open(path.c_str(), &db);
         std::string sql = "CREATE TABLE ints (key TEXT PRIMARY KEY, value INTEGER NOT NULL); BEGIN;";
         for (int i = 0; i < 400; ++i) sql += "INSERT INTO ints VALUES ('key_" + std::to_string(i) + "', 1);";
         sqlite3_exec(db, (sql + "COMMIT;").c_str(), nullptr, nullptr, nullptr);
         sqlite3_close(db);
         fs::resize_file(path, fs::file_size(path) / 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempData dir;
    const std::string path = dir.file("store.db");
    c.damage(path);
    // Noted before the store opens and moves things: true for the first case, false for the
    // second.
    const bool hadLog = fs::exists(path + "-wal");
    {
      LoggedStore s(path);
      ASSERT_EQ(s.capture.lines.size(), 1u);
      EXPECT_EQ(s.capture.lines[0].level, LogLevel::Error);
      EXPECT_EQ(s.capture.lines[0].text, "store \"" + path + "\" is damaged; moved aside to \"" + path +
                                             ".damaged-1\", starting a fresh store");
      EXPECT_EQ(s.store->getInt("stickerBtn_6"), 0);
      s.store->setInt("stickerBtn_6", 1);
      EXPECT_EQ(s.capture.lines.size(), 1u);
    }
    EXPECT_TRUE(fs::exists(path + ".damaged-1"));
    EXPECT_EQ(fs::exists(path + ".damaged-1-wal"), hadLog) << "the damaged file's log goes with it";
    LoggedStore reopened(path);
    EXPECT_TRUE(reopened.capture.lines.empty()) << "the fresh store is healthy";
    EXPECT_EQ(reopened.store->getInt("stickerBtn_6"), 1);
  }
}

TEST(Store, APathThatIsNotAStoreIsLeftAloneAndValuesAreKeptInMemory) {
  struct Case {
    const char* name;
    const char* said;  // the words in brackets
    std::function<bool(const std::string& path)> make;  // false: cannot be made here
  };
  // "SQL" agrees with the start of the header but is too short to prove a database, so it is
  // treated like the text file, not like damage or an empty file.
  const Case cases[] = {
      {"a text file", "not an SQLite database", [](auto& p) { writeFile(p, std::string(4096, 'x')); return true; }},
      {"a file shorter than a header", "not an SQLite database", [](auto& p) { writeFile(p, "SQL"); return true; }},
      {"a folder with things in it", "a folder",
       [](auto& p) {
         fs::create_directories(p + "/saves");
         writeFile(p + "/saves/notes.txt", "keep me");
         return true;
       }},
      {"a link to a folder", "a folder",
       [](auto& p) {
         fs::create_directories(p + "-target");
         fs::create_directory_symlink(p + "-target", p);
         return true;
       }},
      {"a named pipe", "not a regular file", [](auto& p) { return mkfifo(p.c_str(), 0600) == 0; }},
      {"a device (like /dev/null)", "not a regular file",
       [](auto& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempData dir;
    const std::string path = dir.file("store.db");
    if (!c.make(path)) {
      std::printf("  (skipped: cannot make %s here without root)\n", c.name);
      continue;
    }
    // Taken after the case is built and before the store opens, so a difference later is the
    // store's doing.
    const auto before = listing(dir.path());
    {
      LoggedStore s(path);
      ASSERT_EQ(s.capture.lines.size(), 1u);
      EXPECT_EQ(s.capture.lines[0].level, LogLevel::Error);
      EXPECT_EQ(s.capture.lines[0].text, "store \"" + path + "\" is not a store (" + c.said +
                                             "); keeping values in memory, the path is left alone");
      EXPECT_FALSE(s.store->hasKey("hand_4"));
      s.store->setInt("hand_4", 1);
      s.store->setInt("hand_5", 1);
      s.store->deleteKey("hand_5");
      // Gives the store a chance to save: it must neither touch the path nor log another line, and
      // the values set before it must still read back.
      s.store->step(10);
      EXPECT_EQ(s.store->getInt("hand_4"), 1);
      EXPECT_FALSE(s.store->hasKey("hand_5"));
      EXPECT_EQ(s.capture.lines.size(), 1u);
    }
    EXPECT_EQ(listing(dir.path()), before) << "nothing renamed, made or written";
  }
}

TEST(Store, WritesWhileAnotherConnectionHoldsTheLockWaitInMemoryForTheNextTry) {
  TempData dir;
  const std::string path = dir.file("store.db");
  LoggedStore s(path);
  // Saved before the lock is taken, so the later delete has a row on disk to remove.
  s.store->setInt("hand_2", 1);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // Takes the write lock without changing anything. Others can still read, so onDisk works while
  // the store's writes fail.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  s.store->setInt("hand_4", 1);
  s.store->deleteKey("hand_2");
  s.store->setInt("hand_5", 3);
  EXPECT_EQ(s.store->getInt("hand_4"), 1) << "reads see an unsaved change at once";
  EXPECT_FALSE(s.store->hasKey("hand_2"));
  // Three changes failed but only the first is reported: the others join those already waiting.
  EXPECT_EQ(s.capture.texts(),
            std::vector<std::string>{"store \"" + path +
                                     "\" cannot be written (locked by another program); keeping changes in memory "
                                     "until it can be written"});
  s.store->step(1);
  EXPECT_EQ(onDisk(path, "hand_4"), std::nullopt);
  EXPECT_EQ(onDisk(path, "hand_2"), 1);

  // Frees the lock, yet the next step saves nothing: the retry waits for its time, not for the
  // lock.
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  s.store->step(1.99);
  EXPECT_EQ(onDisk(path, "hand_4"), std::nullopt) << "not tried again before " << Store::kRetrySeconds << " s";
  s.store->step(2);
  EXPECT_EQ(onDisk(path, "hand_4"), 1);
  EXPECT_EQ(onDisk(path, "hand_5"), 3);
  EXPECT_EQ(onDisk(path, "hand_2"), std::nullopt);
  // The count takes in the delete: hand_4 set, hand_2 removed, hand_5 set.
  EXPECT_EQ(s.capture.lines.back().text, "store \"" + path + "\" can be written again; 3 changes saved");
  EXPECT_EQ(s.capture.lines.back().level, LogLevel::Info);
  s.store->setInt("hand_6", 1);
  EXPECT_EQ(onDisk(path, "hand_6"), 1) << "with nothing waiting, a write is saved at once";
  EXPECT_EQ(s.capture.lines.size(), 2u);
  sqlite3_close(other);
}

TEST(Store, AtExitUnsavedChangesWaitAMomentForALockAndAreReportedLostWhenItStaysHeld) {
  for (const bool released : {true, false}) {
    SCOPED_TRACE(released ? "lock released during the wait" : "lock held");
    TempData dir;
    const std::string path = dir.file("store.db");
    auto s = std::make_unique<LoggedStore>(path);
    s->store->setInt("hand_2", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    s->store->setInt("hand_4", 1);
    s->store->setInt("hand_5", 1);
    std::thread releaser;
    // The lock is released from a second thread because the main one will be busy inside reset.
    // The 100 ms must lie within the time the closing store keeps trying.
    if (released)
      releaser = std::thread([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
      });
    // The lock was already reported on the first failed write; counting from here leaves only the
    // lines logged while closing.
    const size_t before = s->capture.lines.size();
    // Destroys only the store, whose destructor makes the last try; the log and capture stay
    // readable.
    s->store.reset();
    // Joined before the connection is used again, so two threads never use it at once. In the held
    // case no thread was started.
    if (releaser.joinable()) releaser.join();
    // Ends the transaction in the held case; in the released one there is none left and the error
    // is ignored.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    std::vector<std::string> lines;
    for (size_t i = before; i < s->capture.lines.size(); ++i) lines.push_back(s->capture.lines[i].text);
    if (released) {
      EXPECT_EQ(lines, std::vector<std::string>{"store \"" + path + "\" can be written again; 2 changes saved"});
      EXPECT_EQ(onDisk(path, "hand_5"), 1);
    } else {
      EXPECT_EQ(lines, std::vector<std::string>{"store \"" + path +
                                                "\" still cannot be written (locked by another program); 2 changes lost"});
      EXPECT_EQ(onDisk(path, "hand_5"), std::nullopt);
    }
    // Written before the lock was taken, so it is on disk whether or not the later changes were
    // saved.
    EXPECT_EQ(onDisk(path, "hand_2"), 1);
  }
}
