// Store costs on the frame path: a durable write, and a try of the unsaved changes while
// another connection holds the lock (it must not wait for the lock: no frame stalls).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/log.h"
#include "platform/store.h"

using namespace engine;

namespace {

struct ZeroClock : Clock {
  double now() const override { return 0; }
  uint64_t frame() const override { return 0; }
};

// A store file of its own, gone afterwards.
struct ScratchStore {
  ScratchStore() {
    dir = std::filesystem::temp_directory_path() / ("salon-store-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  ~ScratchStore() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string path() const { return (dir / "store.db").string(); }
  std::filesystem::path dir;
};

void BM_StoreDurableWrite(benchmark::State& state) {
  ScratchStore scratch;
  ZeroClock clock;
  Log log(clock);
  Store store(scratch.path(), log);
  int i = 0;
  for (auto _ : state) store.setInt("item_" + std::to_string(i++ % 96), 1);
}
BENCHMARK(BM_StoreDurableWrite)->Unit(benchmark::kMicrosecond);

void BM_StoreRetryWhileLocked(benchmark::State& state) {
  ScratchStore scratch;
  ZeroClock clock;
  Log log(clock);
  Store store(scratch.path(), log);
  store.setInt("item_0", 1);
  sqlite3* other = nullptr;
  sqlite3_open(scratch.path().c_str(), &other);
  sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (int i = 0; i < 96; ++i) store.setInt("item_" + std::to_string(i), 2);  // kept in memory
  double now = 0;
  for (auto _ : state) store.step(now += Store::kRetrySeconds);  // each step tries all 96
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}
BENCHMARK(BM_StoreRetryWhileLocked)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
