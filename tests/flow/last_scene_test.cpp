// The music object, the turning flare and the eating marks of the last scene.
#include <glm/gtc/quaternion.hpp>

#include "flow/EatScript.h"
#include "flow/FinalScene.h"
#include "flow/RotateFlareHolder.h"
#include "flow_fixture.h"
#include "platform/render.h"

using namespace flow_test;
using salon::BgSoundScript;
using salon::EatScript;
using salon::FinalScene;
using salon::RotateFlareHolder;

namespace {

class LastSceneTest : public FlowTest {
 protected:
  LastSceneTest() : e(engine::EngineConfig{data.path()}), logs(e.log()) {}

  // The order of these three matters: members are built from top to bottom, the engine needs the
  // folder's path and the capture needs the engine's log. They go in reverse, so the capture is
  // gone before the engine.
  testing_support::TempData data;
  engine::Engine e;
  testing_support::LogCapture logs;
};

TEST_F(LastSceneTest, OnlyTheFirstMusicObjectIsKeptAcrossLoads) {
  data.write("scenes/music.json", R"({"objects": [
    {"id": "m", "name": "Music", "components": [
      {"type": "BgSoundScript"}, {"type": "AudioSource", "loop": true}]}]})");
  data.write("scenes/other.json", R"({"objects": [{"id": "x", "name": "x"}]})");
  engine::Engine eng(engine::EngineConfig{data.path()});
  ASSERT_TRUE(eng.loadSceneNow("music"));
  eng.step(kFrame);
  // A Ref turns false once its object is destroyed, so the check after the next load can ask
  // whether the music still lives.
  engine::Ref<BgSoundScript> first = BgSoundScript::instance;
  ASSERT_TRUE(first);
  ASSERT_TRUE(eng.loadSceneNow("other"));
  eng.step(kFrame);
  EXPECT_TRUE(first) << "the music must outlive its scene";
  for (int pass = 0; pass < 3; ++pass) {
    ASSERT_TRUE(eng.loadSceneNow("music"));
    // Counted before the step: the duplicate must already be gone when the load returns, not a
    // frame later.
    EXPECT_EQ(eng.world().countNamed("Music"), 1u) << "a second music object must go when it is created";
    eng.step(kFrame);
  }
  EXPECT_EQ(BgSoundScript::instance, first);
  EXPECT_TRUE(first->object().survivesLoads());
}

// The one music object changes its tune by the scene entered; the scenes between keep it.
TEST_F(LastSceneTest, TheKeptMusicChangesTuneByScene) {
  for (const char* clip : {"dayTune", "nightTune"}) data.write(std::string("assets/sounds/") + clip + ".ogg", "x");
  // tuneScenes and tunes are matched by index: day is 0, night is 1, and dusk at 2 has no tune,
  // which the last check relies on.
  data.write("scenes/music.json", R"({"objects": [
    {"id": "m", "name": "Music", "components": [
      {"type": "BgSoundScript", "tuneScenes": ["day", "night", "dusk"], "tunes": ["dayTune", "nightTune"]},
      {"type": "AudioSource", "clip": "dayTune", "loop": true, "playOnCreate": true}]}]})");
  for (const char* scene : {"day", "night", "between", "dusk"})
    data.write(std::string("scenes/") + scene + ".json", R"({"objects": [{"id": "x", "name": "x"}]})");
  engine::Engine eng(engine::EngineConfig{data.path()});
  testing_support::LogCapture heard(eng.log());
  ASSERT_TRUE(eng.loadSceneNow("music"));
  eng.step(kFrame);
  engine::Ref<BgSoundScript> music = BgSoundScript::instance;
  ASSERT_TRUE(music);
  auto* source = music->object().get<engine::AudioSource>();
  ASSERT_TRUE(source);

  struct Visit {
    const char* scene;
    const char* tune;
    uint64_t plays;  // a tune that goes on is not started again
  };
  // The count starts at 1 from playOnCreate. Only a change of tune adds to it: night makes it 2, a
  // second visit to night after an unlisted scene leaves it at 2, and day makes it 3.
  const Visit visits[] = {{"between", "dayTune", 1}, {"night", "nightTune", 2}, {"between", "nightTune", 2},
                          {"night", "nightTune", 2}, {"music", "nightTune", 2}, {"day", "dayTune", 3}};
  for (const Visit& v : visits) {
    ASSERT_TRUE(eng.loadSceneNow(v.scene));
    eng.step(kFrame);
    eng.step(kFrame);
    ASSERT_TRUE(music) << v.scene;
    EXPECT_EQ(eng.world().countNamed("Music"), 1u) << v.scene;
    EXPECT_EQ(source->clip.name, v.tune) << v.scene;
    EXPECT_TRUE(source->playing()) << v.scene;
    EXPECT_EQ(source->playCount(), v.plays) << v.scene;
  }
  // A scene named without a tune: one line, and the tune goes on.
  ASSERT_TRUE(eng.loadSceneNow("dusk"));
  eng.step(kFrame);
  eng.step(kFrame);
  EXPECT_EQ(heard.count("BgSoundScript: tunes has no entry 2 (2 entries)"), 1u);
  EXPECT_EQ(source->clip.name, "dayTune");
  EXPECT_EQ(source->playCount(), 3u);
}

TEST_F(LastSceneTest, FlareTurnsAboutItsOwnAxesYThenXThenZ) {
  engine::Object& flare = e.create("flare");
  // A start other than no rotation is needed: from the identity, start * turn and turn * start are
  // equal and the axes could not be told apart.
  const glm::quat start = engine::Transform::quatFromEuler({0, 0, 90});
  flare.transform().setLocalRotation(start);
  flare.add<RotateFlareHolder>();
  const double dt = 0.1;
  e.step(dt);
  auto about = [](float degrees, glm::vec3 axis) { return glm::angleAxis(glm::radians(degrees), axis); };
  // The angles are for 0.1 s, so the speeds are 60, 30 and 12 degrees a second, all negative.
  const glm::quat turn = about(-6, {0, 1, 0}) * about(-3, {1, 0, 0}) * about(-1.2f, {0, 0, 1});
  // Multiplying on the right turns about the flare's own axes, on the left about the parent's.
  const glm::quat want = start * turn;
  const glm::quat got = flare.transform().localRotation();
  // A quaternion and its negative are the same rotation, so the size of the dot product is
  // compared, and 1 means equal.
  EXPECT_NEAR(std::abs(glm::dot(got, want)), 1.0f, 1e-6f);
  // Not the world axes, and not another order: both would land elsewhere.
  EXPECT_LT(std::abs(glm::dot(got, turn * start)), 1.0f - 1e-6f);
  const glm::quat zxy = about(-1.2f, {0, 0, 1}) * about(-3, {1, 0, 0}) * about(-6, {0, 1, 0});
  EXPECT_LT(std::abs(glm::dot(got, start * zxy)), 1.0f - 1e-6f);
  // A frame of zero length does not turn it.
  e.step(0);
  EXPECT_NEAR(std::abs(glm::dot(flare.transform().localRotation(), want)), 1.0f, 1e-6f);
}

class AddMaskTest : public LastSceneTest {
 protected:
  // The mask stands far below the rectangle and is turned by 45 degrees, so a copy is told from it
  // by its height, and a rotation carried over would show. The camera serves the test that turns a
  // pointer position into a world point.
  AddMaskTest() {
    addCamera(e);
    sound = &e.create("eatingsound").add<engine::AudioSource>();
    engine::Object& mask = e.create("DepthMask");
    mask.transform().setLocalPosition({0, -20, 5});
    mask.transform().setLocalEulerAngles({0, 0, 45});
    mask.add<engine::SpriteMask>();
  }
  engine::AudioSource* sound = nullptr;
};

TEST_F(AddMaskTest, PressesInsideTheRectangleLeaveAMarkAndOnItsEdgesNone) {
  struct Case {
    float x, y;
    bool inside;
  };
  // The rectangle is x from -2.4 to 2.4 and y from -1.91 to 0 with the borders left out: x = 2.39
  // is inside, while x = 2.4, y = 0 and y = -1.91 are outside.
  const std::vector<Case> cases{
      {0, -1, true},      {2.39f, -1.9f, true}, {-2.39f, -0.01f, true},
      {2.4f, -1, false},  {-2.4f, -1, false},   {0, 0, false},
      {0, -1.91f, false}, {3, -1, false},       {0, 1, false}, {0, -5, false},
  };
  FinalScene fs(e);
  // Starts at 1 because the original mask has the same name as its copies and is counted with
  // them.
  size_t marks = 1, plays = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
    logs.lines.clear();
    fs.AddMask(c.x, c.y);
    if (c.inside) {
      ++marks;
      ++plays;
      EXPECT_EQ(logs.texts(), (std::vector<std::string>{"Rect Start", "In To The Rect Start", "Rect End"}));
    } else {
      EXPECT_EQ(logs.texts(), (std::vector<std::string>{"Rect Start", "Rect End"}));
    }
    EXPECT_EQ(e.world().countNamed("DepthMask"), marks);
    EXPECT_EQ(sound->playCount(), plays);
  }
}

TEST_F(AddMaskTest, MarkSitsAtThePointWithNoRotation) {
  FinalScene fs(e);
  fs.AddMask(0, -1);
  std::vector<engine::Object*> copies;
  e.world().forEach([&](engine::Object& o) {
    // The original at y = -20 fails this test, so only copies are collected.
    if (o.name() == "DepthMask" && o.transform().position().y > -10) copies.push_back(&o);
  });
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0]->transform().position(), glm::vec3(0, -1, 0));
  EXPECT_NEAR(std::abs(copies[0]->transform().rotation().w), 1.0f, 1e-6f);
  EXPECT_TRUE(copies[0]->get<engine::SpriteMask>());
}

TEST_F(AddMaskTest, MissingObjectsAreReportedInsideTheRectangleOnly) {
  e.destroy(*e.find("eatingsound"));
  e.destroy(*e.find("DepthMask"));
  FinalScene fs(e);
  fs.AddMask(0, 1);
  EXPECT_EQ(logs.texts(), (std::vector<std::string>{"Rect Start", "Rect End"}));
  logs.lines.clear();
  fs.AddMask(0, -1);
  // Both errors come before the inner line, and a missing sound stops neither the search for the
  // mask nor the closing line.
  EXPECT_EQ(logs.texts(), (std::vector<std::string>{"Rect Start", "FinalScene: no active object \"eatingsound\"",
                                                    "FinalScene: no active object \"DepthMask\"",
                                                    "In To The Rect Start", "Rect End"}));
}

TEST_F(AddMaskTest, PressOnTheFoodConvertsThePointerAndRaisesTheDownEventInOrder) {
  engine::Object& food = e.create("food");
  auto& eat = food.add<EatScript>();
  ASSERT_TRUE(eat.fsScript);
  std::vector<std::string> calls;
  eat.ActionDownEvent.subscribe([&] { calls.push_back("a"); });
  // The middle subscriber is removed, so the result shows both that it is gone and that the others
  // keep their order.
  const int b = eat.ActionDownEvent.subscribe([&] { calls.push_back("b"); });
  eat.ActionDownEvent.subscribe([&] { calls.push_back("c"); });
  eat.ActionDownEvent.unsubscribe(b);
  int moves = 0;
  eat.ActionMoveEvent.subscribe([&] { ++moves; });
  // The middle of a 1200x800 screen is the world origin; 100 pixels below it is y = -1.25.
  e.setScreenSize({1200, 800});
  e.setPointer({{600, 500}, false});
  e.step(kFrame);
  // Checked first, so that the hidden cursor below is the press's doing.
  ASSERT_TRUE(e.cursorVisible());
  eat.onPointerPress();
  EXPECT_FALSE(e.cursorVisible());
  EXPECT_NEAR(eat.offset.x, 0, 1e-5);
  EXPECT_NEAR(eat.offset.y, -1.25f, 1e-5);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(moves, 0);
  // The point (0, -1.25) lies inside the eating rectangle, so this line shows that the press
  // reached AddMask.
  EXPECT_EQ(logs.count("In To The Rect Start"), 1u);
  EXPECT_EQ(eat.screenPoint, glm::vec3(0));
}

TEST_F(AddMaskTest, CopiedEaterGetsItsOwnFinalScene) {
  engine::Object& food = e.create("food");
  auto& eat = food.add<EatScript>();
  // Subscribed before copying, so the empty event on the copy shows that subscribers are not
  // carried over.
  eat.ActionDownEvent.subscribe([] {});
  engine::Object& copy = e.instantiate(food);
  auto* other = copy.get<EatScript>();
  ASSERT_TRUE(other && other->fsScript);
  EXPECT_NE(other->fsScript.get(), eat.fsScript.get());
  EXPECT_TRUE(other->ActionDownEvent.empty());
}

}  // namespace
