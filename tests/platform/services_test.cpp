// Links, random numbers and the log.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "support/log_capture.h"

using namespace engine;

TEST(Links, OnlyWebAddressesAreOpened) {
  struct Case {
    const char* url;
    bool opens;
  };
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
  for (int n : seen) EXPECT_GT(n, 50);
  EXPECT_EQ(a.range(5, 5), 5);  // empty range: no undefined behaviour
}

TEST(Log, LinesCarryTimeLevelAndExactText) {
  Engine e;
  testing_support::LogCapture cap(e.log());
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
