// What shows over the world, as every front end gets it (overlay.h): the test ads' list
// of items, and the quad of a text whose picture is taller than its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ads/ads_fixture.h"
#include "app/desktop/overlay.h"

namespace {

using salon::desktop::AdList;
using salon::desktop::OverlayItem;
using Kind = OverlayItem::Kind;

const OverlayItem* findText(const AdList& list, const std::string& text) {
  for (const OverlayItem& i : list.items())
    if (i.kind == Kind::text && i.name == text) return &i;
  return nullptr;
}
const OverlayItem* findPicture(const AdList& list, const std::string& name) {
  for (const OverlayItem& i : list.items())
    if (i.kind == Kind::picture && i.name == name) return &i;
  return nullptr;
}

class OverlayAds : public ads_test::AdsTest {};

TEST_F(OverlayAds, AVideoCountsDownWithASkipButtonThenOffersItsCloseButton) {
  const glm::vec2 view{1200, 800};
  AdList list;
  list.collect(e, view);
  EXPECT_TRUE(list.items().empty());
  EXPECT_FALSE(list.fullScreen());

  viewer().setMode(engine::ViewerMode::Player);  // the player's viewer: the video plays to its end
  ads().video().initialize("g", false, engine::AdRequest{true});
  run(0.5);
  ads().video().show("rewardedVideo", [](engine::ShowResult) {});
  run(1);
  list.collect(e, view);
  ASSERT_TRUE(list.fullScreen());
  const engine::FullScreenAd* ad = viewer().fullScreen();
  ASSERT_NE(ad, nullptr);
  ASSERT_GT(ad->length, 1.5);
  // The card, with a box in its place should its picture be missing, says who sent it.
  const OverlayItem* card = findPicture(list, "ads/rewarded_test");
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->boxIfMissing.has_value());
  const bool named = std::any_of(list.items().begin(), list.items().end(), [&](const OverlayItem& i) {
    return i.kind == Kind::text && i.name.rfind(ad->sender.network + " network, video", 0) == 0;
  });
  EXPECT_TRUE(named) << ad->sender.network;
  EXPECT_NE(findText(list, "Skip"), nullptr);
  EXPECT_EQ(findPicture(list, "common/btn_close"), nullptr);
  const std::string secondsLeft = std::to_string(static_cast<int>(std::ceil(viewer().videoRemaining())));
  const OverlayItem* countdown = findText(list, secondsLeft);
  ASSERT_NE(countdown, nullptr) << secondsLeft;
  // It sits on a disc of the clock's own box.
  EXPECT_TRUE(std::any_of(list.items().begin(), list.items().end(), [&](const OverlayItem& i) {
    return i.kind == Kind::shape && i.shape == salon::desktop::Shape::disc && i.quad == countdown->quad;
  }));

  run(viewer().videoRemaining() + 0.1);
  list.collect(e, view);
  ASSERT_TRUE(list.fullScreen());
  EXPECT_EQ(findText(list, "Skip"), nullptr);
  EXPECT_NE(findPicture(list, "common/btn_close"), nullptr);
  EXPECT_NE(findText(list, "0"), nullptr);
}

TEST(OverlayText, ATallerPictureSpillsOverBothEdgesOfItsBoxEvenly) {
  // A box turned a quarter: its own vertical runs along the view's x.
  const std::array<glm::vec2, 4> box{glm::vec2{10, 0}, {10, 40}, {0, 40}, {0, 0}};
  EXPECT_EQ(salon::desktop::textQuad(box, 10, 10), box);
  EXPECT_EQ(salon::desktop::textQuad(box, 10, 0), box) << "no box height: nothing to scale by";
  const std::array<glm::vec2, 4> tall = salon::desktop::textQuad(box, 30, 10);
  const std::array<glm::vec2, 4> want{glm::vec2{20, 0}, {20, 40}, {-10, 40}, {-10, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(tall[i].x, want[i].x, 1e-4) << i;
    EXPECT_NEAR(tall[i].y, want[i].y, 1e-4) << i;
  }
}

}  // namespace
