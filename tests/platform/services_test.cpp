// Links (and the desktop's opener), random numbers and the log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "platform/engine.h"
#include "platform/services.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/temp_data.h"

using namespace engine;

// The opener is replaced by a recorder, so nothing is launched; the return value, the recorded
// calls and opened() must all agree.
TEST(Links, OnlyWebAddressesAreOpened) {
  struct Case {
    const char* url;
    bool opens;
  };
  // Only http and https addresses with something after the slashes and no space or newline get
  // through.
  const Case cases[] = {{"https://example.org/privacy", true},
                        {"http://example.org", true},
                        {"file:///etc/passwd", false},
                        {"javascript:alert(1)", false},
                        {"https://example.org/a b", false},
                        {"https://x.org/;rm -rf ~\n", false},
                        {"", false},
                        {"https://", false}};
  Links links;
  std::vector<std::string> handed;
  links.setOpener([&](const std::string& u) { handed.push_back(u); });
  size_t expected = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(links.open(c.url), c.opens) << c.url;
    expected += c.opens;
  }
  EXPECT_EQ(handed.size(), expected);
  EXPECT_EQ(links.opened(), handed);
}

using testing_support::ScopedEnv;

namespace {

// The state letter of a process in /proc ('Z': a zombie), or 0 when there is no such process.
char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  // The line reads like "42 (sh) S 1": the state stands two places after the closing bracket, here
  // index 8 after index 6. The program name may itself hold brackets, hence the search for the
  // last one.
  const size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Polls `done` for up to ten seconds; the opener is a shell script, not a timing goal.
bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One more look after the last sleep, so a change during those final 10 ms still counts.
  return done();
}

}  // namespace

TEST(Links, TheDesktopOpenerGetsTheAddressAsOneArgumentAndIsReapedWithoutBeingWaitedFor) {
  testing_support::TempData dir;
  // A stand-in for xdg-open: tells its pid and its arguments, then waits to be let go.
  dir.write("bin/xdg-open",
            "#!/bin/sh\n"
            "printf '%s|' \"$@\" > \"$OPENER_DIR/arguments\"\n"
            "echo $$ > \"$OPENER_DIR/pid.tmp\" && mv \"$OPENER_DIR/pid.tmp\" \"$OPENER_DIR/pid\"\n"
            "while [ ! -e \"$OPENER_DIR/go\" ]; do sleep 0.01; done\n");
  // The script can only be run as a program once its execute bit is set.
  std::filesystem::permissions(dir.file("bin/xdg-open"), std::filesystem::perms::owner_all);
  ScopedEnv path("PATH", dir.file("bin") + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));
  ScopedEnv where("OPENER_DIR", dir.path());

  // A shell would split this at & and run $(id), so the text arriving unchanged shows that none
  // handled it.
  const std::string url = "https://example.org/a?b=1&c=$(id)";
  openWithDesktop(url);
  // The script renames pid into place after writing the arguments, so once pid exists both files
  // are complete.
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(dir.file("pid")); })) << "the opener never ran";
  const pid_t opener = std::stoi(readAll(dir.file("pid")));
  // The script loops until "go" exists, so a call that waited for it would never get here.
  EXPECT_NE(processState(opener), 0) << "the call returned while the opener still runs";
  EXPECT_NE(processState(opener), 'Z');
  // printf repeats its format for each argument: two arguments would leave two bars.
  EXPECT_EQ(readAll(dir.file("arguments")), url + "|") << "one argument, as given, no shell";

  dir.write("go", "");
  // A finished process keeps its /proc entry as a zombie until its parent collects it, so state 0
  // proves the reaping.
  EXPECT_TRUE(eventually([&] { return processState(opener) == 0; }))
      << "the finished opener is left a zombie (state " << processState(opener) << ")";
}

TEST(Random, HalfOpenRangeAndSeedRepeats) {
  Random a(7), b(7);
  std::vector<int> seen(3, 0);
  for (int i = 0; i < 300; ++i) {
    const int v = a.range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    ++seen[v];
    EXPECT_EQ(v, b.range(0, 3));
  }
  // Three hundred draws give about 100 of each number; with a fixed seed the counts do not vary
  // between runs.
  for (int n : seen) EXPECT_GT(n, 50);
  EXPECT_EQ(a.range(5, 5), 5);  // empty range: no undefined behaviour
}

// The picks a seed gives are the game's, not the library's: the same on every build.
TEST(Random, SameNumbersOnEveryLibrary) {
  Random r(1);
  std::vector<int> small, wide, full;
  std::vector<float> angles;
  // All draws come from one generator, so adding, removing or reordering a loop changes the
  // numbers after it.
  for (int i = 0; i < 6; ++i) small.push_back(r.range(0, 3));
  for (int i = 0; i < 4; ++i) wide.push_back(r.range(-5, 1000000));
  for (int i = 0; i < 4; ++i) angles.push_back(r.range(0.f, 360.f));
  // The span of this range, 4294967295, does not fit in an int.
  for (int i = 0; i < 3; ++i) full.push_back(r.range(INT32_MIN, INT32_MAX));
  EXPECT_EQ(small, (std::vector<int>{0, 0, 1, 0, 1, 2}));
  EXPECT_EQ(wide, (std::vector<int>{470749, 74420, 569844, 635229}));
  EXPECT_EQ(angles, (std::vector<float>{32.2031479f, 200.224411f, 284.274719f, 79.7881241f}));
  EXPECT_EQ(full, (std::vector<int>{-349316007, -1074695636, -893934477}));
}

#if defined(__GLIBCXX__)
// They are the draws of the native library's distributions, so nothing seeded changed.
TEST(Random, DrawsAsLibstdcxxDistributions) {
  struct Range {
    int lo, hi;  // [lo, hi)
  };
  const Range ints[] = {{0, 1}, {0, 2}, {0, 3}, {-7, 7}, {0, 1000}, {-1000000, 1 << 30}, {INT32_MIN, INT32_MAX}};
  const std::pair<float, float> floats[] = {{0.f, 1.f}, {0.f, 360.f}, {-3.5f, 2.25f}, {0.2f, 0.4f}};
  Random ours(99);
  std::mt19937_64 gen(99);
  for (int i = 0; i < 2000; ++i) {
    const Range& r = ints[i % std::size(ints)];
    // The library's integer bounds are inclusive, hence hi - 1. Both sides must also use up their
    // generators equally, or later draws drift apart.
    ASSERT_EQ(ours.range(r.lo, r.hi), std::uniform_int_distribution<int>(r.lo, r.hi - 1)(gen)) << i;
    const auto [a, b] = floats[i % std::size(floats)];
    ASSERT_EQ(ours.range(a, b), std::uniform_real_distribution<float>(a, b)(gen)) << i;
  }
}
#endif

TEST(Log, LinesCarryTimeLevelAndExactText) {
  Engine e;
  testing_support::LogCapture cap(e.log());
  // Moves the clock before logging, so that the stamp 0.5 can be told from a default zero.
  e.step(0.5);
  e.log().info(".....................Loading The Desired Scene.....................");
  e.log().warning("w");
  e.log().error("e");
  ASSERT_EQ(cap.lines.size(), 3u);
  EXPECT_DOUBLE_EQ(cap.lines[0].time, 0.5);
  EXPECT_EQ(cap.lines[0].text, ".....................Loading The Desired Scene.....................");
  EXPECT_EQ(cap.lines[1].level, LogLevel::Warning);
  EXPECT_EQ(std::string(levelName(cap.lines[2].level)), "error");
}
