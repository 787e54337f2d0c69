// The quick reader of plain JSON against the JSON library: what it takes it reads to the
// library's type and value; what it does not take it leaves to the library.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/codecs.h"
#include "platform/json_reader.h"

using nlohmann::json;

namespace {

// Equal as the library compares, and of the same type all the way down (the library
// finds 1 and 1u and 1.0 equal).
bool sameDocument(const json& a, const json& b) {
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
      if (ia.key() != ib.key() || !sameDocument(*ia, *ib)) return false;
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!sameDocument(a[i], b[i])) return false;
    return true;
  }
  if (a.is_number_float()) return std::signbit(a.get<double>()) == std::signbit(b.get<double>()) && a == b;
  return a == b;
}

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST(PlainJson, ReadsWhatItTakesAsTheLibraryDoes) {
  struct Case {
    std::string text;
    bool taken;  // by the quick reader; otherwise the library's
  };
  const Case cases[] = {
      {R"({"objects": [{"id": "a", "position": [0, -1.5, 2e3], "active": true, "tag": null}]})", true},
      {"  [ ]  ", true},
      {"{}", true},
      {"\t\r\n[1,\n2]\n", true},
      // Numbers: whole ones unsigned unless signed, the rest doubles; edges of the grammar.
      {"[0, -0, 7, -7, 123456789012345678, -123456789012345678]", true},
      {"[-0.0, 0.5, 1E2, 1e-2, 1e+2, 2.5E-3, 0.1, 3.141592653589793]", true},
      {"[1.7976931348623157e308, 4.9e-324, 1e-400]", true},
      {"[1234567890123456789, 18446744073709551616, -9223372036854775809]", false},  // long: the library's
      {"1e400", false},                                                             // overflow: an error there
      {"[01]", false}, {"[1.]", false}, {"[.5]", false}, {"[-]", false}, {"[+1]", false}, {"[1e]", false},
      {"[0x10]", false}, {"[NaN]", false}, {"[Infinity]", false},
      // Strings: plain printable ASCII only.
      {R"(["plain text, with: {brackets} and [more]"])", true},
      {R"(["a\"b"])", false}, {R"(["a\\b"])", false}, {R"(["\u00e9"])", false},
      {"[\"caf\xc3\xa9\"]", false}, {"[\"\x7f\"]", false}, {"[\"tab\there\"]", false}, {"[\"open", false},
      // Objects and the rest of the grammar.
      {R"({"b": 1, "a": {"c": [true, false, null]}})", true},
      {R"({"a": 1, "a": 2})", false},  // a repeated key
      {"[1,]", false}, {"{\"a\":1,}", false}, {"[1 2]", false}, {"{\"a\" 1}", false}, {"{a: 1}", false},
      {"[tru]", false}, {"[nul]", false}, {"[true false]", false}, {"[truex]", false},
      {"", false}, {"   ", false}, {"[] []", false}, {"[1] x", false}, {"\xef\xbb\xbf[]", false},
      {"// no comments\n[]", false}, {"[\f1]", false},
      {std::string(256, '[') + std::string(256, ']'), true},
      {std::string(257, '[') + std::string(257, ']'), false},  // deeper than scene files go
      // Scalars at the top, as the library allows.
      {"42", true}, {"\"text\"", true}, {"true", true}, {"null", true}, {"-3.25", true},
  };
  for (const Case& c : cases) {
    json quick;
    const bool taken = engine::readPlainJson(c.text, quick, engine::codec::kMaxJsonDepth);
    EXPECT_EQ(taken, c.taken) << c.text;
    if (!taken) continue;
    const json library = json::parse(c.text, nullptr, false);
    ASSERT_FALSE(library.is_discarded()) << c.text << ": taken, but the library refuses it";
    EXPECT_TRUE(sameDocument(quick, library)) << c.text << "\nquick:   " << quick.dump() << "\nlibrary: " << library.dump();
  }
}

TEST(PlainJson, TakesEveryShippedSceneFileAsTheLibraryReadsIt) {
  const std::filesystem::path dir = std::filesystem::path(SALON_TEST_DIR) / ".." / "scenes";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    const std::string text = readFile(entry.path());
    json quick;
    ASSERT_TRUE(engine::readPlainJson(text, quick, engine::codec::kMaxJsonDepth)) << entry.path() << " goes the slow way";
    EXPECT_TRUE(sameDocument(quick, json::parse(text))) << entry.path();
  }
  EXPECT_GT(files, 0) << "no scene files in " << dir;
}
