// The store in trouble while a child plays: a full disk, a read-only file or folder, a file
// or folder the player may not open, another program holding the lock. The game goes on,
// every unlock reads back at once, one error line says what is wrong, nothing is moved
// aside, and once the trouble is over (during play, or only as the game quits) every
// unlock is on disk for the next run.
//
// Run as root, the test plays as an unprivileged user (root's override would hide the
// permission trouble) and mounts small disks of its own; not as root, the cases that need
// a disk of their own are skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/runner/script_player.h"
#include "app/runner/session.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/store.h"
#include "support/frame.h"
#include "support/temp_data.h"

namespace fs = std::filesystem;
using testing_support::TempData;

namespace {

using testing_support::kFrame;
constexpr uid_t kNobody = 65534;

bool runAsRoot() { return getuid() == 0; }
uid_t playerId() { return runAsRoot() ? kNobody : getuid(); }

// Root plays as nobody and takes its rights back only for what a player cannot do.
void actAsPlayer(bool player) {
  if (!runAsRoot()) return;
  const bool switched = player ? setegid(kNobody) == 0 && seteuid(kNobody) == 0 : seteuid(0) == 0 && setegid(0) == 0;
  if (!switched) std::abort();  // going on would test the wrong user
}
struct PlayerScope {
  PlayerScope() { actAsPlayer(true); }
  ~PlayerScope() { actAsPlayer(false); }
};
void asRoot(const std::function<void()>& fn) {
  actAsPlayer(false);
  fn();
  actAsPlayer(true);
}

// A tmpfs of its own, to fill and to make read-only.
class SmallDisk {
 public:
  explicit SmallDisk(std::string dir) : dir_(std::move(dir)) {
    fs::create_directories(dir_);
    mounted_ = mount("tmpfs", dir_.c_str(), "tmpfs", 0, options().c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Writes a file until not one more byte fits.
  void fill() {
    const int fd = ::open((dir_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    for (size_t size : {block.size(), size_t{1}})
      while (::write(fd, block.data(), size) > 0) {
      }
    ::close(fd);
  }
  void freeUp() { fs::remove(dir_ + "/filler"); }
  void setReadOnly(bool readOnly) {
    ASSERT_EQ(mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0), options().c_str()), 0)
        << std::strerror(errno);
  }

 private:
  std::string options() const {
    const std::string id = std::to_string(playerId());
    return "size=512k,mode=0755,uid=" + id + ",gid=" + id;
  }
  std::string dir_;
  bool mounted_ = false;
};

// Another program with the store open: takes its write lock and gives it back when told.
// Forked before the game opens the store, so that it shares no SQLite state with it.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      ::close(toChild[1]);
      ::close(fromChild[0]);
      serve(path, toChild[0], fromChild[1]);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    to_ = toChild[1];
    from_ = fromChild[0];
  }
  ~LockHolder() {
    if (pid_ <= 0) return;
    ::close(to_);
    ::close(from_);
    waitpid(pid_, nullptr, 0);
  }
  bool take() { return ask('L'); }
  bool release() { return ask('U'); }

 private:
  bool ask(char what) {
    char reply = 0;
    return pid_ > 0 && ::write(to_, &what, 1) == 1 && ::read(from_, &reply, 1) == 1 && reply == '1';
  }
  [[noreturn]] static void serve(const std::string& path, int in, int out) {
    sqlite3* db = nullptr;
    for (char what; ::read(in, &what, 1) == 1;) {
      if (!db && sqlite3_open(path.c_str(), &db) != SQLITE_OK) db = nullptr;
      const char* sql = what == 'L' ? "BEGIN IMMEDIATE" : "COMMIT";
      const char reply = db && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? '1' : '0';
      if (::write(out, &reply, 1) != 1) break;
    }
    sqlite3_close(db);
    _exit(0);
  }
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
};

// Where the troubled game keeps its store: the player's folder, on a small disk of its own
// when the trouble needs one.
struct Place {
  explicit Place(bool smallDisk) {
    if (smallDisk) disk = std::make_unique<SmallDisk>(folder);
    else fs::create_directories(folder);
    if (chown(folder.c_str(), playerId(), playerId()) != 0) ADD_FAILURE() << "cannot give " << folder << " to the player";
  }
  TempData data;
  const std::string folder = data.file("player");
  const std::string store = folder + "/save/store.db";
  std::unique_ptr<SmallDisk> disk;
  std::unique_ptr<LockHolder> lock;  // made by the troubles that lock
};

struct Trouble {
  const char* name;
  const char* said;  // what the error line gives as the reason
  bool smallDisk;    // needs a disk of its own (root)
  bool fromStart;    // in place before the game opens its store; else it begins during play
  bool oldReadable;  // what earlier visits saved still reads back during the trouble
  std::function<void(Place&)> begin, end;
};

void chmodOrFail(const std::string& path, fs::perms perms) {
  std::error_code ec;
  fs::permissions(path, perms, ec);
  ASSERT_FALSE(ec) << path << ": " << ec.message();
}

const std::vector<Trouble>& troubles() {
  static const std::vector<Trouble> all = {
      {"disk full during play", "disk full", true, false, true,
       [](Place& p) { p.disk->fill(); }, [](Place& p) { p.disk->freeUp(); }},
      {"disk full from the start", "disk full", true, true, false,
       [](Place& p) { p.disk->fill(); }, [](Place& p) { p.disk->freeUp(); }},
      {"read-only file", "read-only", false, true, true,
       [](Place& p) { chmodOrFail(p.store, fs::perms::owner_read); },
       [](Place& p) { chmodOrFail(p.store, fs::perms::owner_read | fs::perms::owner_write); }},
      {"read-only folder (a disk mounted read-only)", "read-only", true, true, false,
       [](Place& p) { asRoot([&] { p.disk->setReadOnly(true); }); },
       [](Place& p) { asRoot([&] { p.disk->setReadOnly(false); }); }},
      {"a file the player may not open", "permission denied", false, true, false,
       [](Place& p) { chmodOrFail(p.store, fs::perms::none); },
       [](Place& p) { chmodOrFail(p.store, fs::perms::owner_read | fs::perms::owner_write); }},
      {"a folder the player may not enter", "permission denied", false, true, false,
       [](Place& p) { chmodOrFail(p.folder + "/save", fs::perms::none); },
       [](Place& p) { chmodOrFail(p.folder + "/save", fs::perms::owner_all); }},
      {"locked by another program during play", "locked by another program", false, false, true,
       [](Place& p) { ASSERT_TRUE(p.lock->take()); }, [](Place& p) { ASSERT_TRUE(p.lock->release()); }},
      {"locked by another program from the start", "locked by another program", false, true, true,
       [](Place& p) { ASSERT_TRUE(p.lock->take()); }, [](Place& p) { ASSERT_TRUE(p.lock->release()); }},
  };
  return all;
}

std::vector<std::string> keysOfAVisit() {
  std::vector<std::string> keys;
  for (int i = 0; i < 96; ++i) keys.push_back("item_" + std::to_string(i));
  return keys;
}

void play(engine::Engine& e, double seconds) {
  for (const double until = e.now() + seconds; e.now() + 1e-9 < until;) e.step(kFrame);
}

std::vector<const engine::LogLine*> linesOf(const std::vector<engine::LogLine>& lines, engine::LogLevel level) {
  std::vector<const engine::LogLine*> out;
  for (const auto& l : lines)
    if (l.level == level) out.push_back(&l);
  return out;
}

// What a person looking at the folder afterwards would see.
std::string folderListing(const std::string& folder) {
  std::string out;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(folder, ec)) {
    if (!e.is_regular_file() || e.path().filename() == "filler") continue;
    out += "      " + fs::relative(e.path(), folder).string() + " (" + std::to_string(e.file_size()) + " bytes)\n";
  }
  return out;
}

enum class Relief { DuringPlay, AsTheGameQuits };

void playThrough(const Trouble& t, Relief relief) {
  Place place(t.smallDisk);
  if (t.smallDisk) {
    ASSERT_TRUE(place.disk->mounted()) << "cannot mount a small disk";
  }
  PlayerScope asPlayer;
  place.lock = std::make_unique<LockHolder>(place.store);
  const engine::EngineConfig config{place.data.path(), place.store};
  {
    engine::Engine earlier(config);  // an earlier visit unlocked two hands
    earlier.store().setInt("hand_1", 1);
    earlier.store().setInt("hand_2", 1);
  }
  if (t.fromStart) t.begin(place);
  std::vector<engine::LogLine> lines;
  engine::EngineConfig troubled = config;
  troubled.logSink = [&](const engine::LogLine& l) { lines.push_back(l); };
  {
    engine::Engine e(troubled);
    play(e, 1);
    if (!t.fromStart) t.begin(place);
    for (const std::string& key : keysOfAVisit()) {
      e.store().setInt(key, 1);
      EXPECT_EQ(e.store().getInt(key), 1) << "an unlock reads back at once: " << key;
      play(e, 3 * kFrame);
    }
    EXPECT_EQ(e.store().getInt("hand_1"), t.oldReadable ? 1 : 0);
    const auto errors = linesOf(lines, engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << "one error line, and only one, however many writes fail";
    EXPECT_NE(errors[0]->text.find("store \"" + place.store + "\" cannot be "), std::string::npos) << errors[0]->text;
    EXPECT_NE(errors[0]->text.find(std::string("(") + t.said + ")"), std::string::npos) << errors[0]->text;
    t.end(place);
    if (relief == Relief::DuringPlay) {
      play(e, engine::Store::kRetrySeconds + 0.5);
      ASSERT_EQ(linesOf(lines, engine::LogLevel::Info).size(), 1u);
      e.store().setInt("hand_3", 1);  // saved at once: nothing waits any more
    }
  }
  std::printf("  %s, relieved %s:\n", t.name, relief == Relief::DuringPlay ? "during play" : "as the game quits");
  for (const auto& l : lines) std::printf("    [%s] %s\n", engine::levelName(l.level), l.text.c_str());
  const auto infos = linesOf(lines, engine::LogLevel::Info);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0]->text, "store \"" + place.store + "\" can be written again; 96 changes saved");
  EXPECT_EQ(linesOf(lines, engine::LogLevel::Error).size(), 1u) << "nothing reported lost";

  lines.clear();
  {
    engine::Engine next(troubled);
    for (const std::string& key : keysOfAVisit()) EXPECT_EQ(next.store().getInt(key), 1) << key;
    for (const char* key : {"hand_1", "hand_2"}) EXPECT_EQ(next.store().getInt(key), 1) << key;
    if (relief == Relief::DuringPlay) {
      EXPECT_EQ(next.store().getInt("hand_3"), 1);
    }
    EXPECT_TRUE(lines.empty()) << "the next run opens its store without a word";
  }
  std::printf("    next run: every unlock there; afterwards in the folder:\n%s", folderListing(place.folder).c_str());
  for (const auto& e : fs::recursive_directory_iterator(place.folder))
    EXPECT_EQ(e.path().string().find(".damaged"), std::string::npos) << "moved aside: " << e.path();
}

}  // namespace

class StoreInTrouble : public testing::TestWithParam<std::tuple<size_t, Relief>> {};

TEST_P(StoreInTrouble, TheGameGoesOnAndEveryUnlockIsThereOnTheNextRun) {
  const Trouble& t = troubles()[std::get<0>(GetParam())];
  if (t.smallDisk && !runAsRoot()) GTEST_SKIP() << t.name << ": needs root to mount a small disk";
  playThrough(t, std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Troubles, StoreInTrouble,
                         testing::Combine(testing::Range<size_t>(0, troubles().size()),
                                          testing::Values(Relief::DuringPlay, Relief::AsTheGameQuits)),
                         [](const auto& info) {
                           std::string name = troubles()[std::get<0>(info.param)].name;
                           name += std::get<1>(info.param) == Relief::DuringPlay ? " relieved during play"
                                                                                : " relieved as the game quits";
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// The game's own unlocks, by watching videos, on a disk that is full from the first frame on:
// after a restart on the same store both items are unlocked, as the scripts of the restart
// test ask (tests/ads/scripts).
TEST(StoreInTroubleWhilePlaying, VideoUnlocksOnAFullDiskAreThereAfterARestart) {
  if (!runAsRoot()) GTEST_SKIP() << "needs root to mount a small disk";
  for (const Relief relief : {Relief::DuringPlay, Relief::AsTheGameQuits}) {
    SCOPED_TRACE(relief == Relief::DuringPlay ? "disk freed during play" : "disk freed as the game quits");
    Place place(true);
    ASSERT_TRUE(place.disk->mounted());
    PlayerScope asPlayer;
    salon::app::Options options;
    options.headless = true;
    options.store = place.store;
    std::vector<std::string> printed;
    auto run = [&](const char* script, const std::function<void(salon::app::Session&)>& before,
                   const std::function<void(salon::app::Session&)>& after) {
      engine::resetStatics();  // a second game in this process
      salon::app::Session session(options);
      session.output = [&](const std::string& line) { printed.push_back(line); };
      salon::app::ScriptPlayer player(session);
      ASSERT_TRUE(player.loadScript(std::string(SALON_TEST_DIR) + "/ads/scripts/" + script));
      before(session);
      while (player.step()) {
      }
      EXPECT_EQ(player.outcome().status, salon::app::ScriptStatus::Passed) << script << ": " << player.outcome().message;
      after(session);
    };
    run("unlock_before_restart.txt", [&](auto&) { place.disk->fill(); },
        [&](salon::app::Session& session) {
          place.disk->freeUp();
          if (relief == Relief::DuringPlay)
            for (double t = 0; t < engine::Store::kRetrySeconds + 0.5; t += kFrame) session.frame(kFrame);
        });
    run("unlock_after_restart.txt", [](auto&) {}, [](auto&) {});
    const auto has = [&](const std::string& text) {
      return std::count_if(printed.begin(), printed.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(has("cannot be written (disk full)"), 1);
    EXPECT_EQ(has("can be written again; 2 changes saved"), 1);
    EXPECT_EQ(has("error: store"), 1) << "no other error line about the store";
  }
}
