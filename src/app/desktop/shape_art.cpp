/*
 * Builds each particle shape as SVG text by joining strings. The public function writes the outer
 * element and takes the drawing inside it from a switch over the shapes, which uses small helpers
 * for numbers, points, circles, star outlines and gradients. Coordinates are mostly fractions of
 * the side or of half of it, so the drawings scale with that one constant.
 */
#include "app/desktop/shape_art.h"

#include <cmath>
#include <cstdio>

namespace salon::desktop {

namespace {

constexpr double kSide = kShapeSide, kC = kSide / 2;

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

// The trailing space separates this point from whatever follows, so calls can be chained directly
// within path data.
std::string point(double x, double y) { return num(x) + "," + num(y) + " "; }

// A star of `points` points around (cx, cy), its first point straight up.
std::string starPath(double cx, double cy, int points, double outer, double inner) {
  std::string d = "M";
  for (int i = 0; i < points * 2; ++i) {
    const double r = i % 2 ? inner : outer;
    // Vertices are evenly spaced, outer and inner in turn: 5 points give 10 vertices, 36 degrees
    // apart. SVG's y grows downwards, so starting at minus 90 degrees puts the first on top.
    const double a = -M_PI / 2 + i * M_PI / points;
    d += point(cx + r * std::cos(a), cy + r * std::sin(a));
    if (i == 0) d += "L";
  }
  return d + "Z";
}

std::string circle(double cx, double cy, double r, const std::string& paint) {
  return "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(r) + "\" fill=\"" + paint + "\"/>";
}

// A white radial gradient around the centre: (offset, opacity) stops over radius r.
std::string radial(const char* id, double r, std::initializer_list<std::pair<double, double>> stops) {
  // With userSpaceOnUse the centre and radius are in document units, not fractions of the filled
  // shape's box.
  std::string g = "<radialGradient id=\"" + std::string(id) + "\" gradientUnits=\"userSpaceOnUse\" cx=\"" + num(kC) +
                  "\" cy=\"" + num(kC) + "\" r=\"" + num(r) + "\">";
  for (const auto& [offset, opacity] : stops)
    g += "<stop offset=\"" + num(offset) + "\" stop-color=\"#fff\" stop-opacity=\"" + num(opacity) + "\"/>";
  return g + "</radialGradient>";
}

std::string body(Shape shape) {
  const double s = kSide, c = kC;
  auto path = [](const std::string& d, const std::string& extra = "") {
    return "<path d=\"" + d + "\" fill=\"#fff\"" + extra + "/>";
  };
  switch (shape) {
    case Shape::sparkle:  // a soft glow under a thin four-pointed star
      return "<defs>" + radial("g", c, {{0, 0.45}, {1, 0}}) + "</defs>" + circle(c, c, c, "url(#g)") +
             path(starPath(c, c, 4, c * 0.98, c * 0.16));
    case Shape::bubble: {  // clear in the middle, bright at the rim, with a highlight
      const double inner = c * 0.55, outer = c * 0.95;
      // Turns a position across the rim (0 inner, 1 outer) into a gradient offset. With a side of
      // 64, inner is 17.6 and outer 30.4, so at(0) is about 0.579; inside that the first stop's
      // opacity holds.
      auto at = [&](double t) { return (inner + t * (outer - inner)) / outer; };
      return "<defs>" + radial("g", outer, {{at(0), 0.15}, {at(0.8), 0.65}, {at(1), 0.9}}) + "</defs>" +
             circle(c, c, outer, "url(#g)") +
             "<circle cx=\"" + num(c * 0.68) + "\" cy=\"" + num(c * 0.62) + "\" r=\"" + num(c * 0.16) +
             "\" fill=\"#fff\" fill-opacity=\"0.95\"/>";
    }
    case Shape::drop:
      // The arc's ends are a full diameter apart, so it is a half circle, and sweep flag 1 takes
      // it round the bottom.
      return path("M" + point(c, s * 0.04) + "C" + point(c + s * 0.1, s * 0.3) + point(c + s * 0.34, s * 0.5) +
                  point(c + s * 0.34, s * 0.66) + "A" + point(s * 0.34, s * 0.34) + "0 0 1 " +
                  point(c - s * 0.34, s * 0.66) + "C" + point(c - s * 0.34, s * 0.5) + point(c - s * 0.1, s * 0.3) +
                  point(c, s * 0.04) + "Z");
    case Shape::star:
      // Five points reach less far below the centre than above it, so the centre sits slightly low
      // to balance the star.
      return path(starPath(c, c * 1.06, 5, c * 0.96, c * 0.42),
                  " stroke=\"#fff\" stroke-width=\"" + num(s * 0.04) + "\" stroke-linejoin=\"round\"");
    case Shape::heart:
      // The right half mirrors the left, x becoming side minus x; change both together.
      return path("M" + point(c, s * 0.9) + "C" + point(s * 0.1, s * 0.58) + point(s * 0.02, s * 0.36) +
                  point(s * 0.14, s * 0.2) + "C" + point(s * 0.28, s * 0.04) + point(s * 0.46, s * 0.1) +
                  point(c, s * 0.28) + "C" + point(s * 0.54, s * 0.1) + point(s * 0.72, s * 0.04) +
                  point(s * 0.86, s * 0.2) + "C" + point(s * 0.98, s * 0.36) + point(s * 0.9, s * 0.58) +
                  point(c, s * 0.9) + "Z");
    case Shape::disc: return circle(c, c, c, "#fff");
  }
  return {};
}

}  // namespace

std::string shapeSvg(Shape shape) {
  const std::string side = std::to_string(kShapeSide);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" + side + "\" viewBox=\"0 0 " +
         side + " " + side + "\">" + body(shape) + "</svg>";
}

}  // namespace salon::desktop
