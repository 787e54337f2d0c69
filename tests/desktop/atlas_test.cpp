// Atlas pages: shelf packing without overlaps, and the border that keeps filtering
// from reading a neighbour.
#include <gtest/gtest.h>

#include <random>

#include "app/desktop/atlas.h"

using namespace salon::desktop;

TEST(ShelfPacker, PlacesWithoutOverlapUntilFullThenStartsOver) {
  ShelfPacker packer(256);
  std::mt19937 rng(7);
  std::vector<PackedRect> placed;
  for (int i = 0; i < 400; ++i) {
    const int w = 4 + static_cast<int>(rng() % 60), h = 4 + static_cast<int>(rng() % 60);
    if (auto r = packer.allocate(w, h)) {
      EXPECT_EQ(r->w, w);
      EXPECT_EQ(r->h, h);
      EXPECT_GE(r->x, 0);
      EXPECT_GE(r->y, 0);
      EXPECT_LE(r->x + w, 256);
      EXPECT_LE(r->y + h, 256);
      for (const PackedRect& o : placed)
        EXPECT_TRUE(r->x + r->w <= o.x || o.x + o.w <= r->x || r->y + r->h <= o.y || o.y + o.h <= r->y)
            << "overlap at " << r->x << "," << r->y;
      placed.push_back(*r);
    }
  }
  int area = 0;
  for (const PackedRect& r : placed) area += r.w * r.h;
  EXPECT_GT(area, 256 * 256 / 2) << "the page is mostly empty when it reports full";
  EXPECT_FALSE(packer.allocate(257, 4));
  EXPECT_FALSE(packer.allocate(0, 4));
  EXPECT_FALSE(packer.allocate(200, 200));
  packer.reset();
  EXPECT_TRUE(packer.allocate(200, 200));
}

TEST(AtlasBorder, RepeatsTheEdgeColourAtZeroAlpha) {
  Pixels p;
  p.w = 2;
  p.h = 1;
  p.argb = {0xffff0000u, 0x800000ffu};
  const Pixels b = withBorder(p);
  ASSERT_EQ(b.w, 4);
  ASSERT_EQ(b.h, 3);
  EXPECT_EQ(b.at(1, 1), 0xffff0000u);  // the picture itself
  EXPECT_EQ(b.at(2, 1), 0x800000ffu);
  EXPECT_EQ(b.at(0, 1), 0x00ff0000u);  // left of red: red, transparent
  EXPECT_EQ(b.at(3, 0), 0x000000ffu);  // the corner by blue
  EXPECT_EQ(b.at(1, 2), 0x00ff0000u);
  EXPECT_TRUE(withBorder(Pixels{}).empty());
}
