// The session and the script player that runs scenario scripts on it: output, outcomes,
// frames, pointer aim, hooks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/runner/headless.h"
#include "app/runner/script_player.h"
#include "app/runner/session.h"
#include "platform/camera.h"
#include "platform/registry.h"
#include "platform/store.h"
#include "support/frame.h"
#include "support/temp_data.h"

using namespace salon::app;
using testing_support::kFrame;
using testing_support::TempData;

namespace {

// A component with fields, operations and pointer hooks that log what happens.
struct Probe : engine::Component {
  // `count` is raised before it is logged, so repeated bumps write `bump 1`, `bump 2` and so on,
  // and a test can tell one line from the next.
  int count = 0;
  float speed = 0;
  std::string label;
  glm::vec3 where{0};
  // Set from a script by an object's name, or emptied with `none`; a name that is not in the scene
  // is an error.
  engine::Ref<engine::Object> buddy;
  // Drags are counted and not logged, so a long drag leaves the printed lines as they are and a
  // script reads the number with `expect Probe.drags`.
  int drags = 0;

  void bump() { engine().log().info("bump " + std::to_string(++count)); }
  // Stands for the operations that take a number, where bump takes none. It logs the amount added
  // and not the new total: with count at 2, `add 3` logs `add 3` and leaves 5.
  void add(int n) {
    count += n;
    engine().log().info("add " + std::to_string(n));
  }
  // The label as an address handed to the link opener.
  void openLabel() { engine().links().open(label); }
  void onPointerPress() override { engine().log().info("press " + object().name()); }
  void onPointerDrag() override { ++drags; }
  void onPointerRelease() override { engine().log().info("release " + object().name()); }
  // Gives scripts and scene files their access to the members. Component's own describe runs
  // first, which puts `enabled` at the head of the field list; the error messages print fields and
  // operations in this order, so the expected texts further down follow it.
  void describe(engine::Describer& d) override {
    Component::describe(d);
    d.field("count", count).field("speed", speed).field("label", label).field("where", where);
    d.field("buddy", buddy).field("drags", drags);
    d.op("bump", &Probe::bump).op("add", &Probe::add).op("openLabel", &Probe::openLabel);
  }
};
// Makes the type known under the name `Probe`, which the scene JSON and the script lines use.
SALON_COMPONENT(Probe);

// Rolls the engine's random numbers when its object is created, as a scene's first pick would.
struct Dice : engine::Component {
  // onCreate runs while the scene is being opened, so the logged number shows which seed was in
  // force at that moment. Seeding after the opening would come too late to change it.
  void onCreate() override { engine().log().info("rolled " + std::to_string(engine().random().range(0, 1 << 30))); }
};
SALON_COMPONENT(Dice);

// Static members outlive a Session, so a value set by one script is still there for the next. The
// fixture's constructor puts both back before each test.
struct ProbeStatics {
  static inline int level = 0;
  static inline std::string mode = "calm";
};
SALON_STATICS(ProbeStatics, [](engine::Describer& d) {
  d.field("level", ProbeStatics::level).field("mode", ProbeStatics::mode);
});

// Sleeper comes first in hierarchy order but is inactive: the live Probe is Pad's.
const char* kProbeScene = R"({"objects": [
  {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
  {"id": "sleeper", "name": "Sleeper", "active": false, "components": [{"type": "Probe", "label": "sleeper"}]},
  {"id": "pad", "name": "Pad", "tag": "Pads", "position": [-2, 0, 0], "rotation": [0, 0, 270],
   "components": [{"type": "Probe", "label": "pad"}, {"type": "BoxCollider", "center": [0, 0.5], "size": [2, 2]}]},
  {"id": "far", "name": "Far Away", "position": [5, 3, 0]},
  {"id": "events", "name": "Events", "components": [{"type": "EventSystem"}]},
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "ok", "name": "Ok", "position": [3, -3, 0], "components": [
      {"type": "Image", "size": [2, 1]}, {"type": "BoxCollider"},
      {"type": "Button", "onClick": [{"target": {"ref": "pad"}, "component": "Probe", "operation": "bump"}]}]}]}
]})";

// What a finished run leaves behind. It holds copies, so it can be read after the Session and the
// player are gone.
struct Result {
  ScriptOutcome outcome;
  int exitCode = 0;
  int frames = 0;
  std::vector<std::string> out;
  // Matches a whole line, time stamp included; printedContaining accepts a part of one.
  bool printed(const std::string& line) const { return std::find(out.begin(), out.end(), line) != out.end(); }
  bool printedContaining(const std::string& part) const {
    return std::any_of(out.begin(), out.end(), [&](auto& l) { return l.find(part) != std::string::npos; });
  }
};

class SessionTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so each starts with its own folder holding the three
  // scenes and with the statics at their first values.
  SessionTest() {
    data.write("scenes/probe.json", kProbeScene);
    data.write("scenes/bare.json", R"({"objects": [{"id": "a", "name": "Alone"}]})");
    data.write("scenes/dice.json", R"({"objects": [{"id": "d", "name": "Dice", "components": [{"type": "Dice"}]}]})");
    ProbeStatics::level = 0;
    ProbeStatics::mode = "calm";
  }

  // Opens the `probe` scene from the temporary folder and keeps the store in memory, so one
  // session's saved values cannot reach the next. Tests change the returned copy as they need.
  Options options() const {
    Options o;
    o.dataDir = data.path();
    o.store = ":memory:";
    o.scene = "probe";
    return o;
  }

  // Both hooks hold a reference to the result, so it must live for as long as the session may
  // print or run a frame. Frames are counted after they have run.
  void watch(Session& s, Result& r) {
    s.output = [&r](const std::string& line) { r.out.push_back(line); };
    s.afterFrame = [&r](engine::Engine&) { ++r.frames; };
  }

  // Plays a whole script on a new session and collects the result. setScript's answer is ignored
  // on purpose: after a parse error run() returns 1 and the outcome carries the message, so
  // callers check both kinds of trouble in the same way. What the engine logs while the Session is
  // being built comes before watch() and is missing from `out`.
  Result run(const std::string& script, Options o) {
    Result r;
    Session s(o);
    watch(s, r);
    ScriptPlayer p(s);
    p.setScript(script);
    r.exitCode = p.run();
    r.outcome = p.outcome();
    return r;
  }
  Result run(const std::string& script) { return run(script, options()); }

  TempData data;
};

}  // namespace

// Lines run in the same frame share a time, so the first four stand at 0.000 and the last, after
// two frames of 1/60, at 0.033. The printed name keeps the quotes it had in the script.
TEST_F(SessionTest, PrintsLogAndPrintLinesWithGameTime) {
  Result r = run("call Probe.bump\nprint Probe.count\nprint Pad.x\nprint \"Far Away\".y\nwait frames 2\ncall Probe.add 5\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.outcome.status, ScriptStatus::Passed);
  EXPECT_EQ(r.out, (std::vector<std::string>{"[t=0.000] info: bump 1", "[t=0.000] print: Probe.count = 1",
                                             "[t=0.000] print: Pad.x = -2", "[t=0.000] print: \"Far Away\".y = 3",
                                             "[t=0.033] info: add 5"}));
}

TEST_F(SessionTest, PassingLines) {
  // Numbers match within about a thousandth: 0.0009 passes for 0 here, and 0.0011 fails in the
  // next test. Angles are compared around the circle, so 270, -90 and 630.0005 are the same, and
  // 359.9995 is close to 0. A matched log line is used up together with those before it, which is
  // why `expect nolog` passes right after a match.
  const char* scripts[] = {
      "expect Probe.label pad",  // the active instance, though Sleeper comes first
      "expect Sleeper.active false",
      "expect count name:Sleeper 1",
      "expect count tag:Pads 1",
      "expect Pad.rz 270\nexpect Pad.rz -90\nexpect Pad.rz 630.0005\nexpect Sleeper.rz 359.9995",
      "expect Probe.count 0.0009",
      "set Probe.where [1, 2, 3]\nexpect Probe.where [1.0004, 2, 3]",
      "set Probe.buddy \"Far Away\"\nexpect Probe.buddy \"Far Away\"",
      "set Probe.buddy none\nexpect Probe.buddy none",
      "set ProbeStatics.mode \"very happy\"\nexpect ProbeStatics.mode \"very happy\"",
      "set ProbeStatics.level 4\nexpect ProbeStatics.level 4",
      "set Probe.count 2\ncall Probe.add 3\nexpect Probe.count 5\nexpect log \"add 3\"",
      "call Probe.bump\ncall Probe.bump\nexpect log \"bump 1\"\nexpect log \"bump 2\"\nexpect nolog \"bump 1\"",
      "call Probe.bump\nexpect log ~\"ump\"\nexpect nolog ~\"ump\"",
      "expect scene probe",
      "set Probe.label https://example.org/a\ncall Probe.openLabel\nexpect link \"https://example.org/a\"\n"
      "expect nolink \"https://example.org/a\"\nexpect nolog ~\"example\"\nexpect noads ~\"example\"",
      "set Probe.label https://example.org/a\ncall Probe.openLabel\nexpect link ~\"org/\"\nexpect nolink ~\"org/\"",
      // Only web addresses reach the opener.
      "set Probe.label \"javascript:alert(1)\"\ncall Probe.openLabel\nexpect nolink ~\"alert\"",
      "expect Pad.collider true\nset BoxCollider.enabled false\nexpect Pad.collider false",
      "# only a comment\n\n",
  };
  // Each script gets a new session, but the statics keep what an earlier script set; no script
  // here relies on their first values.
  for (const char* script : scripts) {
    Result r = run(script);
    EXPECT_EQ(r.outcome.status, ScriptStatus::Passed) << script << "\n" << r.outcome.message;
    EXPECT_EQ(r.exitCode, 0) << script;
  }
}

// Failed means that an expectation did not hold, Error that a line could not be carried out at
// all. Both stop the script, give exit code 1 and name the line, so the status is what tells a
// wrong game from a wrong script.
TEST_F(SessionTest, FailuresAndErrorsNameTheLineAndStopTheScript) {
  struct Case {
    const char* script;
    ScriptStatus status;
    int line;
    const char* message;
  };
  const auto F = ScriptStatus::Failed;
  const auto E = ScriptStatus::Error;
  // Asking for `fill` on an object without an Image is a failed expectation, while an unknown
  // object or field is an error. 1e300 is finite as a double but too large for the float field
  // (about 3.4e38), so it is refused like nan.
  const Case cases[] = {
      {"wait frames 1\nexpect Probe.count 2", F, 2, "line 2: expected Probe.count 2, seen 0"},
      {"expect Probe.count 0.0011", F, 1, "line 1: expected Probe.count 0.0011, seen 0"},
      {"expect Pad.x 1", F, 1, "line 1: expected Pad.x 1, seen -2"},
      {"expect Probe.label \"the pad\"", F, 1, "line 1: expected Probe.label \"the pad\", seen pad"},
      {"expect \"Far Away\".tag Far", F, 1, "line 1: expected \"Far Away\".tag Far, seen Untagged"},
      {"expect Pad.fill 1", F, 1, "line 1: expected Pad.fill 1, seen no Image on \"Pad\""},
      {"expect Probe.where [0, 0, 1]", F, 1, "line 1: expected Probe.where [0, 0, 1], seen [0, 0, 0]"},
      {"expect scene other", F, 1, "line 1: expected scene other, seen probe"},
      {"expect count tag:Pads 2", F, 1, "line 1: expected count tag:Pads 2, seen 1"},
      {"expect count name:Sleeper 0", F, 1, "line 1: expected count name:Sleeper 0, seen 1"},
      {"expect log \"bump 1\"", F, 1, "line 1: expected log \"bump 1\", seen no line logged since the last match"},
      {"call Probe.bump\nexpect log \"bump 1\"\nexpect log \"bump 1\"", F, 3,
       "line 3: expected log \"bump 1\", seen no line logged since the last match"},
      {"call Probe.bump\ncall Probe.bump\nexpect log \"bump 3\"", F, 3,
       "line 3: expected log \"bump 3\", seen \"bump 1\", \"bump 2\""},
      {"call Probe.bump\nexpect nolog ~\"bump\"", F, 2, "line 2: expected no log ~\"bump\", seen \"bump 1\" at [t=0.000]"},
      {"expect link \"https://example.org/a\"", F, 1,
       "line 1: expected link \"https://example.org/a\", seen no link since the last match"},
      {"set Probe.label https://example.org/a\ncall Probe.openLabel\ncall Probe.bump\nexpect log \"bump 1\"\n"
       "expect nolink ~\"example\"",
       F, 5, "line 5: expected no link ~\"example\", seen \"https://example.org/a\" at [t=0.000]"},
      {"set Probe.label https://example.org/a\ncall Probe.openLabel\nexpect link \"https://example.org/a\"\n"
       "expect link \"https://example.org/a\"",
       F, 4, "line 4: expected link \"https://example.org/a\", seen no link since the last match"},
      {"expect Nobody.active true", E, 1, "line 1: unknown object \"Nobody\""},
      {"press Sleeper", E, 1, "line 1: the object \"Sleeper\" is not active"},
      {"move Nobody", E, 1, "line 1: unknown object \"Nobody\""},
      {"set Probe.count many", E, 1, "line 1: bad value for Probe.count: expected a number, got \"many\""},
      {"set Probe.buddy Nobody", E, 1, "line 1: bad value for Probe.buddy: unknown reference \"Nobody\""},
      {"set Probe.speed nan", E, 1, "line 1: bad value for Probe.speed: expected a finite number, got nan"},
      {"set Probe.speed 1e300", E, 1, "line 1: bad value for Probe.speed: expected a finite number, got 1e300"},
      {"set Probe.colour 1", E, 1, "line 1: Probe has no field \"colour\" (fields: enabled, count, speed, label, where, buddy, drags)"},
      {"set ProbeStatics.nothing 1", E, 1, "line 1: ProbeStatics has no field \"nothing\" (fields: level, mode)"},
      {"set SpriteMask.size [1, 1]", E, 1, "line 1: no live SpriteMask in the scene"},
      {"call Probe.jump", E, 1, "line 1: Probe has no operation \"jump\" (operations: bump, add, openLabel)"},
      {"call Camera.zoom", E, 1, "line 1: Camera has no operation \"zoom\" (operations: none)"},
      {"call Probe.bump 3", E, 1, "line 1: Probe.bump takes no argument"},
      {"expect Probe.count lots", E, 1, "line 1: bad value for Probe.count: expected a number, got \"lots\""},
      {"expect Pad.active maybe", E, 1, "line 1: bad value for Pad.active: expected true or false, got \"maybe\""},
      {"up", E, 1, "line 1: the pointer is not down"},
      {"down Pad\ndown Pad", E, 2, "line 2: the pointer is already down (an `up` is missing)"},
      {"down Pad\npress Pad", E, 2, "line 2: the pointer is already down (an `up` is missing)"},
      {"ads close", E, 1, "line 1: no full-screen ad is on screen"},
      {"screenshot shot.png", E, 1,
       "line 1: screenshot is not supported by the headless runner: run the script without --headless"},
      {"wait frames 1\nstart nowhere", E, 2, "line 2: cannot load the scene \"nowhere\" (see the error line above)"},
      {"start nowhere", E, 1, "line 1: cannot load the scene \"nowhere\" (see the error line above)"},
      {"start bare\ndown 0 0", E, 2, "line 2: no main camera (an active object tagged MainCamera with a Camera) to aim with"},
      {"wait frames 1\njump", E, 2, "line 2: unknown command \"jump\""},
  };
  for (const Case& c : cases) {
    // Whatever follows the failing line never runs.
    Result r = run(std::string(c.script) + "\ncall Probe.add 7\n");
    EXPECT_EQ(r.outcome.status, c.status) << c.script;
    EXPECT_EQ(r.outcome.line, c.line) << c.script;
    EXPECT_EQ(r.outcome.message, c.message) << c.script;
    EXPECT_EQ(r.exitCode, 1) << c.script;
    // The added `call Probe.add 7` would log `add 7`, so its absence shows that nothing ran past
    // the failing line. For the parse error in the last case this holds because no line ran at
    // all.
    EXPECT_FALSE(r.printedContaining("add 7")) << c.script;
  }
}

TEST_F(SessionTest, AParseErrorRunsNoFrame) {
  Result r = run("wait frames 3\ncall Probe.bump\nexpect Pad.colour red\n");
  EXPECT_EQ(r.outcome.message,
            "line 3: unknown property \"colour\" (and \"Pad\" is neither a class with statics nor a component type)");
  EXPECT_EQ(r.frames, 0);
  EXPECT_FALSE(r.printedContaining("bump"));
}

// Checks the frames run and the game time together, as a wrong frame length could still give the
// right count. Lines that need game time run frames, and the others take effect between frames.
TEST_F(SessionTest, LinesRunTheFramesTheyShould) {
  struct Case {
    const char* script;
    int frames;
    double time;
  };
  // A wait runs until the time is reached or passed, so 0.3 seconds in frames of 0.25 takes two
  // frames and ends at 0.5. A move over 0.1 seconds takes 0.1 * 60 = 6 frames, and a press takes
  // two, one down and one up. The last script has no line that runs a frame.
  const Case cases[] = {
      {"wait 0.5", 30, 0.5},             // 30 frames of 1/60 make half a second
      {"dt 0.1\nwait 1", 10, 1.0},
      {"dt 0.25\nwait 0.3", 2, 0.5},     // the first frame at or after the end
      {"wait 0", 0, 0},
      {"wait frames 3", 3, 0.05},
      {"press Pad", 2, 2 * kFrame},
      {"down Pad\nup", 2, 2 * kFrame},
      {"move Pad", 1, kFrame},
      {"move Pad 0", 1, kFrame},        // at least one step
      {"move Pad 0.1", 6, 0.1},
      {"move 1 1 0.05", 3, 0.05},
      {"move by 1 1 0.2", 12, 0.2},
      {"key space", 1, kFrame},
      {"set Probe.count 1\ncall Probe.bump\nexpect Pad.x -2\nprint Pad.x\nreach none\ndt 0.5", 0, 0},
  };
  for (const Case& c : cases) {
    Result r;
    Session s(options());
    watch(s, r);
    ScriptPlayer p(s);
    ASSERT_TRUE(p.setScript(c.script)) << c.script;
    EXPECT_EQ(p.run(), 0) << c.script << "\n" << p.outcome().message;
    EXPECT_EQ(r.frames, c.frames) << c.script;
    // The clock adds up frame lengths that are not exact in binary, so the time is compared with a
    // tolerance.
    EXPECT_NEAR(s.engine().now(), c.time, 1e-9) << c.script;
  }
}

TEST_F(SessionTest, KeysAndReachabilityReachTheEngine) {
  Session s(options());
  std::vector<std::string> keysSeen;
  s.output = [](const std::string&) {};
  // The hook runs after each frame, while that frame's keys can still be read. The script runs
  // three frames, so a key that stayed on for the `wait` between the two would be listed twice.
  s.afterFrame = [&](engine::Engine& e) {
    for (auto& k : e.input().keys) keysSeen.push_back(k);
  };
  ScriptPlayer p(s);
  p.setScript("reach carrier\nkey space\nwait frames 1\nkey escape");
  EXPECT_EQ(p.run(), 0);
  EXPECT_EQ(keysSeen, (std::vector<std::string>{"space", "escape"}));  // each in its own frame only
  // `reach` runs no frame of its own, and the setting still stands at the end of the script.
  EXPECT_EQ(s.engine().reachability(), engine::Reachability::Carrier);
}

// The two hooks are called in different frames, at 1/60 (0.017) and 2/60 (0.033) seconds. Were
// both changes made within one frame, the engine could not see the pointer held.
TEST_F(SessionTest, PressGoesDownInOneFrameAndUpInTheNext) {
  Result r = run("press Pad\n");
  EXPECT_EQ(r.out, (std::vector<std::string>{"[t=0.017] info: press Pad", "[t=0.033] info: release Pad"}));
}

TEST_F(SessionTest, PointerAimsAtColliderCentresUiRectanglesAndWorldPoints) {
  Session s(options());
  // Holds the pointer's screen position after each frame, so path[i] is where frame i left it.
  std::vector<glm::vec2> path;
  s.output = [](const std::string&) {};
  s.afterFrame = [&](engine::Engine& e) { path.push_back(e.input().pointerScreen); };
  // Pad sits at (-2, 0) turned by 270 degrees; its collider centre (0, 0.5) lands at (-1.5, 0).
  ScriptPlayer p(s);
  // Turning (0, 0.5) by 270 degrees gives (0.5, 0), which added to Pad's (-2, 0) is the (-1.5, 0)
  // aimed at. For Ok, the canvas point (3, -3) lies 240 pixels right of and below the screen's
  // middle (600, 400), which is 80 pixels a unit.
  ASSERT_TRUE(p.setScript("move Pad\nmove by 1 0 0.1\nmove 0 2.5\nmove Ok\n"));
  EXPECT_EQ(p.run(), 0) << p.outcome().message;
  engine::Camera* cam = s.engine().mainCamera();
  ASSERT_NE(cam, nullptr);
  // One frame for `move Pad`, six for the 0.1 second offset and one for each of the last two
  // moves. The fixed indices below rely on this count.
  ASSERT_EQ(path.size(), 9u);
  // Compares within a hundredth of a pixel, as the positions go through the camera's float
  // arithmetic.
  auto near = [](glm::vec2 a, glm::vec2 b) { return glm::length(a - b) < 0.01f; };
  EXPECT_TRUE(near(path[0], cam->worldToScreen({-1.5f, 0, 0}))) << path[0].x << "," << path[0].y;
  // One step per frame, evenly, ending on the offset.
  for (int i = 1; i <= 6; ++i)
    EXPECT_TRUE(near(path[i], cam->worldToScreen({-1.5f + i / 6.0f, 0, 0}))) << i << ": " << path[i].x;
  // Without a time, the pointer jumps to the world point in a single frame.
  EXPECT_TRUE(near(path[7], cam->worldToScreen({0, 2.5f, 0})));
  // The UI rectangle wins over the collider, in canvas units: (3, -3) on 1200x800.
  EXPECT_TRUE(near(path[8], {840, 640})) << path[8].x << "," << path[8].y;
}

TEST_F(SessionTest, PointerLinesReachColliderAndUi) {
  // Pad's collider is 2 by 2 around (-1.5, 0), so (-1.5, 0.9) is just inside it. The move takes
  // three frames, hence three drags, and ends at (1.5, 0.9), outside. Pressing Ok then runs its
  // onClick, which bumps Pad's Probe.
  Result r = run(
      "down -1.5 0.9\nmove by 3 0 0.05\nexpect Probe.drags 3\nup\n"  // a drag that ends away from the pad
      "press Ok\nexpect Probe.count 1\nexpect log \"bump 1\"\n");
  EXPECT_EQ(r.outcome.status, ScriptStatus::Passed) << r.outcome.message;
  EXPECT_TRUE(r.printed("[t=0.017] info: press Pad"));
  // The release goes to the object that was pressed, though the pointer has left it. It falls in
  // the fifth frame, after one down and three moves: 5/60 is 0.083.
  EXPECT_TRUE(r.printed("[t=0.083] info: release Pad"));
}

// step() carries out lines up to and including the next frame and returns true, or returns false
// once the script is over. A window can thus call it once for each picture it draws.
TEST_F(SessionTest, RunsFrameByFrameForAWindow) {
  Session s(options());
  Result r;
  watch(s, r);
  ScriptPlayer p(s);
  ASSERT_TRUE(p.setScript("wait frames 2\ncall Probe.bump\nwait frames 1\nexpect Probe.count 1\n"));
  EXPECT_TRUE(p.step());
  EXPECT_TRUE(p.step());
  EXPECT_EQ(r.out.size(), 0u);
  EXPECT_TRUE(p.step());  // the bump, then one frame
  EXPECT_EQ(r.out.size(), 1u);
  EXPECT_EQ(p.outcome().status, ScriptStatus::Running);
  EXPECT_FALSE(p.step());  // the last expect, no frame
  EXPECT_EQ(p.outcome().status, ScriptStatus::Passed);
  // Stepping a finished script is allowed: it returns false again and runs no frame, so the count
  // below stays at 3.
  EXPECT_FALSE(p.step());
  EXPECT_EQ(r.frames, 3);
}

TEST_F(SessionTest, APointerHandedElsewhereHoldsItsFrameUntilItArrives) {
  Session s(options());
  Result r;
  watch(s, r);
  ScriptPlayer p(s);
  std::vector<std::pair<glm::vec2, bool>> wanted;
  // With this hook set, the player does not move the pointer itself. It reports where the pointer
  // should be and whether it should be held, and then waits for pointerArrived().
  p.pointerWanted = [&](glm::vec2 screen, bool held) { wanted.emplace_back(screen, held); };
  ASSERT_TRUE(p.setScript("press Pad\nexpect Probe.count 0\n"));
  // step() returns true while it waits, so the caller's loop goes on, but no frame runs and the
  // request is not repeated.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(p.step());
  ASSERT_EQ(wanted.size(), 1u);
  EXPECT_TRUE(wanted[0].second);
  EXPECT_EQ(r.frames, 0) << "no frame before the pointer is there";
  // It comes its own way (a touch), where the press aims.
  s.engine().setPointer({wanted[0].first, true});
  // The engine must have the new pointer before this call, because the next step runs the held
  // frame with whatever the engine has by then.
  p.pointerArrived();
  EXPECT_TRUE(p.step());
  EXPECT_EQ(r.frames, 1);
  EXPECT_TRUE(r.printed("[t=0.017] info: press Pad"));
  EXPECT_TRUE(p.step());  // the release is asked for, and waits in turn
  ASSERT_EQ(wanted.size(), 2u);
  EXPECT_FALSE(wanted[1].second);
  EXPECT_EQ(r.frames, 1);
  s.engine().setPointer({wanted[1].first, false});
  p.pointerArrived();
  // Both requests have been answered, so this loop comes to an end; with one still open, step()
  // would go on returning true.
  while (p.step()) {
  }
  EXPECT_EQ(p.outcome().status, ScriptStatus::Passed) << p.outcome().message;
  EXPECT_TRUE(r.printed("[t=0.033] info: release Pad"));
}

// The scene is chosen in this order: a leading `start` in the script, then the scene option, then
// LoadingScene. Here `start bare` wins over the fixture's `probe`, which shows in the missing Pad.
TEST_F(SessionTest, TheStartSceneComesFromTheScriptThenTheOptions) {
  Result r = run("start bare\nexpect scene bare\nexpect count name:Pad 0\n");
  EXPECT_EQ(r.outcome.status, ScriptStatus::Passed) << r.outcome.message;

  // Without a script: --seconds of game time in the --scene scene.
  Options o = options();
  o.runFor = 0.5;
  Result quiet;
  Session s(o);
  watch(s, quiet);
  // runFor() opens the start scene by itself, so there is no open() before it. Half a second makes
  // 30 frames of 1/60.
  EXPECT_TRUE(s.runFor(*o.runFor));
  EXPECT_EQ(quiet.frames, 30);
  EXPECT_EQ(s.engine().sceneName(), "probe");

  // Without either: LoadingScene, which this data folder lacks.
  o.scene.clear();
  Result none;
  Session t(o);
  watch(t, none);
  // When the scene cannot be opened, runFor() returns false and openError() holds the reason. The
  // message points to an error line, so that line must have been printed, and just once.
  EXPECT_FALSE(t.runFor(*o.runFor));
  EXPECT_EQ(t.openError(), "cannot load the scene \"LoadingScene\" (see the error line above)");
  ASSERT_EQ(none.out.size(), 1u);
  EXPECT_NE(none.out[0].find("error: scene file"), std::string::npos) << none.out[0];
}

TEST_F(SessionTest, ASeedLineSeedsTheRandomNumbersBeforeTheStartSceneOpens) {
  // Works out the expected roll from a generator of its own, with the same seed and range as Dice.
  // The two agree as long as nothing else draws from the engine's numbers before Dice is created.
  const std::string first = "rolled " + std::to_string(engine::Random(5).range(0, 1 << 30));
  const std::string other = "rolled " + std::to_string(engine::Random(9).range(0, 1 << 30));
  // If both seeds rolled the same number, the cases below could not tell which one was used.
  ASSERT_NE(first, other);
  struct Case {
    const char* script;
    uint64_t optionSeed;
    const std::string& rolled;
  };
  // A seed line beats the option, whether it stands above or below the `start`, so the first two
  // cases roll with 5 in spite of 9 and 1. Without the line the option decides, as the last two
  // show.
  const Case cases[] = {
      {"seed 5\nstart dice\nwait frames 3\n", 9, first},
      {"start dice\nseed 5\nwait frames 3\n", 1, first},
      {"start dice\nwait frames 3\n", 5, first},
      {"start dice\nwait frames 3\n", 9, other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Options o = options();
    o.seed = c.optionSeed;
    Result r = run(c.script, o);
    EXPECT_EQ(r.outcome.status, ScriptStatus::Passed) << r.outcome.message;
    EXPECT_TRUE(r.printedContaining("info: " + c.rolled));
    // Exactly one roll means that the scene was opened once, and not first with one seed and then
    // again with another.
    EXPECT_EQ(std::count_if(r.out.begin(), r.out.end(), [](auto& l) { return l.find("rolled") != std::string::npos; }), 1);
  }
}

TEST_F(SessionTest, ExtraSceneFoldersComeFirstAndUseTheDataAssets) {
  data.write("extra/side.json", R"({"objects": [{"id": "s", "name": "Side", "components": [{"type": "SpriteRenderer", "sprite": "dot"}]}]})");
  // Has the same file name as the fixture's probe scene, so the object found after `start probe`
  // tells which folder was searched first.
  data.write("extra/probe.json", R"({"objects": [{"id": "p", "name": "Shadow Probe"}]})");
  Options o = options();
  o.sceneDirs = {data.file("extra")};
  Result r = run("start side\nexpect Side.sprite dot\nstart probe\nexpect count name:\"Shadow Probe\" 1\n", o);
  EXPECT_EQ(r.outcome.status, ScriptStatus::Passed) << r.outcome.message;
  // Scenes the extra folder lacks still come from scenes/.
  r = run("start bare\nexpect count name:Alone 1\n", o);
  EXPECT_EQ(r.outcome.status, ScriptStatus::Passed) << r.outcome.message;
}

TEST_F(SessionTest, AFreshStoreStartsEmpty) {
  Options o = options();
  // A store in memory would be gone with its session, so this test needs a file.
  o.store = data.file("store.db");
  {
    // The inner scope ends the session, so the store is closed before the next one opens the same
    // file.
    Session s(o);
    s.output = [](const std::string&) {};
    s.engine().store().setInt("visits", 5);
  }
  {
    Session s(o);
    EXPECT_EQ(s.engine().store().getInt("visits"), 5);
  }
  // Without this option the second session has just read the 5 back, so the missing key below is
  // due to freshStore alone.
  o.freshStore = true;
  Session s(o);
  EXPECT_FALSE(s.engine().store().hasKey("visits"));
}

// A fresh store erases only the store's own files: a folder or a pipe at the path is
// refused as a store and stays where it is.
TEST_F(SessionTest, AFreshStoreLeavesWhatIsNotAStoreAlone) {
  namespace fs = std::filesystem;
  fs::create_directories(data.file("folder"));
  // Opening a pipe to read waits until something opens it to write, so a store that simply tried
  // to open the path could hang here. Mode 0600 lets only the owner read and write it.
  ASSERT_EQ(mkfifo(data.file("pipe").c_str(), 0600), 0);
  for (const char* name : {"folder", "pipe"}) {
    SCOPED_TRACE(name);
    // Takes the type of the entry itself, without following links, to be compared once the session
    // is gone.
    const fs::file_type before = fs::symlink_status(data.file(name)).type();
    Options o = options();
    o.store = data.file(name);
    o.freshStore = true;
    // The complaint comes while the Session is being built, before an output hook can be set, so
    // it has to be caught on standard output.
    testing::internal::CaptureStdout();
    {
      Session s(o);
      s.engine().store().setInt("visits", 1);
      EXPECT_EQ(s.engine().store().getInt("visits"), 1);  // kept in memory
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("is not a store"), std::string::npos) << out;
    // An unchanged type shows that the entry was neither removed nor replaced by a store file.
    EXPECT_EQ(fs::symlink_status(data.file(name)).type(), before);
  }
}

TEST_F(SessionTest, ADamagedStoreIsReportedOnTheOutput) {
  // The file starts with SQLite's 16-byte header, whose last byte is a zero, so it passes for a
  // database at first sight and is reported as damaged. The zero is added as a character of its
  // own because a C string would end at it.
  data.write("store.db", std::string("SQLite format 3") + '\0' + "and then only some words that fill the page");
  Options o = options();
  o.store = data.file("store.db");
  testing::internal::CaptureStdout();
  {
    Session s(o);
    s.engine().store().setInt("visits", 1);
  }
  const std::string out = testing::internal::GetCapturedStdout();
  // rfind from position 0 matches only at the start of the text, so this must be the first thing
  // printed, at game time zero.
  EXPECT_EQ(out.rfind("[t=0.000] error: store \"" + data.file("store.db") + "\" is damaged", 0), 0u) << out;
}

// The session keeps what it logged before a player came: the store's complaint, made
// while the engine was being built, is there for the script's first line.
TEST_F(SessionTest, APlayerSeesTheLinesLoggedBeforeIt) {
  // There is no SQLite header here, so the complaint is that the file is not a store, unlike the
  // damaged one above.
  data.write("store.db", "this is not a database, only some words that fill the page and more words");
  Options o = options();
  o.store = data.file("store.db");
  testing::internal::CaptureStdout();  // the complaint is printed before run() listens
  // The first line finds the complaint and uses it up, and the second then shows that it was
  // logged just once.
  Result r = run("expect log ~\"is not a store\"\nexpect nolog ~\"is not a store\"\n", o);
  // The call is needed to end the capture, though its text is of no use here.
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.outcome.status, ScriptStatus::Passed) << r.outcome.message;
}

TEST_F(SessionTest, ScreenshotLinesGoToTheHook) {
  Session s(options());
  ScriptPlayer p(s);
  std::vector<std::string> files;
  s.output = [](const std::string&) {};
  // The hook returns an empty string when the picture was saved and the reason when it was not;
  // here the second call fails.
  p.screenshot = [&](const std::string& file) -> std::string {
    files.push_back(file);
    return files.size() == 2 ? "disk full" : "";
  };
  p.setScript("screenshot \"out/first shot.png\"\nwait frames 1\nscreenshot second.png\n");
  EXPECT_EQ(p.run(), 1);
  EXPECT_EQ(files, (std::vector<std::string>{"out/first shot.png", "second.png"}));
  // The hook's reason is put behind the line number and the command, and the script fails there
  // with exit code 1.
  EXPECT_EQ(p.outcome().message, "line 3: screenshot \"second.png\": disk full");
}

TEST_F(SessionTest, ScriptFilesAndTheHeadlessExitCode) {
  Options o = options();
  o.script = data.file("missing.txt");
  Session s(o);
  ScriptPlayer p(s);
  // A script that cannot be read leaves the player in an error state, so run() still returns 1
  // with a message. No script line is to blame, so the message has no `line N:` in front.
  EXPECT_FALSE(p.loadScript(o.script));
  EXPECT_EQ(p.run(), 1);
  EXPECT_EQ(p.outcome().message, "cannot read the script \"" + data.file("missing.txt") + "\"");

  data.write("good.txt", "call Probe.bump\nexpect Probe.count 1\n");
  data.write("bad.txt", "call Probe.bump\nexpect Probe.count 2\n");
  o.script = data.file("good.txt");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(runHeadless(o), 0);
  o.script = data.file("bad.txt");
  EXPECT_EQ(runHeadless(o), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  // Each call builds a session of its own, so the count starts from 0 again and both scripts log
  // `bump 1`. Game output goes to standard output and the reason for a failure to standard error,
  // where a passing script writes nothing.
  EXPECT_EQ(out, "[t=0.000] info: bump 1\n[t=0.000] info: bump 1\n");
  EXPECT_EQ(err, "line 2: expected Probe.count 2, seen 1\n");
}

// Without a script the headless runner plays --seconds in the start scene, or says why not.
TEST_F(SessionTest, HeadlessWithoutAScript) {
  Options o = options();
  // A quarter of a second of game time, with no script set in the options.
  o.runFor = 0.25;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(runHeadless(o), 0);
  o.scene = "nowhere";
  EXPECT_EQ(runHeadless(o), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  // Both runs share one capture, so this exact text also shows that the first, successful run
  // wrote nothing to standard error.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot load the scene \"nowhere\" (see the error line above)\n");
  EXPECT_NE(out.find("error: scene file"), std::string::npos) << out;
}

// The session keeps lines only while an expectation still to come can reach them: from
// the last `expect log` match on (`expect nolog` does not move it), and none once no
// line that reads them is left. After each step: how many log and ad lines are kept.
TEST_F(SessionTest, KeepsOnlyTheLinesAnExpectationCanStillReach) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::pair<size_t, size_t>> kept;  // log, ads; after each step that ran a frame, then at the end
  };
  // Each use logs one more bump and then runs a frame, so it adds one entry to the list of counts.
  const std::string bump = "call Probe.bump\nwait frames 1\n";
  // In the third case the first step logs `bump 1`, matches it and keeps nothing; the second step
  // logs `bump 2` and keeps 1; the last match leaves 0. In the fourth, `expect nolog` drops
  // nothing, so 2 lines are kept and `bump 1` can still be found. Log and ad lines are let go
  // separately, as the last case shows.
  const Case cases[] = {
      {"no expectation", bump + bump, {{0, 0}, {0, 0}, {0, 0}}},
      {"an expectation at the end", bump + bump + "expect log \"bump 1\"\n", {{1, 0}, {2, 0}, {0, 0}}},
      {"a match lets go of what is before it",
       "call Probe.bump\nexpect log \"bump 1\"\nwait frames 1\n" + bump + "expect log \"bump 2\"\n",
       {{0, 0}, {1, 0}, {0, 0}}},
      {"expect nolog keeps the lines since the last match",
       bump + "expect nolog \"bump 9\"\n" + bump + "expect log \"bump 1\"\n", {{1, 0}, {2, 0}, {0, 0}}},
      {"ad lines for an expect ads, log lines for none",
       "ads primary fill off\n" + bump + "ads primary fill on\n" + bump + "expect ads \"primary: fill on\"\n",
       {{0, 1}, {0, 2}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s(options());
    s.output = [](const std::string&) {};
    ScriptPlayer p(s);
    ASSERT_TRUE(p.setScript(c.script));
    std::vector<std::pair<size_t, size_t>> kept;
    auto count = [&] {
      // Positions go on counting when lines are dropped: end() is the number of lines seen so far
      // and begin() the first still kept, so the difference is how many are held.
      kept.emplace_back(s.logLines().end() - s.logLines().begin(), s.adLines().end() - s.adLines().begin());
    };
    while (p.step()) count();
    // The step that returned false ran the remaining lines but not the loop's body, so the final
    // state is counted here.
    count();
    EXPECT_EQ(p.outcome().status, ScriptStatus::Passed) << p.outcome().message;
    EXPECT_EQ(kept, c.kept);
  }
}

// A link is printed as a line of its own, neither log nor ad trace, and kept only while an
// `expect link` or `expect nolink` is still to come.
TEST_F(SessionTest, LinksArePrintedApartAndKeptOnlyForALinkExpectation) {
  // The wait comes before the link is opened so that the printed time, 2/60 or 0.033, is that of
  // the opening and not of the start.
  const Result r = run("set Probe.label https://example.org/a\nwait frames 2\ncall Probe.openLabel\n");
  EXPECT_TRUE(r.printed("[t=0.033] link: https://example.org/a")) << testing::PrintToString(r.out);
  EXPECT_FALSE(r.printedContaining("info: https")) << "not a log line";

  const std::string open = "set Probe.label https://example.org/a\ncall Probe.openLabel\nwait frames 1\n";
  // The same two openings are played without and with a closing `expect link`, so that line alone
  // explains the difference in what is kept.
  for (const bool expecting : {false, true}) {
    Session s(options());
    s.output = [](const std::string&) {};
    ScriptPlayer p(s);
    ASSERT_TRUE(p.setScript(open + open + (expecting ? "expect link \"https://example.org/a\"\n" : "")));
    std::vector<size_t> kept;
    while (p.step()) kept.push_back(s.linkLines().end() - s.linkLines().begin());
    EXPECT_EQ(p.outcome().status, ScriptStatus::Passed) << p.outcome().message;
    // With the expectation still ahead, the links add up to 1 and then 2 over the two frames;
    // without it, both counts are 0.
    const std::vector<size_t> keptWhileExpected{1, 2}, keptForNobody{0, 0};
    EXPECT_EQ(kept, expecting ? keptWhileExpected : keptForNobody);
    EXPECT_EQ(s.linkLines().end(), 2u) << "counted either way";
    EXPECT_EQ(s.linkLines().begin(), s.linkLines().end()) << "none kept once the script ends";
  }
}

TEST_F(SessionTest, ALogExpectationThatFailsAfterLinesWereLetGoCountsEveryLineSinceItsMatch) {
  std::string script = "call Probe.bump\nexpect log \"bump 1\"\nwait frames 1\n";
  for (int i = 0; i < 7; ++i) script += "call Probe.bump\nwait frames 1\n";
  const Result r = run(script + "expect log \"bump 1\"\n");
  EXPECT_EQ(r.outcome.message,
            "line 18: expected log \"bump 1\", seen 2 earlier lines, then \"bump 4\", \"bump 5\", \"bump 6\", \"bump 7\", "
            "\"bump 8\"");
}

TEST_F(SessionTest, WithoutAScriptNoLineIsKept) {
  Session s(options());
  s.output = [](const std::string&) {};
  // Opens the scene without a player, so nothing has told the session that an expectation might
  // come.
  ASSERT_TRUE(s.open());
  s.engine().log().info("a line nobody will look for");
  s.frame(kFrame);
  // The position still advances for a line that is dropped, so a count of all lines stays right
  // whether they are kept or not.
  EXPECT_EQ(s.logLines().end(), 1u) << "counted";
  EXPECT_EQ(s.logLines().begin(), s.logLines().end()) << "not kept";
}
