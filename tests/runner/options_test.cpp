// Command-line options of nail-salon.
#include <gtest/gtest.h>

#include "app/runner/options.h"

using namespace salon::app;

// `--headless` and `--fresh-store` stand alone while the other options take the word after them,
// so mistaking one kind for the other would misread the rest of the list. An empty string from
// parseOptions means success.
TEST(Options, RunnerOptionsAreRead) {
  Options o;
  ASSERT_EQ(parseOptions({"--headless", "--script", "a.txt", "--scenes", "one", "--scenes", "two", "--store", ":memory:",
                          "--fresh-store", "--seed", "7", "--dt", "0.05", "--seconds", "3", "--scene", "title"},
                         o),
            "");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "a.txt");
  // A repeated `--scenes` appends its folder, in command-line order, rather than replacing the one
  // before.
  EXPECT_EQ(o.sceneDirs, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(o.store, ":memory:");
  EXPECT_TRUE(o.freshStore);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_DOUBLE_EQ(o.dt, 0.05);
  // runFor may hold no value, so it is compared whole with EXPECT_EQ; 3.0 is exact in binary and
  // needs no tolerance.
  EXPECT_EQ(o.runFor, 3.0);
  EXPECT_EQ(o.scene, "title");
}

TEST(Options, BadOptionsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // The near misses matter most: 1e-300 is positive yet under 0.001, 3 is whole but no square, 100
  // is a square but over 64, and 2.25 is 1.5 squared but not whole. A nan makes both `<` and `>`
  // false, so a range check must be written to refuse it.
  const Case cases[] = {
      {{"--scenes"}, "--scenes needs a folder"},
      {{"--script"}, "--script needs a file"},
      {{"--seed", "x"}, "--seed needs a whole number"},
      {{"--seed", "1.5"}, "--seed needs a whole number"},
      {{"--seed", "1e30"}, "--seed needs a whole number"},
      {{"--dt", "0"}, "--dt needs seconds (at least 0.001, at most 10)"},
      {{"--dt", "1e-300"}, "--dt needs seconds (at least 0.001, at most 10)"},
      {{"--dt", "nan"}, "--dt needs seconds (at least 0.001, at most 10)"},
      {{"--dt", "11"}, "--dt needs seconds (at least 0.001, at most 10)"},
      {{"--seconds", "-1"}, "--seconds needs seconds (at most 3600)"},
      {{"--seconds", "inf"}, "--seconds needs seconds (at most 3600)"},
      {{"--seconds", "nan"}, "--seconds needs seconds (at most 3600)"},
      {{"--seconds", "1e12"}, "--seconds needs seconds (at most 3600)"},
      {{"--at", "inf"}, "--at needs seconds (at most 3600)"},
      {{"--at", "-0.5"}, "--at needs seconds (at most 3600)"},
      {{"--bench-dots", "3"}, "--bench-dots needs a square whole number from 1 to 64 (4, 16)"},
      {{"--bench-dots", "0"}, "--bench-dots needs a square whole number from 1 to 64 (4, 16)"},
      {{"--bench-dots", "100"}, "--bench-dots needs a square whole number from 1 to 64 (4, 16)"},
      {{"--bench-dots", "nan"}, "--bench-dots needs a square whole number from 1 to 64 (4, 16)"},
      {{"--bench-dots", "2.25"}, "--bench-dots needs a square whole number from 1 to 64 (4, 16)"},
      {{"--fast"}, "unknown option --fast"},
  };
  for (const Case& c : cases) {
    Options o;
    EXPECT_EQ(parseOptions(c.args, o), c.error) << c.args[0];
  }
}

TEST(Options, TheBenchTakesASquareNumberOfDots) {
  // The squares of 1, 2, 4 and 8, which takes in both ends of the allowed range.
  for (int k : {1, 4, 16, 64}) {
    Options o;
    ASSERT_EQ(parseOptions({"--bench-frames", "10", "--bench-dots", std::to_string(k)}, o), "") << k;
    EXPECT_EQ(o.benchDots, k);
  }
}
