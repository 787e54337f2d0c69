// Scene files: loading, references, loads between scenes, templates and bad files.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/reflect.h"
#include "platform/scene_file.h"
#include "support/frame.h"
#include "support/log_capture.h"
#include "support/temp_data.h"

using namespace engine;
using testing_support::LogCapture;
using testing_support::TempData;
using testing_support::kFrame;

namespace {

// The loader needs the text names given in the EnumNames specialization below; the enumerators
// alone do not provide them.
enum class Mood { calm, happy };

// A component with fields of many kinds that a scene file can set: numbers, text, vectors,
// colours, assets, enums, references, lists and a binding. The tests load it and look at what
// arrived.
struct Fixture : Component {
  int count = 0;
  float speed = 0;
  bool flag = false;
  std::string label;
  glm::vec3 where{0};
  Color tint;
  Sprite picture;
  Mood mood = Mood::calm;
  Ref<Object> other;
  Ref<Fixture> peer;
  std::vector<Ref<Object>> list;
  std::vector<Sprite> pictures;
  Binding onTap;
  // Stays 0 until onCreate has run, then holds 10, or 11 if the other reference was already set by
  // then. One number thus tells both whether creation ran and whether the wiring came first.
  int created = 0;
  // Shared by all fixtures and kept from one test to the next, so a test that relies on these has
  // to set them off itself before reading.
  static inline int calls = 0;
  static inline int lastArgument = 0;

  void poke() { ++calls; }
  void pokeWith(int n) { lastArgument = n; }
  void onCreate() override { created = (other ? 1 : 0) + 10; }
  // These names are the keys that scene files use, and the ones that error messages repeat. A
  // member missing here would be refused as an unknown field.
  void describe(Describer& d) override {
    Component::describe(d);
    d.field("count", count).field("speed", speed).field("flag", flag).field("label", label);
    d.field("where", where).field("tint", tint).field("picture", picture).field("mood", mood);
    d.field("other", other).field("peer", peer).field("list", list).field("pictures", pictures);
    d.field("onTap", onTap);
    d.op("poke", &Fixture::poke).op("pokeWith", &Fixture::pokeWith);
  }
};
SALON_COMPONENT(Fixture);

}  // namespace

template <>
struct engine::EnumNames<Mood> {
  // The order here is also the order in which the error for a bad value lists the choices: "one of
  // calm, happy".
  static inline const std::vector<std::pair<Mood, const char*>> names{{Mood::calm, "calm"}, {Mood::happy, "happy"}};
};

TEST(SceneFile, LoadsFieldsReferencesAndRunsCreateAfterEverythingIsWired) {
  TempData data;
  // "a" refers to "b", which comes later in the text as its own child, and also to itself.
  // References can therefore be resolved only once every object of the file has been read.
  data.write("scenes/one.json", R"({"objects": [
    {"id": "a", "name": "Alpha", "tag": "thing", "position": [1, 2, 3], "rotation": [0, 0, 90], "scale": [2, 2, 1],
     "components": [{"type": "Fixture", "count": 3, "speed": 1.5, "flag": true, "label": "hi",
                     "where": [1, 2, 3], "tint": [1, 0, 0, 0.5], "picture": "dot", "mood": "happy",
                     "other": {"ref": "b"}, "peer": {"ref": "b", "component": "Fixture"},
                     "list": [{"ref": "a"}, {"ref": "b"}], "pictures": ["dot", "emoji:🐱"],
                     "onTap": {"target": {"ref": "b"}, "component": "Fixture", "operation": "pokeWith", "argument": 4}}],
     "children": [{"id": "b", "name": "Beta", "active": false, "components": [{"type": "Fixture"}]}]}
  ]})");
  Engine e(EngineConfig{data.path()});
  ASSERT_TRUE(e.loadSceneNow("one"));
  Object* a = e.find("Alpha");
  ASSERT_NE(a, nullptr);
  auto* f = a->get<Fixture>();
  EXPECT_EQ(f->count, 3);
  EXPECT_FLOAT_EQ(f->speed, 1.5f);
  EXPECT_TRUE(f->flag);
  EXPECT_EQ(f->label, "hi");
  EXPECT_EQ(f->tint, (Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(f->picture.name, "dot");
  EXPECT_EQ(f->mood, Mood::happy);
  // Beta is inactive, so it is looked up with findAny.
  Object* b = e.world().findAny("Beta");
  EXPECT_EQ(f->other.get(), b);
  // With a component named in the reference, the result is that component and not the object that
  // holds it.
  EXPECT_EQ(f->peer.get(), b->get<Fixture>());
  ASSERT_EQ(f->list.size(), 2u);
  EXPECT_EQ(f->list[1].get(), b);
  EXPECT_EQ(f->created, 11);  // the reference was set before onCreate ran
  EXPECT_EQ(b->get<Fixture>()->created, 0);  // inactive: not created yet
  EXPECT_EQ(a->tag(), "thing");
  EXPECT_NEAR(a->transform().localEulerAngles().z, 90, 1e-3);
  // Runs pokeWith on Beta with the argument 4 from the file. The value lands in a static, so it
  // can be read without asking which fixture was called.
  EXPECT_EQ(invoke(f->onTap), "");
  EXPECT_EQ(Fixture::lastArgument, 4);
}

TEST(SceneFile, LoadReplacesTheSceneAfterTheFrameAndKeepsSurvivors) {
  TempData data;
  data.write("scenes/first.json", R"({"objects": [{"id": "m", "name": "music", "components": [{"type": "Fixture"}]},
                                                   {"id": "x", "name": "local"}]})");
  data.write("scenes/second.json", R"({"objects": [{"id": "y", "name": "fresh"}]})");
  Engine e(EngineConfig{data.path()});
  ASSERT_TRUE(e.loadSceneNow("first"));
  Object* music = e.find("music");
  // Differs from the file, which leaves count at 0. Finding 42 after the load proves that the same
  // object survived and was not built again.
  music->get<Fixture>()->count = 42;
  e.keepAcrossLoads(*music);
  // A Ref turns false once its object is gone, so it can be tested after the load, when a plain
  // pointer would dangle.
  Ref<Object> local(e.find("local"));
  // Only asks for the load. Until the next step the old scene and its name stay in place, so code
  // running in the current frame can go on using its objects.
  e.loadScene("second");
  EXPECT_TRUE(local);  // not before the next frame
  EXPECT_EQ(e.sceneName(), "first");
  e.step(kFrame);
  EXPECT_EQ(e.sceneName(), "second");
  EXPECT_FALSE(local);
  ASSERT_NE(e.find("music"), nullptr);
  EXPECT_EQ(e.find("music")->get<Fixture>()->count, 42);
  EXPECT_NE(e.find("fresh"), nullptr);
}

TEST(SceneFile, TemplatesAreLoadedOnceAndInstantiated) {
  TempData data;
  data.write("resources/msk.json", R"({"objects": [{"id": "m", "name": "msk", "components": [{"type": "Fixture", "count": 5}]}]})");
  Engine e(EngineConfig{data.path()});
  const Object* t = e.loadTemplate("msk");
  ASSERT_NE(t, nullptr);
  // The same pointer again: the second call returns the template already held and does not build
  // another.
  EXPECT_EQ(e.loadTemplate("msk"), t);
  EXPECT_EQ(e.find("msk"), nullptr);  // a template is not part of the scene
  Object& copy = e.instantiate(*t);
  EXPECT_EQ(copy.get<Fixture>()->count, 5);
  // 10 means that onCreate ran for the copy, with no other reference set.
  EXPECT_EQ(copy.get<Fixture>()->created, 10);
  LogCapture log(e.log());
  // A missing template gives null and one log line. The capture starts after the good loads, so
  // the count covers this call alone.
  EXPECT_EQ(e.loadTemplate("nothing"), nullptr);
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST(SceneFile, BadFilesStopTheLoadWithOneExactError) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The numbers are picked to slip through careless conversion. Cut to 32 bits, 4294967297 becomes
  // 1 and 18446744073709551615 becomes -1, while -2147483649 is one below the smallest int. 1e300
  // and -1e39 are fine as doubles but too large for a float. Entries and keys are counted from 0,
  // so "entry 2" is the third.
  const Case cases[] = {
      {R"({"objects": [{"id": "a", "components": [{"type": "Nope"}]}]})",
       R"(object "a": field "components": unknown component type "Nope")"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Fixture", "cuont": 1}]}]})",
       R"(object "a": field "cuont": unknown field of Fixture)"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Fixture", "count": "three"}]}]})",
       R"(object "a": field "count": expected a number, got "three")"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Fixture", "count": 1.5}]}]})",
       R"(object "a": field "count": expected a whole number, got 1.5)"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Fixture", "count": 4294967297}]}]})",
       R"(object "a": field "count": whole number out of range: 4294967297)"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Fixture", "count": -2147483649}]}]})",
       R"(object "a": field "count": whole number out of range: -2147483649)"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Fixture", "count": 18446744073709551615}]}]})",
       R"(object "a": field "count": whole number out of range: 18446744073709551615)"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Fixture", "speed": 1e300}]}]})",
       R"(object "a": field "speed": expected a finite number, got 1e+300)"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Fixture", "tint": [1, 0, -1e39, 1]}]}]})",
       R"(object "a": field "tint": entry 2: expected a finite number, got -1e+39)"},
      {R"({"objects": [{"id": "a", "position": [0, 1e300, 0]}]})",
       R"(object "a": field "position": entry 1: expected a finite number, got 1e+300)"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Fixture", "onTap": {"target": {"ref": "a"}, "operation": "pokeWith", "argument": 99999999999}}]}]})",
       R"(object "a": field "onTap": a binding's "argument": whole number out of range: 99999999999)"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Animator", "states": [{"name": "s", "keys": [{"time": 1e300}]}]}]}]})",
       R"(object "a": field "states": entry 0: key 0: "time" is a number of seconds, at least 0)"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Animator", "states": [{"name": "s", "keys": [{"time": 0, "alpha": 1e300}]}]}]}]})",
       R"(object "a": field "states": entry 0: key 0: "alpha": expected a finite number, got 1e+300)"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Fixture", "other": {"ref": "zz"}}]}]})",
       R"(object "a": field "other": unknown reference "zz")"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Fixture", "peer": {"ref": "a", "component": "Camera"}}]}]})",
       R"(object "a": field "peer": object "a" has no Camera component)"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Fixture", "picture": "missing"}]}]})",
       R"(object "a": field "picture": unknown asset "missing")"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Fixture", "mood": "angry"}]}]})",
       R"(object "a": field "mood": unknown value "angry" (one of calm, happy))"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Fixture", "tint": [1, 0]}]}]})",
       R"(object "a": field "tint": expected 4 numbers, got [1,0])"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Fixture", "list": [{"ref": "a"}, 3]}]}]})",
       R"(object "a": field "list": entry 1: expected {"ref": "<id>"}, got 3)"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Fixture", "onTap": {"target": {"ref": "a"}, "operation": "fly"}}]}]})",
       R"(object "a": field "onTap": no operation "fly" on object "a")"},
      {R"({"objects": [{"id": "a"}, {"id": "a"}]})", R"(object "a": field "id": duplicate id)"},
      {R"({"objects": [{"id": "a", "colour": 1}]})", R"(object "a": field "colour": unknown key)"},
      {R"({"objects": [{"name": "x"}]})", R"(field "id": every object needs a string "id")"},
      {R"({"objects": [{"id": "a", "position": [1, 2]}]})", R"(object "a": field "position": expected 3 numbers, got [1,2])"},
      {R"({"things": []})", R"(expected {"objects": [...]})"},
  };
  TempData data;
  for (const Case& c : cases) {
    data.write("scenes/bad.json", c.text);
    // The file is rewritten and a new engine made for each case, so neither log lines nor objects
    // carry over.
    Engine e(EngineConfig{data.path()});
    LogCapture log(e.log());
    // Stands for a scene already running. It must outlive the failed load, so the file has to be
    // checked in full before anything old is removed.
    Object& before = e.create("before");
    Ref<Object> keep(&before);
    EXPECT_FALSE(e.loadSceneNow("bad")) << c.text;
    // Exactly one line, even if later parts of the file might fail as well. Asserted, because the
    // next lines read the first entry.
    ASSERT_EQ(log.lines.size(), 1u) << c.text;
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_EQ(log.lines[0].text, "scene file \"" + data.file("scenes/bad.json") + "\": " + c.error) << c.text;
    EXPECT_TRUE(keep) << "a bad file must leave the scene as it was";
    // Just "before" is left: nothing from the bad file may stay behind half loaded.
    EXPECT_EQ(e.world().liveObjectCount(), 1u);
  }
}

TEST(SceneFile, BrokenJsonAndMissingFilesAreReported) {
  TempData data;
  // Ends inside the list, so the parser fails before there is any object to name.
  data.write("scenes/broken.json", R"({"objects": [)");
  Engine e(EngineConfig{data.path()});
  LogCapture log(e.log());
  EXPECT_FALSE(e.loadSceneNow("broken"));
  EXPECT_FALSE(e.loadSceneNow("absent"));
  // One line for each failed load, in the order of the calls. Here only a fixed phrase is looked
  // for, unlike the whole messages compared in the test above.
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_NE(log.lines[0].text.find("not valid JSON"), std::string::npos);
  EXPECT_NE(log.lines[1].text.find("cannot be read"), std::string::npos);
}
