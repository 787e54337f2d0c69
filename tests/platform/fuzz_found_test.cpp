// Inputs the fuzzers found (fuzz/): each once broke the loader or the codecs.
#include <gtest/gtest.h>

#include <limits>

#include "platform/codecs.h"
#include "platform/engine.h"
#include "platform/scene_file.h"
#include "support/temp_data.h"

using namespace engine;
using testing_support::TempData;

namespace {

struct NoContext : ValueContext {
  Object* objectById(const std::string&) override { return nullptr; }
  Object* objectByName(const std::string&) override { return nullptr; }
  bool hasSprite(const std::string&) override { return false; }
  bool hasClip(const std::string&) override { return false; }
  std::string checkOperation(Object&, const std::string&, const std::string&) override { return ""; }
};

}  // namespace

// A number beyond a double made the second, exception-raising parse (the one that finds
// the position of the fault) throw out of the loader.
TEST(FuzzFound, SceneFileWithANumberBeyondADoubleIsRefusedWithItsPosition) {
  TempData data;
  Engine e(EngineConfig{data.path()});
  const char* texts[] = {
      R"({"objects": [{"id": "a", "position": 1e390, 0]}]})",
      R"({"objects": [{"id": "a", "position": [-1e400, 0, 0]}]})",
      R"({"objects": [{"id": "a", "components": [{"type": "Camera", "halfHeight": 1e99999}]}]})",
  };
  for (const char* text : texts) {
    SceneFileResult r;
    ASSERT_NO_THROW(r = parseSceneText(e.world(), e.assets(), "big.json", text)) << text;
    EXPECT_TRUE(r.roots.empty()) << text;
    EXPECT_EQ(r.error.rfind("scene file \"big.json\": not valid JSON: ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find("number overflow"), std::string::npos) << r.error;
  }
}

// Deep nesting overflowed the stack: the loader builds objects recursively and error
// texts show a value through a recursive dump. Past 256 levels a text is refused first.
TEST(FuzzFound, NestingDeeperThanTheLimitIsRefusedBeforeAnythingRecurses) {
  TempData data;
  Engine e(EngineConfig{data.path()});
  auto arrays = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  auto objects = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += R"({"id": "o)" + std::to_string(i) + R"(", "children": [)";
    for (int i = 0; i < n; ++i) s += "]}";
    return s;
  };
  struct Case {
    std::string text;
    std::string error;  // what the error says after the file's name
  };
  const std::vector<Case> cases{
      {R"({"objects": [{"id": "a", "position": )" + arrays(200000) + "}]}", "nested deeper than 256 levels"},
      {R"({"objects": [)" + objects(20000) + "]}", "nested deeper than 256 levels"},
      // At the limit the file is read and its values checked as usual.
      {R"({"objects": [{"id": "a", "position": )" + arrays(253) + "}]}",
       R"(object "a": field "position": expected 3 numbers, got [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[...)"},
      // Brackets inside strings do not count.
      {R"({"objects": [{"id": ")" + std::string(1000, '[') + R"(", "tag": 5}]})",
       "object \"" + std::string(1000, '[') + R"(": field "tag": expected a string, got 5)"},
  };
  for (const Case& k : cases) {
    SceneFileResult r = parseSceneText(e.world(), e.assets(), "deep.json", k.text);
    EXPECT_TRUE(r.roots.empty());
    EXPECT_EQ(r.error, "scene file \"deep.json\": " + k.error) << k.text.substr(0, 80);
  }
  // A script's value goes through the same check.
  NoContext ctx;
  glm::vec3 where{1, 2, 3};
  EXPECT_EQ(Codec<glm::vec3>::codec.fromText(&where, arrays(100000), ctx), "nested deeper than 256 levels");
  EXPECT_EQ(where, glm::vec3(1, 2, 3));
}

// A whole number from a script went through a cast to long long and then to the
// field's type: past either range that cast is undefined (and on x86 gave INT_MIN).
TEST(FuzzFound, ScriptWholeNumbersOutsideTheFieldTypeAreRefused) {
  struct Case {
    const char* text;
    bool accepted;
    long long value;  // when accepted
  };
  const std::vector<Case> intCases{
      {"2147483647", true, 2147483647},   {"-2147483648", true, -2147483648LL},
      {"2147483648", false, 0},           {"-2147483649", false, 0},
      {"3000000000", false, 0},           {"1e300", false, 0},
      {"-1e300", false, 0},               {"inf", false, 0},
      {"nan", false, 0},                  {"1.5", false, 0},
      {"+7", true, 7},
  };
  NoContext ctx;
  for (const Case& k : intCases) {
    int field = 42;
    const std::string err = Codec<int>::codec.fromText(&field, k.text, ctx);
    EXPECT_EQ(err.empty(), k.accepted) << k.text << ": " << err;
    EXPECT_EQ(field, k.accepted ? k.value : 42) << k.text;
  }
  // Wider and unsigned types have their own edges.
  long long wide = 1;
  EXPECT_NE(Codec<long long>::codec.fromText(&wide, "9223372036854775808", ctx), "");
  EXPECT_EQ(Codec<long long>::codec.fromText(&wide, "-9223372036854775808", ctx), "");
  EXPECT_EQ(wide, std::numeric_limits<long long>::min());
  unsigned u = 5;
  EXPECT_NE(Codec<unsigned>::codec.fromText(&u, "-1", ctx), "");
  EXPECT_NE(Codec<unsigned>::codec.fromText(&u, "4294967296", ctx), "");
  EXPECT_EQ(Codec<unsigned>::codec.fromText(&u, "4294967295", ctx), "");
  EXPECT_EQ(u, 4294967295u);
  uint8_t small = 1;
  EXPECT_NE(Codec<uint8_t>::codec.fromText(&small, "256", ctx), "");
  EXPECT_EQ(small, 1);
}

TEST(FuzzFound, ScriptNumbersThatAreNotFiniteOrDoNotFitTheFloatAreRefused) {
  struct Case {
    const char* text;
    bool floatTakes, doubleTakes;
  };
  const Case cases[] = {
      {"nan", false, false},   {"-nan", false, false}, {"inf", false, false},   {"-infinity", false, false},
      {"1e300", false, true},  {"-1e39", false, true}, {"3.4e38", true, true},  {"1e-300", true, true},
      {"-2.5", true, true},
  };
  NoContext ctx;
  for (const Case& k : cases) {
    float f = 42;
    double d = 42;
    EXPECT_EQ(Codec<float>::codec.fromText(&f, k.text, ctx).empty(), k.floatTakes) << k.text;
    EXPECT_EQ(Codec<double>::codec.fromText(&d, k.text, ctx).empty(), k.doubleTakes) << k.text;
    if (!k.floatTakes) {
      EXPECT_EQ(f, 42) << k.text << ": a refused value leaves the field alone";
    }
    if (k.doubleTakes) {
      EXPECT_EQ(d, std::strtod(k.text, nullptr)) << k.text;
    }
  }
}
