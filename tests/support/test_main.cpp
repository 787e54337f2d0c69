// The main of every test program: GoogleTest, with the game's statics put back to their
// program-start values before and after each test, so that no test sees what another
// left behind. A test that plays a second game in the same process calls
// engine::resetStatics() itself.
#include <gtest/gtest.h>

#include "platform/registry.h"

namespace {

class FreshStatics : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { engine::resetStatics(); }
  void OnTestEnd(const ::testing::TestInfo&) override { engine::resetStatics(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStatics);
  return RUN_ALL_TESTS();
}
