#pragma once
// Pure drawing geometry of the desktop front end: the letterboxed view, world and
// canvas to view pixels, rasterization size buckets, fill shapes. No SDL here, so
// the tests check it directly.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <glm/glm.hpp>

namespace salon::desktop {

// A number as an int within [lo, hi], clamped before it is converted: one past an int's
// range does not convert. NaN gives lo.
inline int clampedInt(double v, int lo, int hi) {
  if (!(v > lo)) return lo;
  if (v >= hi) return hi;
  return static_cast<int>(v);
}

// The largest rectangle of `aspect` (width / height) centred in a window.
struct ViewRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

inline ViewRect letterbox(int windowW, int windowH, float aspect) {
  ViewRect r;
  if (windowW <= 0 || windowH <= 0 || !(aspect > 0)) return r;
  if (windowW >= windowH * aspect) {  // bars left and right
    r.h = windowH;
    r.w = std::max(1, static_cast<int>(std::lround(windowH * aspect)));
  } else {  // bars above and below
    r.w = windowW;
    r.h = std::max(1, static_cast<int>(std::lround(windowW / aspect)));
  }
  r.x = (windowW - r.w) / 2;
  r.y = (windowH - r.h) / 2;
  return r;
}

// A window pixel to a view pixel; `pixelRatio` is drawable pixels per window coordinate
// (above 1 on high-density screens). Points in the bars are clamped to the view's edge.
inline glm::vec2 windowToView(glm::vec2 window, const ViewRect& view, float pixelRatio = 1) {
  glm::vec2 p = window * pixelRatio - glm::vec2(view.x, view.y);
  if (view.w > 0 && view.h > 0) {
    p.x = std::clamp(p.x, 0.f, static_cast<float>(view.w));
    p.y = std::clamp(p.y, 0.f, static_cast<float>(view.h));
  }
  return p;
}

// An orthographic view: a centre and half extents in world (or canvas) units, onto
// a view of `size` pixels with y down.
struct Projection {
  glm::vec2 centre{0};
  glm::vec2 half{7.5f, 5};
  glm::vec2 size{1200, 800};

  glm::vec2 toView(glm::vec2 world) const {
    return {((world.x - centre.x) / half.x + 1) * 0.5f * size.x, (1 - (world.y - centre.y) / half.y) * 0.5f * size.y};
  }
  float pixelsPerUnit() const { return size.y / (2 * half.y); }

  // The UI canvas: a camera at the origin with half-height 5 and aspect 1.5.
  static Projection canvas(glm::vec2 viewSize) { return {{0, 0}, {7.5f, 5}, viewSize}; }
};

// The corners of a `size` box centred on an object, through its world matrix and the
// projection, in the order bottom-left, bottom-right, top-right, top-left (local).
// A rotation about x or y shows as its orthographic shadow: z is dropped.
inline std::array<glm::vec2, 4> projectQuad(const glm::mat4& world, glm::vec2 size, const Projection& proj) {
  const glm::vec2 h = size * 0.5f;
  const glm::vec2 local[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
  std::array<glm::vec2, 4> out;
  for (int i = 0; i < 4; ++i) {
    glm::vec4 w = world * glm::vec4(local[i], 0, 1);
    out[i] = proj.toView({w.x, w.y});
  }
  return out;
}

// Drawn width and height in pixels of a projected quad (lengths of its two edges).
inline glm::vec2 quadPixelSize(const std::array<glm::vec2, 4>& q) {
  return {glm::length(q[1] - q[0]), glm::length(q[3] - q[0])};
}

inline glm::vec4 quadBounds(const std::array<glm::vec2, 4>& q) {  // min x, min y, max x, max y
  glm::vec2 lo = q[0], hi = q[0];
  for (auto& p : q) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x, hi.y};
}

// Pictures are rasterized at sizes rounded up to quarter octaves (steps of about 19 %),
// so that a sprite scaling slowly reuses its texture for a while.
constexpr int kMinRasterSize = 4;
constexpr int kMaxRasterSize = 2048;

inline int sizeBucket(float pixels) {
  if (!(pixels > kMinRasterSize)) return kMinRasterSize;
  if (pixels >= kMaxRasterSize) return kMaxRasterSize;
  const double steps = std::ceil(std::log2(pixels) * 4 - 1e-9);
  const int b = static_cast<int>(std::ceil(std::exp2(steps / 4) - 1e-6));
  return std::clamp(b, kMinRasterSize, kMaxRasterSize);
}

// The visible part of a filled image as a polygon in texture coordinates (u right,
// v down, both 0..1): horizontal fills from the left, vertical from the bottom, radial
// clockwise from twelve o'clock around the centre. Every polygon is star-shaped around
// its first point, so a triangle fan from it covers it.
enum class Fill { horizontal, vertical, radial };

inline std::vector<glm::vec2> fillPolygon(Fill method, float amount) {
  amount = std::clamp(std::isfinite(amount) ? amount : 0.f, 0.f, 1.f);
  if (amount <= 0) return {};
  switch (method) {
    case Fill::horizontal:
      return {{0, 1}, {amount, 1}, {amount, 0}, {0, 0}};
    case Fill::vertical:
      return {{0, 1}, {1, 1}, {1, 1 - amount}, {0, 1 - amount}};
    case Fill::radial:
      break;
  }
  if (amount >= 1) return {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  // The point where a ray from the centre at `a` turns (clockwise from up) leaves the square.
  auto edgePoint = [](double a) {
    const double dx = std::sin(a), dy = -std::cos(a);  // v grows downwards
    const double t = 0.5 / std::max(std::abs(dx), std::abs(dy));
    return glm::vec2(static_cast<float>(0.5 + dx * t), static_cast<float>(0.5 + dy * t));
  };
  const double end = amount * 2 * M_PI;
  std::vector<glm::vec2> poly{{0.5f, 0.5f}, edgePoint(0)};
  // Corners in clockwise order from twelve o'clock: top-right, bottom-right, bottom-left, top-left.
  const glm::vec2 corners[4] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    const double cornerAngle = M_PI / 4 + i * M_PI / 2;
    if (cornerAngle < end) poly.push_back(corners[i]);
  }
  poly.push_back(edgePoint(end));
  return poly;
}

// Area of a polygon (shoelace), for tests and sanity checks.
inline float polygonArea(const std::vector<glm::vec2>& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const glm::vec2& u = p[i];
    const glm::vec2& v = p[(i + 1) % p.size()];
    a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
  }
  return static_cast<float>(std::abs(a) * 0.5);
}

}  // namespace salon::desktop
