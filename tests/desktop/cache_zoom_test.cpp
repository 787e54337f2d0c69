// The sprite cache over a zoom of many small pictures (the decorated hand coming close):
// the sizes it passes by are not made, the one it ends at is, and atlas pages that empty
// are given back.
#include <gtest/gtest.h>

#include <cmath>

#include "desktop_support.h"

using namespace desktop_test;

namespace {

// Items the size of stickers on a hand, in a row.
std::vector<engine::Object*> items(Offscreen& w, int n) {
  const char* pictures[] = {"showcase/star", "showcase/circle", "showcase/bottle", "showcase/tile"};
  std::vector<engine::Object*> out;
  for (int i = 0; i < n; ++i)
    out.push_back(&w.sprite("item" + std::to_string(i), pictures[i % 4], {-6.5f + 0.65f * i, 0}, {0.5f, 0.5f}));
  return out;
}

void scaleAll(const std::vector<engine::Object*>& objects, float s) {
  for (engine::Object* o : objects) o->transform().setLocalScale(glm::vec3(s));
}

}  // namespace

TEST(CacheZoom, SmallPicturesAreMadeAtTheSizeAZoomEndsAtNotOnTheWay) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  const auto row = items(w, 20);
  w.draw();
  const uint64_t before = w.frontend.sprites().stats().rasterized;
  // 1x to 4x in a second, eased out as the game's zooms are: two octaves, eight sizes.
  for (int f = 1; f <= 60; ++f) {
    const float t = f / 60.f;
    scaleAll(row, 1 + 3 * (1 - (1 - t) * (1 - t)));
    w.frontend.draw();
  }
  const uint64_t during = w.frontend.sprites().stats().rasterized - before;
  const Shot zoomed = w.draw();  // held still: the final size is made
  EXPECT_TRUE(w.frontend.sprites().settled());
  // Four pictures (the items share them), each made at the sizes it held for a few
  // frames near the end of the zoom, not at all eight it passed through.
  EXPECT_LE(during, 4u * 3);
  EXPECT_GE(w.frontend.sprites().stats().rasterized - before, 4u);

  // The pictures shown are those of the final size: the same as a cache that never zoomed.
  Offscreen fresh;
  ASSERT_TRUE(fresh.ok);
  const auto again = items(fresh, 20);
  scaleAll(again, 4);
  const Shot direct = fresh.draw();
  int differing = 0;
  for (int y = 0; y < zoomed.h; y += 4)
    for (int x = 0; x < zoomed.w; x += 4) differing += zoomed.at(x, y).distance(direct.at(x, y)) > 8;
  EXPECT_EQ(differing, 0);
}

TEST(CacheZoom, AScreenshotShowsTheRealPictureEvenInTheMiddleOfAZoom) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  engine::Object& o = w.sprite("item", "showcase/circle", {0, 0}, {1, 1}, {0, 0, 1, 1});
  w.draw();
  o.transform().setLocalScale(glm::vec3(3));
  w.frontend.draw();  // a new size: the small picture stands in, scaled up
  EXPECT_FALSE(w.frontend.sprites().settled());
  w.frontend.drawSettled();
  EXPECT_TRUE(w.frontend.sprites().settled());
  const uint64_t made = w.frontend.sprites().stats().rasterized;
  w.frontend.draw();
  EXPECT_EQ(w.frontend.sprites().stats().rasterized, made);  // nothing left to make
}

TEST(CacheZoom, AtlasPagesThatEmptyAreGivenBack) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  // Enough small pictures of different sizes (each side its own size step) to fill
  // several pages.
  const char* pictures[] = {"showcase/star", "showcase/circle", "showcase/bottle", "showcase/tile"};
  std::vector<engine::Object*> all;
  for (int i = 0; i < 200; ++i) {
    const glm::vec2 size{0.6f * std::pow(1.19f, static_cast<float>(i % 9)),
                         0.6f * std::pow(1.19f, static_cast<float>((i / 9) % 9))};
    all.push_back(&w.sprite("s" + std::to_string(i), pictures[(i / 81) % 4], {-5 + 0.05f * i, 0}, size));
  }
  w.draw();
  ASSERT_GT(w.frontend.sprites().stats().pages, 1u);
  for (engine::Object* o : all) o->setActive(false);
  for (int i = 0; i < 700; ++i) w.frontend.draw();
  EXPECT_EQ(w.frontend.sprites().stats().pictures, 0u);
  EXPECT_EQ(w.frontend.sprites().stats().pages, 1u);
}
