// The sprite cache over zooms and changing sizes: a size that has a stand-in is made
// once it has been asked for a few frames in a row, sizes a zoom passes by are not made
// and what it moved past is not kept, pictures not drawn go sooner past the budget,
// atlas pages that empty are given back, and of a picture far bigger than the view only
// the part in view is made. Frames and requests are counted, never time.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <set>

#include "app/desktop/geometry.h"
#include "app/desktop/painter.h"
#include "app/desktop/sprite_cache.h"
#include "desktop_support.h"

using namespace desktop_test;
using salon::desktop::Region;
using salon::desktop::SpriteCache;

namespace {

constexpr uint64_t kSettle = SpriteCache::kSettleFrames;

bool same(const Region& a, const Region& b) { return a.texture == b.texture && a.uv == b.uv; }

// A cache of its own on the offscreen renderer, drawn frame by frame by the test.
struct Cache {
  Offscreen w;
  std::unique_ptr<SpriteCache> cache;
  Cache() {
    if (w.ok) cache = std::make_unique<SpriteCache>(w.frontend.window().renderer(), w.engine.assets());
  }
  ~Cache() { cache.reset(); }  // before the renderer goes
  // One frame asking for each (picture, size); the regions handed out.
  std::vector<Region> frame(const std::vector<std::pair<std::string, glm::vec2>>& asks) {
    cache->beginFrame();
    std::vector<Region> out;
    for (auto& [name, size] : asks) out.push_back(cache->get(name, size));
    cache->endFrame();
    return out;
  }
  uint64_t requested() const { return cache->stats().requested; }
};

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

TEST(CacheZoom, ASizeWithAStandInIsMadeOnceAskedForAFewFramesInARow) {
  Cache c;
  ASSERT_TRUE(c.w.ok);
  const Region first = c.frame({{"showcase/circle", {40, 40}}})[0];  // small, no stand-in: made at once
  ASSERT_TRUE(first);
  EXPECT_EQ(c.cache->stats().rasterized, 1u);
  const uint64_t before = c.requested();
  // Another size: the first stands in, and nothing is asked of the workers yet.
  for (uint64_t f = 1; f < kSettle; ++f) {
    const Region r = c.frame({{"showcase/circle", {90, 90}}})[0];
    EXPECT_TRUE(same(r, first)) << "frame " << f;
    EXPECT_EQ(c.requested(), before) << "frame " << f;
    EXPECT_FALSE(c.cache->settled());
  }
  c.frame({{"showcase/circle", {90, 90}}});  // held long enough
  EXPECT_EQ(c.requested(), before + 1);
  c.cache->finish();
  const Region made = c.frame({{"showcase/circle", {90, 90}}})[0];
  EXPECT_FALSE(same(made, first));
  EXPECT_TRUE(c.cache->settled());
  EXPECT_EQ(c.requested(), before + 1);

  // Two sizes taking turns are never held a frame in a row: neither is made.
  const uint64_t turns = c.requested();
  for (int f = 0; f < 20; ++f) c.frame({{"showcase/circle", {f % 2 ? 150.f : 200.f, f % 2 ? 150.f : 200.f}}});
  EXPECT_EQ(c.requested(), turns);
  // A frame that skips the size starts its count again.
  c.frame({{"showcase/circle", {40, 40}}});
  for (uint64_t f = 1; f < kSettle; ++f) c.frame({{"showcase/circle", {150, 150}}});
  c.frame({{"showcase/circle", {40, 40}}});
  for (uint64_t f = 1; f < kSettle; ++f) c.frame({{"showcase/circle", {150, 150}}});
  EXPECT_EQ(c.requested(), turns);
  c.frame({{"showcase/circle", {150, 150}}});
  EXPECT_EQ(c.requested(), turns + 1);
}

TEST(CacheZoom, WhatAZoomMovedPastIsNotKept) {
  Cache c;
  ASSERT_TRUE(c.w.ok);
  c.frame({{"showcase/tile", {40, 40}}});
  for (uint64_t f = 1; f < kSettle; ++f) c.frame({{"showcase/tile", {100, 100}}});
  // The workers take on a big picture, as many pixels as may be in flight at once, just
  // before the size held long enough is asked for: it waits behind that until the next
  // frame takes the big one in.
  c.cache->beginFrame();
  c.cache->prefetch("showcase/star", {2048, 2048});
  ASSERT_GE(2048u * 2048 * 4, SpriteCache::kMaxBytesInFlight);
  c.cache->get("showcase/tile", {100, 100});
  c.cache->endFrame();
  ASSERT_EQ(c.cache->stats().pending, 2u);
  // The next frame draws another size: when the picture asked for comes, nothing wants it.
  c.frame({{"showcase/tile", {130, 130}}});
  c.cache->finish();
  EXPECT_EQ(c.cache->stats().pending, 0u);
  // The first size, and the prefetched picture (kept though nothing has drawn it yet).
  EXPECT_EQ(c.cache->stats().pictures, 2u);
  EXPECT_EQ(c.cache->stats().rasterized, 2u);
}

TEST(CacheZoom, SmallPicturesAreMadeAtTheSizeAZoomEndsAtNotOnTheWay) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  const auto row = items(w, 20);
  w.draw();
  const uint64_t before = w.frontend.sprites().stats().requested;
  // 1x to 4x in a second, eased out as the game's zooms are: two octaves of sizes.
  std::set<int> passed;
  std::map<int, int> frames;  // by size step, how many frames the zoom spends on it
  for (int f = 1; f <= 60; ++f) {
    const float t = f / 60.f, s = 1 + 3 * (1 - (1 - t) * (1 - t));
    scaleAll(row, s);
    const int size = salon::desktop::sizeBucket(40 * s);  // an item is 40 pixels across at 1x
    passed.insert(size);
    ++frames[size];
    w.frontend.draw();
  }
  size_t held = 0;
  for (auto [size, n] : frames) held += n >= static_cast<int>(kSettle);
  const uint64_t during = w.frontend.sprites().stats().requested - before;
  const Shot zoomed = w.draw();  // held still: the final size is made
  EXPECT_TRUE(w.frontend.sprites().settled());
  // Four pictures (the items share them) each pass every size; only those the zoom
  // lingers on, towards its end, are asked for.
  ASSERT_GE(passed.size(), 8u);
  ASSERT_LT(held, passed.size() * 2 / 3);
  EXPECT_LE(during, 4 * held) << passed.size() << " sizes passed, " << held << " held";
  EXPECT_GE(during, 4u);  // the last size at least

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

TEST(CacheZoom, PastTheBudgetPicturesNotDrawnGoSooner) {
  Cache c;
  ASSERT_TRUE(c.w.ok);
  // Full-view pictures at sizes of their own, together past the budget.
  std::vector<std::pair<std::string, glm::vec2>> big;
  size_t bytes = 0;
  for (int i = 0; bytes <= SpriteCache::kBudgetBytes; ++i) {
    const glm::vec2 size{600 * std::pow(1.19f, static_cast<float>(i)), 800};  // a size step apart
    big.push_back({"showcase/tile", size});
    bytes += static_cast<size_t>(salon::desktop::sizeBucket(size.x)) * salon::desktop::sizeBucket(size.y) * 4;
  }
  for (int round = 0; round < 3; ++round) {  // settled as a screenshot is
    c.frame(big);
    c.cache->finish();
  }
  c.frame(big);
  ASSERT_TRUE(c.cache->settled());
  ASSERT_GE(c.cache->stats().pictures, big.size());  // and the preview that stood in
  ASSERT_GT(c.cache->stats().bytes, SpriteCache::kBudgetBytes);
  // Not drawn for a few frames: gone, but for the one still drawn.
  for (int f = 0; f < 5; ++f) c.frame({big[0]});
  EXPECT_EQ(c.cache->stats().pictures, 1u);
  EXPECT_LE(c.cache->stats().bytes, SpriteCache::kBudgetBytes);
  // Which stays, and is not made again, for as long as it is drawn.
  const uint64_t made = c.cache->stats().rasterized;
  for (int f = 0; f < 120; ++f) c.frame({big[0]});
  EXPECT_EQ(c.cache->stats().pictures, 1u);
  EXPECT_EQ(c.cache->stats().rasterized, made);

  // Under the budget a picture not drawn stays for longer than that.
  Cache under;
  ASSERT_TRUE(under.w.ok);
  const std::vector<std::pair<std::string, glm::vec2>> both{{"showcase/star", {60, 60}}, {"showcase/circle", {60, 60}}};
  under.frame(both);
  under.cache->finish();  // on a busy machine the workers may not have made them in one frame
  under.frame(both);
  ASSERT_TRUE(under.cache->settled());
  for (int f = 0; f < 120; ++f) under.frame({{"showcase/circle", {60, 60}}});
  EXPECT_EQ(under.cache->stats().pictures, 2u);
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

namespace {

// A picture drawn over a w x h rectangle of view pixels at (x, y) (top-left), as a quad.
std::array<glm::vec2, 4> rect(float x, float y, float w, float h) {
  return {glm::vec2{x, y + h}, glm::vec2{x + w, y + h}, glm::vec2{x + w, y}, glm::vec2{x, y}};
}

// Asks for the picture over `quad` until it has settled; the region and the part it holds.
Region settledInView(Cache& c, const std::string& name, const std::array<glm::vec2, 4>& quad, glm::vec4& part,
                     glm::vec2 view = {1200, 800}) {
  Region r;
  for (int round = 0; round < 4; ++round) {
    c.cache->beginFrame();
    r = c.cache->getInView(name, quad, view, part);
    c.cache->endFrame();
    if (c.cache->settled()) break;
    c.cache->finish();
  }
  return r;
}

// The view with `region` drawn over `quad` (on black).
Shot drawn(Cache& c, const Region& region, const std::array<glm::vec2, 4>& quad) {
  SDL_Renderer* r = c.w.frontend.window().renderer();
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  salon::desktop::Painter painter(r);
  painter.setMaxPiece(128);  // the software renderer's limit
  painter.quad(region, quad, {});
  painter.flush();
  return readBack(r);
}

}  // namespace

TEST(CacheZoom, OfAPictureFarBiggerThanTheViewOnlyThePartInViewIsMade) {
  Cache c;
  ASSERT_TRUE(c.w.ok);
  // Three views wide and high, its middle third in view.
  const auto quad = rect(-1200, -800, 3600, 2400);
  glm::vec4 part;
  // The first frame, with nothing to stand in, shows a small preview of the whole.
  c.cache->beginFrame();
  const Region preview = c.cache->getInView("showcase/stripes", quad, {1200, 800}, part);
  c.cache->endFrame();
  ASSERT_TRUE(preview);
  EXPECT_EQ(part, glm::vec4(0, 0, 1, 1));
  const Region region = settledInView(c, "showcase/stripes", quad, part);
  ASSERT_TRUE(region);
  ASSERT_TRUE(c.cache->settled());
  EXPECT_LE(part.x, 1 / 3.f);
  EXPECT_LE(part.y, 1 / 3.f);
  EXPECT_GE(part.z, 2 / 3.f);
  EXPECT_GE(part.w, 2 / 3.f);
  EXPECT_LT((part.z - part.x) * (part.w - part.y), 0.25f);
  // At the size it is drawn (no texture could hold it whole), but a small part of it,
  // and the whole at a quarter of the size to stand in when the view moves on.
  const double whole = 3600.0 * 2400 * 4;
  const auto s = c.cache->stats();
  const double pages = static_cast<double>(s.pages) * salon::desktop::AtlasPage::kSize * salon::desktop::AtlasPage::kSize * 4;
  EXPECT_LT(static_cast<double>(s.bytes) - pages, whole / 3.5);
  EXPECT_GT(static_cast<double>(s.bytes) - pages, 1200.0 * 800 * 4);

  // Drawn over its part of the quad it shows what the whole picture does there.
  const Shot partly = drawn(c, region, SpriteCache::partOf(quad, part));
  Cache all;
  ASSERT_TRUE(all.w.ok);
  for (int round = 0; round < 3; ++round) {
    all.frame({{"showcase/stripes", {3600, 2400}}});
    all.cache->finish();
  }
  const Region whole2048 = all.frame({{"showcase/stripes", {3600, 2400}}})[0];  // as big as a texture may be
  ASSERT_TRUE(whole2048);
  ASSERT_TRUE(all.cache->settled());
  const Shot wholly = drawn(all, whole2048, quad);
  int differing = 0, samples = 0;
  for (int y = 0; y < partly.h; y += 3)
    for (int x = 0; x < partly.w; x += 3, ++samples) differing += partly.at(x, y).distance(wholly.at(x, y)) > 60;
  EXPECT_LT(differing, samples / 50) << differing << " of " << samples << " differ";

  EXPECT_GT(partly.distinctColours(), 2u);  // stripes, not one colour

  // A small move keeps the same part: nothing new is made.
  const uint64_t asked = c.requested();
  glm::vec4 moved;
  c.frame({});
  c.cache->beginFrame();
  EXPECT_TRUE(same(c.cache->getInView("showcase/stripes", rect(-1180, -790, 3600, 2400), {1200, 800}, moved), region));
  c.cache->endFrame();
  EXPECT_EQ(moved, part);
  EXPECT_EQ(c.requested(), asked);

  // Moved to where the part does not reach: the quarter-size whole shows at once, until
  // the part there is made.
  const auto away = rect(-2300, -1500, 3600, 2400);  // its bottom right third in view
  c.cache->beginFrame();
  const Region standIn = c.cache->getInView("showcase/stripes", away, {1200, 800}, moved);
  c.cache->endFrame();
  ASSERT_TRUE(standIn);
  EXPECT_EQ(moved, glm::vec4(0, 0, 1, 1));
  EXPECT_FALSE(same(standIn, preview)) << "the preview, not the quarter-size whole";
  EXPECT_FALSE(c.cache->missing());
  glm::vec4 there;
  const Region later = settledInView(c, "showcase/stripes", away, there);
  EXPECT_GE(there.x, 0.5f);
  EXPECT_FALSE(same(later, standIn));
}

TEST(CacheZoom, PicturesNotFarBiggerThanTheViewOrMostlyInItAreMadeWhole) {
  Cache c;
  ASSERT_TRUE(c.w.ok);
  const struct {
    const char* what;
    std::array<glm::vec2, 4> quad;
    glm::vec2 view;
  } cases[] = {
      {"smaller than the view", rect(100, 100, 600, 400), {1200, 800}},
      {"a little bigger than the view", rect(-50, -50, 1300, 900), {1200, 800}},
      {"big, but mostly in a big view", rect(-100, -50, 2600, 1700), {2400, 1600}},
  };
  for (const auto& k : cases) {
    glm::vec4 part{-1};
    EXPECT_TRUE(settledInView(c, "showcase/tile", k.quad, part, k.view)) << k.what;
    EXPECT_EQ(part, glm::vec4(0, 0, 1, 1)) << k.what;
  }
}

TEST(CacheZoom, ThePartOfAQuadIsWhereThatPartOfItsPictureIs) {
  const auto q = rect(10, 20, 400, 200);
  EXPECT_EQ(SpriteCache::partOf(q, {0, 0, 1, 1}), q);
  // The right half, bottom quarter: corners bottom-left, bottom-right, top-right, top-left.
  const auto p = SpriteCache::partOf(q, {0.5f, 0.75f, 1, 1});
  const std::array<glm::vec2, 4> expected{glm::vec2{210, 220}, glm::vec2{410, 220}, glm::vec2{410, 170},
                                          glm::vec2{210, 170}};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(glm::distance(p[i], expected[i]), 0, 1e-3) << i;
  // Turned a quarter: the picture's top edge runs down the view.
  const std::array<glm::vec2, 4> turned{glm::vec2{0, 0}, glm::vec2{0, 100}, glm::vec2{50, 100}, glm::vec2{50, 0}};
  const auto t = SpriteCache::partOf(turned, {0, 0, 0.5f, 1});
  EXPECT_NEAR(glm::distance(t[3], glm::vec2{50, 0}), 0, 1e-3);
  EXPECT_NEAR(glm::distance(t[2], glm::vec2{50, 50}), 0, 1e-3);
}

TEST(CacheZoom, PicturesAreMadeAheadOnlyWhileNothingElseIsAndUnderTheBudget) {
  Cache c;
  ASSERT_TRUE(c.w.ok);
  const glm::vec2 size{300, 300};  // made on the workers
  c.cache->prefetch("showcase/tile", {500, 500});
  const uint64_t busy = c.requested();
  EXPECT_FALSE(c.cache->makeAhead("showcase/star", size));  // something is being made
  EXPECT_EQ(c.requested(), busy);
  c.cache->finish();
  EXPECT_TRUE(c.cache->makeAhead("showcase/star", size));
  EXPECT_EQ(c.requested(), busy + 1);
  c.cache->finish();
  // Kept while it waits to be shown, past the frames a picture not drawn is kept for.
  const uint64_t made = c.cache->stats().rasterized;
  for (int f = 0; f < 700; ++f) {
    c.frame({});
    EXPECT_TRUE(c.cache->makeAhead("showcase/star", size));
  }
  EXPECT_EQ(c.cache->stats().rasterized, made);
  EXPECT_EQ(c.requested(), busy + 1);
  const Region shown = c.frame({{"showcase/star", size}})[0];
  EXPECT_TRUE(shown);
  EXPECT_EQ(c.cache->stats().rasterized, made);  // the one made ahead

  // Past the budget nothing is made ahead.
  std::vector<std::pair<std::string, glm::vec2>> big;
  for (const char* name : {"showcase/tile", "showcase/star", "showcase/circle", "showcase/bottle", "showcase/stripes"})
    big.push_back({name, {1024, 1024}});
  c.cache->beginFrame();
  for (auto& [name, pixels] : big) c.cache->get(name, pixels);
  c.cache->finish();
  ASSERT_GT(c.cache->stats().bytes, SpriteCache::kBudgetBytes);
  const uint64_t over = c.requested();
  EXPECT_FALSE(c.cache->makeAhead("showcase/circle", size));
  EXPECT_EQ(c.requested(), over);
  c.cache->endFrame();
}

TEST(CacheZoom, TakingInPastItsBudgetLeavesTheRestForTheNextFrames) {
  Cache c;
  ASSERT_TRUE(c.w.ok);
  c.cache->setTakeInBudget(0);  // one picture a frame
  const char* names[] = {"showcase/tile", "showcase/star", "showcase/circle", "showcase/bottle", "showcase/stripes"};
  for (const char* name : names) c.cache->prefetch(name, {300, 300});
  uint64_t made = c.cache->stats().rasterized;
  int frames = 0, takingIn = 0;
  for (; frames < 5000 && !c.cache->settled(); ++frames) {
    c.frame({});
    const uint64_t now = c.cache->stats().rasterized;
    EXPECT_LE(now - made, 1u) << "frame " << frames;
    takingIn += now > made;
    made = now;
    SDL_Delay(1);
  }
  EXPECT_TRUE(c.cache->settled());
  EXPECT_EQ(takingIn, static_cast<int>(std::size(names)));
  // Every one is there, drawn without anything made again.
  for (const char* name : names) EXPECT_TRUE(c.frame({{name, {300, 300}}})[0]) << name;
  EXPECT_EQ(c.cache->stats().rasterized, made);

  // Waiting for pictures takes in all of them at once, whatever the budget.
  for (const char* name : names) c.cache->prefetch(name, {400, 400});
  c.cache->finish();
  EXPECT_TRUE(c.cache->settled());
  EXPECT_EQ(c.cache->stats().rasterized, made + std::size(names));
}
