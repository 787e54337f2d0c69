// The scene query: whatever the scene lacks is one error line carrying the asker's name,
// and a null in place of the object, the part, the list entry or the camera.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/scene_query.h"
#include "support/log_capture.h"

using engine::Object;
using engine::Ref;
using engine::SceneQuery;

namespace {

// The fixture holds one inactive object, one active object with no sprite parts, and a query that
// asks as "tray", the name put in front of its error lines.
class SceneQueryTest : public ::testing::Test {
 protected:
  SceneQueryTest() : scene(e, "tray") {
    e.create("sleeping").setActive(false);
    bare = &e.create("bare");
    cups = {10, 20, 30};
    // Entry numbers start at 1, so the unset handle at index 1 is what entry number 2 reaches.
    handles = {bare, Ref<Object>(), bare};
  }

  // Members are built in this order: the capture and the query both take the engine, so e must
  // stay above them and is destroyed after them.
  engine::Engine e;
  testing_support::LogCapture logs{e.log()};
  SceneQuery scene;
  Object* bare = nullptr;
  std::vector<int> cups;
  std::vector<int> saucers;  // empty
  std::vector<Ref<Object>> handles;
};

TEST_F(SceneQueryTest, EachThingMissingIsOneErrorLineWithTheAskersName) {
  struct Case {
    const char* what;
    // True means the query came back null; the setters return nothing to test, so their cases
    // return true and rest on the log line alone.
    std::function<bool()> foundNothing;
    std::string line;
  };
  // The messages show the index, one less than the number asked for: 4 becomes 3, and INT_MIN
  // becomes -2147483649, which a 32-bit subtraction could not hold.
  const std::vector<Case> cases{
      {"no such object", [&] { return !scene.object("ghost"); }, "tray: no active object \"ghost\""},
      {"an inactive object", [&] { return !scene.object("sleeping"); }, "tray: no active object \"sleeping\""},
      {"a part the object lacks", [&] { return !scene.part<engine::SpriteRenderer>("bare"); },
       "tray: object \"bare\" has no SpriteRenderer"},
      {"a part of a missing object", [&] { return !scene.part<engine::SpriteRenderer>("ghost"); },
       "tray: no active object \"ghost\""},
      {"a button the object lacks",
       [&] {
         scene.setButton("bare", true);
         return true;
       },
       "tray: object \"bare\" has no SpriteButton"},
      {"no main camera", [&] { return !scene.camera(); }, "tray: no main camera"},
      {"an aspect without a camera",
       [&] {
         scene.setCameraAspect(1.5f);
         return true;
       },
       "tray: no main camera"},
      {"entry 0", [&] { return !scene.entry(cups, 0, "cups"); }, "tray: cups has no entry -1 (3 entries)"},
      {"one past the end", [&] { return !scene.entry(cups, 4, "cups"); }, "tray: cups has no entry 3 (3 entries)"},
      {"the lowest number", [&] { return !scene.entry(cups, INT_MIN, "cups"); },
       "tray: cups has no entry -2147483649 (3 entries)"},
      {"an empty list", [&] { return !scene.entry(saucers, 1, "saucers"); },
       "tray: saucers has no entry 0 (0 entries)"},
      {"a reference entry that is not set", [&] { return !scene.target(handles, 2, "handles"); },
       "tray: handles entry 1 is not set"},
      {"a reference past the end", [&] { return !scene.target(handles, 4, "handles"); },
       "tray: handles has no entry 3 (3 entries)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one capture, so lines left from the case before would break the count of
    // one.
    logs.lines.clear();
    EXPECT_TRUE(c.foundNothing());
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_EQ(logs.lines[0].level, engine::LogLevel::Error);
    EXPECT_EQ(logs.lines[0].text, c.line);
  }
}

TEST_F(SceneQueryTest, WhatIsThereIsFoundWithoutALine) {
  Object& camera = e.create("Main Camera");
  camera.setTag("MainCamera");
  auto& lens = camera.add<engine::Camera>();
  // Starts at a value other than 1.5, so the later check can only pass if the setter reached this
  // camera.
  lens.aspect = 1;
  auto& box = bare->add<engine::BoxCollider>();

  EXPECT_EQ(scene.object("bare"), bare);
  EXPECT_EQ(scene.part<engine::BoxCollider>("bare"), &box);
  ASSERT_NE(scene.entry(cups, 1, "cups"), nullptr);
  EXPECT_EQ(*scene.entry(cups, 1, "cups"), 10);
  EXPECT_EQ(*scene.entry(cups, 3, "cups"), 30);
  EXPECT_EQ(scene.target(handles, 3, "handles"), bare);
  scene.setCollider("bare", false);
  EXPECT_FALSE(box.enabled());
  scene.setCameraAspect(1.5f);
  EXPECT_FLOAT_EQ(lens.aspect, 1.5f);
  // GoogleTest evaluates the streamed message only when the check fails, so front() is not called
  // on an empty list.
  EXPECT_TRUE(logs.lines.empty()) << logs.lines.front().text;
}

TEST_F(SceneQueryTest, AComponentAsksUnderItsTypeName) {
  const auto& collider = bare->add<engine::BoxCollider>();
  // Built from a component, the query signs with the type name, not with "bare", the name of the
  // object that owns it.
  SceneQuery(collider).object("ghost");
  EXPECT_EQ(logs.texts(), std::vector<std::string>{"BoxCollider: no active object \"ghost\""});
}

}  // namespace
