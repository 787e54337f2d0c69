// Atlas pages: shelf packing without overlaps, room given back used again, and the
// border that keeps filtering from reading a neighbour.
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

TEST(ShelfPacker, RoomGivenBackIsUsedAgain) {
  ShelfPacker packer(128);
  // Fill the page with 32 x 32 squares, give back every other one, and the same number
  // fit again without the page starting over.
  std::vector<PackedRect> all;
  while (auto r = packer.allocate(32, 32)) all.push_back(*r);
  ASSERT_EQ(all.size(), 16u);
  for (size_t i = 0; i < all.size(); i += 2) packer.release(all[i]);
  int again = 0;
  while (auto r = packer.allocate(30, 31)) {
    ++again;
    for (size_t i = 1; i < all.size(); i += 2)
      EXPECT_TRUE(r->x + r->w <= all[i].x || all[i].x + all[i].w <= r->x || r->y + r->h <= all[i].y ||
                  all[i].y + all[i].h <= r->y);
  }
  EXPECT_EQ(again, 8);
  // A shelf given back whole at the bottom gives its rows back; one above stays as it is.
  ShelfPacker rows(128);
  const auto a = rows.allocate(100, 20), b = rows.allocate(100, 50);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(rows.used(), 70);
  rows.release(*a);
  EXPECT_EQ(rows.used(), 70);
  rows.release(*b);
  EXPECT_EQ(rows.used(), 0);
  EXPECT_TRUE(rows.allocate(128, 128));
}

TEST(ShelfPacker, ManyPlacedAndGivenBackNeverOverlap) {
  ShelfPacker packer(256);
  std::mt19937 rng(11);
  std::vector<PackedRect> live;
  int placed = 0;
  for (int i = 0; i < 3000; ++i) {
    if (!live.empty() && rng() % 2) {
      const size_t k = rng() % live.size();
      packer.release(live[k]);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
      continue;
    }
    const int w = 4 + static_cast<int>(rng() % 40), h = 4 + static_cast<int>(rng() % 40);
    auto r = packer.allocate(w, h);
    if (!r) continue;
    ++placed;
    ASSERT_LE(r->x + r->w, 256);
    ASSERT_LE(r->y + r->h, 256);
    for (const PackedRect& o : live)
      ASSERT_TRUE(r->x + r->w <= o.x || o.x + o.w <= r->x || r->y + r->h <= o.y || o.y + o.h <= r->y)
          << "overlap at " << r->x << "," << r->y << " after " << i;
    live.push_back(*r);
  }
  // Without the room given back the page would have been full after some 60 pictures.
  EXPECT_GT(placed, 600);
  for (const PackedRect& r : live) packer.release(r);
  EXPECT_EQ(packer.used(), 0);
}
