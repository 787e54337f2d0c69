// The SVG workers: results come back for what was asked, waiting jobs can be dropped,
// urgent ones go first, and a cap on the pixels in flight holds jobs back.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/desktop/svg_worker.h"

using salon::desktop::SvgWorker;

namespace {

auto svg = std::make_shared<const std::string>(
    "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><circle cx='5' cy='5' r='5' fill='#f0a'/></svg>");

SvgWorker::Job job(const std::string& key, int size) { return {key, "circle", "circle", svg, size, size, false}; }

std::vector<std::string> keysOf(const std::vector<SvgWorker::Done>& done) {
  std::vector<std::string> k;
  for (auto& d : done) k.push_back(d.key);
  return k;
}

}  // namespace

TEST(SvgWorker, MakesWhatIsAskedAndDropsWhatIsCancelledBeforeItStarts) {
  SvgWorker worker(1);
  // A slow picture first keeps the single thread busy while the others wait.
  worker.request(job("slow", 3000));
  for (int i = 0; i < 5; ++i) worker.request(job("small " + std::to_string(i), 32));
  const auto dropped = worker.cancel({"small 1", "small 3", "not asked"});
  worker.waitIdle();
  const auto done = worker.take();
  EXPECT_EQ(std::set<std::string>(dropped.begin(), dropped.end()), (std::set<std::string>{"small 1", "small 3"}));
  EXPECT_EQ(keysOf(done), (std::vector<std::string>{"slow", "small 0", "small 2", "small 4"}));
  for (auto& d : done) {
    EXPECT_FALSE(d.pixels.empty()) << d.key << ": " << d.error;
    EXPECT_EQ(d.pixels.w, d.key == "slow" ? 3000 : 32);
  }
  EXPECT_TRUE(worker.take().empty());
  EXPECT_TRUE(worker.idle());
}

TEST(SvgWorker, UrgentJobsGoFirstAndWaitingForSomeKeysReturnsWhenTheyAreDone) {
  SvgWorker worker(1);
  worker.request(job("slow", 1500));
  worker.request(job("later", 2500));
  worker.request(job("now", 16), true);
  worker.waitFor({"now"});
  auto done = worker.take();
  ASSERT_FALSE(done.empty());
  EXPECT_NE(std::find(keysOf(done).begin(), keysOf(done).end(), "now"), keysOf(done).end());
  const auto k = keysOf(done);
  EXPECT_EQ(std::count(k.begin(), k.end(), "later"), 0) << "the urgent one waited behind a normal one";
  worker.waitIdle();
  done = worker.take();
  EXPECT_EQ(keysOf(done).back(), "later");
}

TEST(SvgWorker, ABrokenDocumentComesBackAsAnError) {
  SvgWorker worker(2);
  worker.request({"bad", "bad", "bad", std::make_shared<const std::string>("no svg here"), 10, 10, false});
  worker.request({"none", "none", "none", nullptr, 10, 10, false});
  worker.waitIdle();
  for (auto& d : worker.take()) {
    EXPECT_TRUE(d.pixels.empty()) << d.key;
    EXPECT_FALSE(d.error.empty()) << d.key;
  }
}

TEST(SvgWorker, ACapOnPixelsInFlightHoldsJobsBackUntilTheResultsAreTaken) {
  // 64 x 64 pictures are 16 kB each; at most three fit under the cap at once.
  const size_t cap = 3 * 64 * 64 * 4 + 100;
  SvgWorker worker(4, cap);
  for (int i = 0; i < 20; ++i) worker.request(job("p" + std::to_string(i), 64));
  std::set<std::string> got;
  int rounds = 0;
  while (!worker.waitIdle()) {
    EXPECT_LE(worker.bytesInFlight(), cap);
    for (auto& d : worker.take()) got.insert(d.key);
    ASSERT_LT(++rounds, 100);
  }
  for (auto& d : worker.take()) got.insert(d.key);
  EXPECT_EQ(got.size(), 20u);
  EXPECT_GT(rounds, 0) << "held back by the cap at least once";
  EXPECT_LE(worker.peakBytesInFlight(), cap);
  EXPECT_EQ(worker.bytesInFlight(), 0u);

  // A job bigger than the cap still runs when nothing else is in flight, and waiting
  // for some keys returns early (false) while the workers are held back.
  worker.request(job("big", 200));  // 160 kB
  worker.request(job("after", 64));
  EXPECT_FALSE(worker.waitFor({"after"}));
  EXPECT_EQ(keysOf(worker.take()), std::vector<std::string>{"big"});
  EXPECT_TRUE(worker.waitFor({"after"}));
  EXPECT_EQ(keysOf(worker.take()), std::vector<std::string>{"after"});
}

TEST(SvgWorker, WithoutACapNothingIsHeldBack) {
  SvgWorker worker(2);
  for (int i = 0; i < 12; ++i) worker.request(job("p" + std::to_string(i), 64));
  EXPECT_TRUE(worker.waitIdle());
  EXPECT_EQ(worker.take().size(), 12u);
  EXPECT_EQ(worker.peakBytesInFlight(), 12u * 64 * 64 * 4);  // all of it waited to be taken
}
