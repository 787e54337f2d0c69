// The library stand-ins: the strtod-based number parse keeps std::from_chars's contract.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/compat/charconv.h"

using engine::compat::strtodFromChars;

namespace {

// No case parses to this number, so any write to the output on a failed parse shows up.
constexpr double kUntouched = 42.5;
constexpr double kInf = std::numeric_limits<double>::infinity();

// One parse and its full outcome. The count of characters taken matters on failure too: an
// out-of-range number is still consumed whole, while invalid text consumes nothing.
struct Case {
  const char* text;
  std::errc ec;
  size_t used;   // characters taken
  double value;  // after the call (kUntouched: left as it was); NAN: a NaN
};

// Many rows are where strtod alone would differ: it skips leading blanks, accepts a plus sign and
// reads hex, none of which from_chars does by default. An exponent counts only when it has digits,
// so "1e" takes one character and gives 1, while "1e+2x" takes four and gives 100.
const Case kCases[] = {
    {"1.5", std::errc(), 3, 1.5},
    {"-2.25e3", std::errc(), 7, -2250},
    {"0.1", std::errc(), 3, 0.1},
    {".5", std::errc(), 2, 0.5},
    {"5.", std::errc(), 2, 5},
    {"12 34", std::errc(), 2, 12},
    {"1,5", std::errc(), 1, 1},
    {"1e", std::errc(), 1, 1},
    {"1e+2x", std::errc(), 4, 100},
    {"0x10", std::errc(), 1, 0},       // hex only with chars_format::hex
    {"-0x1p3", std::errc(), 2, -0.0},
    {"inf", std::errc(), 3, kInf},
    {"-Infinity", std::errc(), 9, -kInf},
    {"nan", std::errc(), 3, NAN},
    {"nan(123)", std::errc(), 8, NAN},
    {"5e-324", std::errc(), 6, 5e-324},  // subnormal: still a number
    {"1e400", std::errc::result_out_of_range, 5, kUntouched},
    {"-1e400", std::errc::result_out_of_range, 6, kUntouched},
    {"1e-400", std::errc::result_out_of_range, 6, kUntouched},
    {"", std::errc::invalid_argument, 0, kUntouched},
    {"+1", std::errc::invalid_argument, 0, kUntouched},
    {" 1", std::errc::invalid_argument, 0, kUntouched},
    {"-", std::errc::invalid_argument, 0, kUntouched},
    {"-+1", std::errc::invalid_argument, 0, kUntouched},
    {"abc", std::errc::invalid_argument, 0, kUntouched},
};

void expectCase(const Case& c, std::from_chars_result r, const char* first, double value, const char* who) {
  SCOPED_TRACE(std::string(who) + " \"" + c.text + "\"");
  EXPECT_EQ(r.ec, c.ec);
  EXPECT_EQ(static_cast<size_t>(r.ptr - first), c.used);
  // NaN equals nothing, itself included, so it needs its own check.
  if (std::isnan(c.value)) {
    EXPECT_TRUE(std::isnan(value)) << value;
  } else {
    EXPECT_EQ(value, c.value);
    // Negative zero compares equal to zero; only the sign bit tells "-0x1p3", read as -0.0, from a
    // plain 0.
    EXPECT_EQ(std::signbit(value), std::signbit(c.value));
  }
}

}  // namespace

TEST(Compat, StrtodParseKeepsTheFromCharsContract) {
  using Parse = std::from_chars_result (*)(const char*, const char*, double&);
  struct Parser {
    const char* who;
    Parse parse;
  };
  // All parsers go through the same table. Where the standard library has the floating-point
  // version it is checked too, which holds the table itself to the real contract. It is wrapped in
  // a lambda because the library function is overloaded and has a default format argument, so it
  // does not fit the pointer type directly.
  const Parser parsers[] = {
      {"stand-in", strtodFromChars},
      {"compat", engine::compat::from_chars},
#if defined(__cpp_lib_to_chars)
      {"library", [](const char* f, const char* l, double& v) { return std::from_chars(f, l, v); }},
#endif
  };
  for (const Parser& p : parsers)
    for (const Case& c : kCases) {
      const char* first = c.text;
      // Set afresh for each case, so a value left by an earlier parse cannot pass for an untouched
      // one.
      double value = kUntouched;
      const std::from_chars_result r = p.parse(first, first + std::strlen(first), value);
      expectCase(c, r, first, value, p.who);
    }
}

TEST(Compat, StrtodParseStopsAtTheGivenEnd) {
  // The text goes on past `last`: only the given part is read.
  const char text[] = "2.5e10";
  double value = kUntouched;
  auto r = strtodFromChars(text, text + 3, value);
  EXPECT_EQ(r.ec, std::errc());
  EXPECT_EQ(r.ptr, text + 3);
  EXPECT_EQ(value, 2.5);
}
