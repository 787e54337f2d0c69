// Scripts the fuzzers found (fuzz/): each once broke the runner.
#include <gtest/gtest.h>

#include "app/runner/script_player.h"
#include "app/runner/session.h"

using namespace salon::app;

namespace {

Options sampleScene() {
  Options o;
  o.store = ":memory:";
  o.scene = "sample";
  o.sceneDirs = {SALON_TEST_DIR "/data/scenes"};
  return o;
}

}  // namespace

// The number of pointer steps was a double cast to long long: `move X Y 1e300` was
// undefined and, on x86, became one step straight to the target. Seconds are now at most
// kLongestSeconds, so the longest move the parser lets through, even at the shortest frame,
// just goes on, a tiny step a frame; longer ones are refused before the first frame.
TEST(FuzzFound, MoveOverMoreFramesThanALongLongHoldsKeepsMoving) {
  struct Case {
    const char* script;
    int frames;  // frames the move runs (up to kWatch)
  };
  constexpr int kWatch = 6;
  const std::vector<Case> cases{
      {"move 1 1 0.05", 3},
      {"move 1 1 3600", kWatch},
      {"move by 2 0 3600", kWatch},
      {"move Box 3600", kWatch},
      {"dt 0.001\nmove 1 1 3600", kWatch},
  };
  for (const char* longer : {"move 1 1 1e300", "move by 2 0 1e300", "move Box 1e30", "dt 0.001\nmove 1 1 1e19"}) {
    Session s(sampleScene());
    s.output = [](const std::string&) {};
    ScriptPlayer p(s);
    EXPECT_FALSE(p.setScript(longer)) << longer;
    EXPECT_NE(p.outcome().message.find("SECONDS must be at most 3600"), std::string::npos) << p.outcome().message;
  }
  for (const Case& k : cases) {
    Session s(sampleScene());
    s.output = [](const std::string&) {};
    ScriptPlayer p(s);
    ASSERT_TRUE(p.setScript(k.script)) << k.script;
    const glm::vec2 start = s.engine().screenSize() * 0.5f;
    int frames = 0;
    while (frames < kWatch && p.step()) ++frames;
    EXPECT_EQ(frames, k.frames) << k.script << ": " << p.outcome().message;
    if (k.frames == kWatch) {
      EXPECT_EQ(p.outcome().status, ScriptStatus::Running) << k.script;
      EXPECT_LT(glm::length(p.pointerScreen() - start), 1.0f) << k.script;
    }
  }
}
