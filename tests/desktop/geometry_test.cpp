// The front end's drawing geometry: letterboxing, pointer mapping, projection of
// transformed quads, rasterization buckets and fill shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/desktop/geometry.h"

using namespace salon::desktop;

namespace {

glm::mat4 placement(glm::vec3 pos, glm::vec3 eulerDegrees, glm::vec3 scale) {
  const glm::quat q = glm::quat(glm::radians(eulerDegrees));
  return glm::translate(glm::mat4(1), pos) * glm::mat4_cast(q) * glm::scale(glm::mat4(1), scale);
}

bool inside(const std::vector<glm::vec2>& poly, glm::vec2 p) {
  // Fans from poly[0] cover star-shaped polygons: test each triangle.
  auto side = [](glm::vec2 a, glm::vec2 b, glm::vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
  for (size_t i = 1; i + 1 < poly.size(); ++i) {
    const float d1 = side(poly[0], poly[i], p), d2 = side(poly[i], poly[i + 1], p), d3 = side(poly[i + 1], poly[0], p);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    if (!(neg && pos)) return true;
  }
  return false;
}

}  // namespace

TEST(Letterbox, KeepsTheCameraAspectCentredInAnyWindow) {
  struct Case {
    int w, h;
    float aspect;
    ViewRect want;
  } cases[] = {
      {1200, 800, 1.5f, {0, 0, 1200, 800}},     // exact
      {1600, 800, 1.5f, {200, 0, 1200, 800}},   // wide: bars left and right
      {1200, 1000, 1.5f, {0, 100, 1200, 800}},  // tall: bars above and below
      {301, 200, 1.5f, {0, 0, 300, 200}},       // odd pixel goes to the bars
      {800, 800, 1.0f, {0, 0, 800, 800}},
      {1, 1000, 1.5f, {0, 499, 1, 1}},  // never collapses to nothing
  };
  for (const Case& c : cases) {
    const ViewRect r = letterbox(c.w, c.h, c.aspect);
    EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h;
  }
}

TEST(Letterbox, DegenerateWindowsGiveAnEmptyView) {
  for (auto [w, h, a] : {std::tuple{0, 800, 1.5f}, {1200, 0, 1.5f}, {-5, 800, 1.5f}, {1200, 800, 0.f},
                         {1200, 800, std::nanf("")}}) {
    const ViewRect r = letterbox(w, h, a);
    EXPECT_EQ(r.w, 0);
    EXPECT_EQ(r.h, 0);
  }
}

TEST(PointerMapping, WindowPixelsBecomeViewPixelsClampedToTheView) {
  const ViewRect view = letterbox(1600, 800, 1.5f);  // x 200..1400
  EXPECT_EQ(windowToView({200, 0}, view), glm::vec2(0, 0));
  EXPECT_EQ(windowToView({800, 400}, view), glm::vec2(600, 400));
  EXPECT_EQ(windowToView({50, 400}, view), glm::vec2(0, 400));      // in the left bar
  EXPECT_EQ(windowToView({1590, 900}, view), glm::vec2(1200, 800));  // beyond the corner
  // A high-density screen: window coordinates are half the drawable pixels.
  const ViewRect hi = letterbox(2400, 1600, 1.5f);
  EXPECT_EQ(windowToView({600, 400}, hi, 2.f), glm::vec2(1200, 800));
}

TEST(Projection, CameraViewCornersLandOnViewCorners) {
  Projection p{{3, -2}, {7.5f, 5}, {1200, 800}};
  EXPECT_EQ(p.toView({3 - 7.5f, -2 + 5}), glm::vec2(0, 0));
  EXPECT_EQ(p.toView({3 + 7.5f, -2 - 5}), glm::vec2(1200, 800));
  EXPECT_EQ(p.toView({3, -2}), glm::vec2(600, 400));
  EXPECT_FLOAT_EQ(p.pixelsPerUnit(), 80);
  const Projection c = Projection::canvas({600, 400});  // the canvas ignores the camera
  EXPECT_EQ(c.toView({0, 0}), glm::vec2(300, 200));
  EXPECT_FLOAT_EQ(c.pixelsPerUnit(), 40);
}

TEST(Projection, QuadsFollowTheWholeWorldMatrix) {
  const Projection p{{0, 0}, {7.5f, 5}, {1200, 800}};
  struct Case {
    const char* what;
    glm::mat4 m;
    glm::vec2 size;
    glm::vec2 wantPixels;  // drawn width and height
    glm::vec2 wantBottomLeft;
  } cases[] = {
      {"plain", placement({0, 0, 0}, {0, 0, 0}, {1, 1, 1}), {2, 1}, {160, 80}, {520, 440}},
      {"moved and scaled unevenly", placement({1, 1, 0}, {0, 0, 0}, {3, 0.5f, 1}), {1, 1}, {240, 40}, {560, 340}},
      // Turned a quarter counter-clockwise: the local bottom-left corner goes to the bottom-right.
      {"turned about z", placement({0, 0, 0}, {0, 0, 90}, {1, 1, 1}), {2, 1}, {160, 80}, {640, 480}},
      // Turned about y: its orthographic shadow is cos(60) = half as wide.
      {"turned about y", placement({0, 0, 0}, {0, 60, 0}, {1, 1, 1}), {2, 1}, {80, 80}, {560, 440}},
      {"turned about x", placement({0, 0, 0}, {60, 0, 0}, {1, 1, 1}), {2, 2}, {160, 80}, {520, 440}},
      // Mirrored: the left edge is drawn on the right.
      {"mirrored", placement({0, 0, 0}, {0, 0, 0}, {-1, 1, 1}), {2, 1}, {160, 80}, {680, 440}},
  };
  for (const Case& c : cases) {
    const auto q = projectQuad(c.m, c.size, p);
    const glm::vec2 s = quadPixelSize(q);
    EXPECT_NEAR(s.x, c.wantPixels.x, 0.01) << c.what;
    EXPECT_NEAR(s.y, c.wantPixels.y, 0.01) << c.what;
    EXPECT_NEAR(q[0].x, c.wantBottomLeft.x, 0.01) << c.what;
    EXPECT_NEAR(q[0].y, c.wantBottomLeft.y, 0.01) << c.what;
  }
}

TEST(SizeBuckets, RoundUpByAtMostAQuarterOctave) {
  int previous = 0;
  for (float px = 1; px < 3000; px *= 1.013f) {
    const int b = sizeBucket(px);
    EXPECT_GE(b, std::min(px, static_cast<float>(kMaxRasterSize))) << px;
    if (px > kMinRasterSize && px < kMaxRasterSize) {
      EXPECT_LE(b, px * 1.19f + 1) << px;
    }
    EXPECT_GE(b, previous) << px;  // never smaller for a larger sprite
    previous = b;
  }
  EXPECT_EQ(sizeBucket(0), kMinRasterSize);
  EXPECT_EQ(sizeBucket(-3), kMinRasterSize);
  EXPECT_EQ(sizeBucket(std::nanf("")), kMinRasterSize);
  EXPECT_EQ(sizeBucket(1e9f), kMaxRasterSize);
  EXPECT_EQ(sizeBucket(INFINITY), kMaxRasterSize);
}

TEST(SizeBuckets, ASlowlyGrowingSpriteChangesBucketRarely) {
  // 100 px growing by 0.1 % a frame for 100 frames (about 10 %): at most one new size.
  std::set<int> seen;
  for (int i = 0; i <= 100; ++i) seen.insert(sizeBucket(100 * std::pow(1.001f, static_cast<float>(i))));
  EXPECT_LE(seen.size(), 2u);
}

TEST(FillShapes, CoverTheFillAmountOfTheImage) {
  for (Fill m : {Fill::horizontal, Fill::vertical})
    for (float a : {0.01f, 0.1f, 0.25f, 0.3f, 0.5f, 0.6f, 0.99f, 1.f})
      EXPECT_NEAR(polygonArea(fillPolygon(m, a)), a, 1e-5) << static_cast<int>(m) << " at " << a;
  // A radial fill sweeps an angle: its area matches the amount at every eighth (the
  // corners and edge midpoints) and grows steadily in between.
  for (int eighth = 1; eighth <= 8; ++eighth)
    EXPECT_NEAR(polygonArea(fillPolygon(Fill::radial, eighth / 8.f)), eighth / 8.f, 1e-5) << eighth;
  float previous = 0;
  for (float a = 0.005f; a <= 1; a += 0.005f) {
    const float area = polygonArea(fillPolygon(Fill::radial, a));
    EXPECT_GT(area, previous) << a;
    previous = area;
  }
}

TEST(FillShapes, StartWhereTheyShould) {
  // Horizontal from the left, vertical from the bottom (v grows downwards).
  EXPECT_TRUE(inside(fillPolygon(Fill::horizontal, 0.3f), {0.2f, 0.5f}));
  EXPECT_FALSE(inside(fillPolygon(Fill::horizontal, 0.3f), {0.4f, 0.5f}));
  EXPECT_TRUE(inside(fillPolygon(Fill::vertical, 0.3f), {0.5f, 0.8f}));
  EXPECT_FALSE(inside(fillPolygon(Fill::vertical, 0.3f), {0.5f, 0.6f}));
  // Radial: clockwise from twelve o'clock.
  const auto quarter = fillPolygon(Fill::radial, 0.25f);
  EXPECT_TRUE(inside(quarter, {0.75f, 0.25f}));   // top right
  EXPECT_FALSE(inside(quarter, {0.25f, 0.25f}));  // top left
  EXPECT_FALSE(inside(quarter, {0.75f, 0.75f}));  // bottom right
  const auto threeQuarters = fillPolygon(Fill::radial, 0.75f);
  EXPECT_TRUE(inside(threeQuarters, {0.25f, 0.75f}));   // bottom left
  EXPECT_FALSE(inside(threeQuarters, {0.25f, 0.25f}));  // top left still empty
}

TEST(FillShapes, NothingAtZeroAndUnreadableAmounts) {
  for (Fill m : {Fill::horizontal, Fill::vertical, Fill::radial}) {
    EXPECT_TRUE(fillPolygon(m, 0).empty());
    EXPECT_TRUE(fillPolygon(m, -1).empty());
    EXPECT_TRUE(fillPolygon(m, std::nanf("")).empty());
    EXPECT_NEAR(polygonArea(fillPolygon(m, 7)), 1, 1e-6);  // more than full is full
  }
}
