// The sign that the photo was kept: it springs up for each photo the front end keeps
// while the decoration scene is on, stays a moment and goes; a photo not kept, or one
// kept before the scene, shows nothing.
#include <gtest/gtest.h>

#include "decoration/PhotoKeptSign.h"
#include "flow/GameManager.h"
#include "platform/engine.h"
#include "support/frame.h"

using testing_support::kFrame;

namespace {

class PhotoKeptSignTest : public ::testing::Test {
 protected:
  PhotoKeptSignTest() {
    salon::GameManager::Instance().handSelection = 1;
    e.photos().kept("/earlier/photo.png");  // from a visit before this scene
    EXPECT_TRUE(e.loadSceneNow("decorationScene"));
    run(0.5);
  }
  void run(double seconds) {
    for (int i = static_cast<int>(seconds / kFrame + 0.5); i > 0; --i) e.step(kFrame);
  }
  float scale() { return e.find("photoKeptSign")->transform().localScale().x; }

  engine::Engine e;
};

TEST_F(PhotoKeptSignTest, ShowsForEachPhotoKeptAndGoes) {
  EXPECT_EQ(scale(), 0) << "an earlier photo shows nothing";
  for (int photo = 1; photo <= 2; ++photo) {
    SCOPED_TRACE(photo);
    e.photos().request();
    e.photos().kept("/pictures/photo.png");
    run(0.5);
    EXPECT_FLOAT_EQ(scale(), 1);
    run(salon::PhotoKeptSign::kShownSeconds);
    EXPECT_EQ(scale(), 0);
  }
}

TEST_F(PhotoKeptSignTest, APhotoNotKeptShowsNothing) {
  e.photos().request();
  e.photos().notKept();
  for (int i = 0; i < 30; ++i) {
    e.step(kFrame);
    ASSERT_EQ(scale(), 0);
  }
}

}  // namespace
