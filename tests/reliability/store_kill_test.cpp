// The store under a process killed at random moments: every write reported done survives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "platform/log.h"
#include "platform/store.h"
#include "support/temp_data.h"

using namespace engine;

namespace {

struct ZeroClock : Clock {
  double now() const override { return 0; }
  uint64_t frame() const override { return 0; }
};

std::string key(int i) { return "unlock_" + std::to_string(i); }

// Child: continues the sequence of writes where the store stands, reporting each one.
[[noreturn]] void writeForever(const std::string& path, int reportFd) {
  ZeroClock clock;
  Log log(clock);
  Store store(path, log);
  for (int i = store.getInt("next");; ++i) {
    store.setInt(key(i), i * 7 + 1);
    store.setInt("next", i + 1);
    const std::string line = std::to_string(i) + "\n";
    if (write(reportFd, line.data(), line.size()) < 0) _exit(1);
  }
}

}  // namespace

TEST(StoreUnderKill, EveryReportedWriteSurvivesFiftyKills) {
  testing_support::TempData dir;
  const std::string path = dir.file("store.db");
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> delayMs(2, 40);
  int lastReported = -1;
  for (int kill = 0; kill < 50; ++kill) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      writeForever(path, fds[1]);
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Whatever the child managed to report before it died.
    std::string reported;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) reported.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    for (size_t pos = 0, end; (end = reported.find('\n', pos)) != std::string::npos; pos = end + 1)
      lastReported = std::max(lastReported, std::stoi(reported.substr(pos, end - pos)));

    ZeroClock clock;
    Log log(clock);
    int errors = 0;
    log.addSink([&](const LogLine&) { ++errors; });
    Store store(path, log);
    EXPECT_EQ(errors, 0) << "kill " << kill << ": the store must open cleanly";
    const int next = store.getInt("next");
    // Done writes are there; at most the one write in flight went further.
    ASSERT_GE(next, lastReported + 1) << "kill " << kill;
    ASSERT_LE(next, lastReported + 2) << "kill " << kill;
    for (int i = 0; i < next; ++i) ASSERT_EQ(store.getInt(key(i)), i * 7 + 1) << "kill " << kill << " key " << i;
    EXPECT_FALSE(store.hasKey(key(next + 1))) << "nothing beyond the write in flight";
    lastReported = next - 1;  // the child resumes from the stored sequence
  }
  EXPECT_GT(lastReported, 50) << "the child should have made progress between kills";
}
