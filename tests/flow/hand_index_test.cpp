// The chosen hand as a list index: the one check every scene that reads handSelection uses.
#include <cstdint>

#include "flow_fixture.h"

using namespace flow_test;
using salon::GameManager;

namespace {

class HandIndexTest : public FlowTest {};

TEST_F(HandIndexTest, FreshGameStateHoldsCreationValues) {
  GameManager& g = GameManager::Instance();
  // Both calls must give the same object, not equal copies.
  EXPECT_EQ(&g, &GameManager::Instance());
  EXPECT_EQ(g.handSelection, 0);
  EXPECT_EQ(g.selectedTool, 0);
  EXPECT_EQ(g.polishSpotCounter, 0);
  EXPECT_FALSE(g.paintingFlag);
  EXPECT_FALSE(g.dryerFlag);
  EXPECT_FALSE(g.zoomedObject);
  EXPECT_EQ(g.is_old_position, glm::vec3(0));
}

TEST_F(HandIndexTest, InvalidChoicesFallBackToHandOneWithAnErrorLine) {
  struct Case {
    int selection;
    size_t hands;
    int index;
    bool error;
  };
  // Selections count from one and indexes from zero, so 4 of 4 gives 3. Anything outside 1 to
  // hands gives 0 with an error, as 5 of 4 does; an empty list has no index to fall back to and
  // gives -1.
  const std::vector<Case> cases{
      {1, 4, 0, false}, {3, 4, 2, false}, {4, 4, 3, false},
      {0, 4, 0, true},  {5, 4, 0, true},  {-1, 4, 0, true}, {INT32_MIN, 4, 0, true}, {INT32_MAX, 4, 0, true},
      {1, 1, 0, false}, {2, 1, 0, true},
      {1, 0, -1, true}, {0, 0, -1, true},
  };
  engine::Engine e;
  testing_support::LogCapture logs(e.log());
  for (const Case& c : cases) {
    SCOPED_TRACE("handSelection " + std::to_string(c.selection) + " of " + std::to_string(c.hands));
    // Cleared so that the count below is this case's alone.
    logs.lines.clear();
    GameManager::Instance().handSelection = c.selection;
    EXPECT_EQ(GameManager::Instance().handIndex(e.log(), c.hands, "washingHandScript"), c.index);
    // An assertion, because lines[0] is read next and must exist.
    ASSERT_EQ(logs.lines.size(), c.error ? 1u : 0u);
    if (c.error) {
      EXPECT_EQ(logs.lines[0].level, engine::LogLevel::Error);
      // rfind from position 0 tests for a prefix: the line must begin with the caller's name.
      EXPECT_EQ(logs.lines[0].text.rfind("washingHandScript: ", 0), 0u) << logs.lines[0].text;
    }
  }
}

}  // namespace
