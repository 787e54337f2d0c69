// Pictures on the CPU: premultiplied cairo pixels to straight alpha, SVG sprites at any
// size, colour emoji, text and the particle shapes.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>

#include "app/desktop/raster.h"
#include "platform/assets.h"

using namespace salon::desktop;

namespace {

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

SvgPicture& loaded(SvgPicture& pic, const std::string& svg) {
  std::string error;
  EXPECT_TRUE(pic.load(svg, error)) << error;
  return pic;
}

// Centre of mass of the visible pixels along x, 0..1.
// How `part` differs from the same-sized region of `whole` at (x0, y0): the largest
// difference of a channel, and how many channels differ at all.
struct Difference {
  int worst = 0, channels = 0;
};
Difference difference(const Pixels& part, const Pixels& whole, int x0 = 0, int y0 = 0) {
  Difference d;
  for (int y = 0; y < part.h; ++y)
    for (int x = 0; x < part.w; ++x)
      for (int sh : {0, 8, 16, 24}) {
        const int c = std::abs(static_cast<int>((part.at(x, y) >> sh) & 255) -
                               static_cast<int>((whole.at(x0 + x, y0 + y) >> sh) & 255));
        d.worst = std::max(d.worst, c);
        d.channels += c > 0;
      }
  return d;
}

double inkCentreX(const Pixels& p) {
  double sum = 0, weight = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const double a = alphaOf(p.at(x, y));
      sum += a * x;
      weight += a;
    }
  return weight > 0 ? sum / weight / p.w : -1;
}

}  // namespace

TEST(Unpremultiply, RestoresStraightColourAndKeepsAlpha) {
  struct Case {
    uint32_t premultiplied, straight;
  } cases[] = {
      {argb(255, 10, 20, 30), argb(255, 10, 20, 30)},      // opaque: unchanged
      {argb(128, 64, 32, 128), argb(128, 128, 64, 255)},   // half: doubled, rounded
      {argb(1, 1, 0, 1), argb(1, 255, 0, 255)},            // nearly transparent, saturated
      {argb(51, 51, 51, 51), argb(51, 255, 255, 255)},     // white at 20 %
  };
  for (const Case& c : cases) {
    const Pixels p = fromPremultiplied(reinterpret_cast<const unsigned char*>(&c.premultiplied), 1, 1, 4);
    ASSERT_EQ(p.argb.size(), 1u);
    EXPECT_EQ(p.argb[0], c.straight) << std::hex << c.premultiplied;
  }
}

TEST(Unpremultiply, TransparentPixelsTakeTheirNeighboursColour) {
  // A red pixel with a transparent one beside it, and one with no visible neighbour.
  const uint32_t row[3] = {argb(255, 200, 0, 0), 0, 0};
  const Pixels p = fromPremultiplied(reinterpret_cast<const unsigned char*>(row), 3, 1, 12);
  EXPECT_EQ(p.argb[1], argb(0, 200, 0, 0));  // still transparent, but red: no dark fringe
  EXPECT_EQ(p.argb[2], 0u);
}

TEST(Unpremultiply, HonoursTheRowStride) {
  // Two rows of one pixel, 8 bytes apart.
  const uint32_t rows[4] = {argb(255, 1, 2, 3), 0xdeadbeef, argb(255, 4, 5, 6), 0xdeadbeef};
  const Pixels p = fromPremultiplied(reinterpret_cast<const unsigned char*>(rows), 1, 2, 8);
  EXPECT_EQ(p.at(0, 0), argb(255, 1, 2, 3));
  EXPECT_EQ(p.at(0, 1), argb(255, 4, 5, 6));
}

TEST(SvgPictures, StretchToTheSizeTheyAreDrawnAt) {
  // Left half red, right half blue: drawn 40 x 10, the halves stay halves.
  SvgPicture pic;
  loaded(pic,
         "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
         "<rect width='10' height='20' fill='#ff0000'/><rect x='10' width='10' height='20' fill='#0000ff'/></svg>");
  EXPECT_EQ(pic.width(), 20);
  std::string error;
  const Pixels p = pic.render(40, 10, error);
  ASSERT_EQ(p.w, 40);
  ASSERT_EQ(p.h, 10);
  EXPECT_EQ(p.at(5, 5), argb(255, 255, 0, 0));
  EXPECT_EQ(p.at(35, 5), argb(255, 0, 0, 255));
  EXPECT_EQ(p.at(35, 0), argb(255, 0, 0, 255));  // fills the height too
}

TEST(SvgPictures, AViewBoxAloneGivesTheProportions) {
  SvgPicture pic;
  loaded(pic, "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 30 10'><rect width='30' height='10'/></svg>");
  EXPECT_DOUBLE_EQ(pic.width() / pic.height(), 3);
}

TEST(SvgPictures, TheGameTileIsOpaqueInsideAndRoundAtTheCorners) {
  engine::Assets assets(engine::Assets::defaultDataDir());
  SvgPicture pic;
  loaded(pic, readFile(assets.spritePath("showcase/tile")));
  std::string error;
  const Pixels p = pic.render(64, 32, error);
  ASSERT_FALSE(p.empty()) << error;
  EXPECT_EQ(p.at(32, 16), argb(255, 255, 255, 255));
  EXPECT_EQ(alphaOf(p.at(0, 0)), 0);
  // Partly covered edge pixels keep their white (straight alpha), not a darker grey.
  for (int x = 0; x < p.w; ++x) {
    const uint32_t px = p.at(x, 1);
    if (alphaOf(px) > 8) {
      EXPECT_EQ(px & 0xffffff, 0xffffffu) << x;
    }
  }
}

TEST(SvgPictures, BrokenDocumentsAreRefused) {
  for (const char* bad : {"", "not svg at all", "<svg xmlns='http://www.w3.org/2000/svg'><rect"}) {
    SvgPicture pic;
    std::string error;
    EXPECT_FALSE(pic.load(bad, error)) << bad;
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(pic.loaded());
    EXPECT_TRUE(pic.render(10, 10, error).empty());
  }
}

// Entities that expand to a billion copies of a word: refused (or drawn) quickly, not
// expanded. In the sanitizer build what libxml2 keeps of its refusal is not ours
// (the suppressions in tests/support/lsan.supp).
TEST(SvgPictures, ADocumentOfEntitiesThatMultiplyIsNotExpanded) {
  std::string svg = "<?xml version='1.0'?>\n<!DOCTYPE svg [\n<!ENTITY a0 'laugh'>\n";
  for (int i = 1; i <= 9; ++i) {
    svg += "<!ENTITY a" + std::to_string(i) + " '";
    for (int k = 0; k < 10; ++k) svg += "&a" + std::to_string(i - 1) + ";";
    svg += "'>\n";
  }
  svg += "]>\n<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><text>&a9;</text>"
         "<rect width='10' height='10' fill='red'/></svg>";
  SvgPicture pic;
  std::string error;
  if (pic.load(svg, error)) {
    EXPECT_EQ(pic.render(10, 10, error).w, 10) << error;
  } else {
    EXPECT_FALSE(error.empty());
  }
}

TEST(Emoji, ComeInColourCentredInTheirBox) {
  const Pixels p = renderEmoji("💅", 64, 64);
  ASSERT_EQ(p.w, 64);
  int coloured = 0, visible = 0;
  for (uint32_t px : p.argb) {
    if (alphaOf(px) < 200) continue;
    ++visible;
    const int r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
    if (std::max({r, g, b}) - std::min({r, g, b}) > 80) ++coloured;
  }
  EXPECT_GT(visible, 64 * 64 / 5);
  EXPECT_GT(coloured, visible / 4) << "the emoji came out without colour";
  EXPECT_NEAR(inkCentreX(p), 0.5, 0.12);
  EXPECT_TRUE(renderEmoji("", 64, 64).empty());
  EXPECT_TRUE(renderEmoji("💅", 0, 64).empty());
}

TEST(Text, IsDrawnInItsColourAlignedInItsBox) {
  TextStyle style;
  style.pixelSize = 30;
  style.boxW = 300;
  style.boxH = 40;
  style.r = 200;
  style.g = 20;
  style.b = 90;
  double centre[3];
  int i = 0;
  for (Align a : {Align::left, Align::center, Align::right}) {
    style.align = a;
    const Pixels p = renderText("Hello", style);
    ASSERT_EQ(p.w, 300);
    ASSERT_EQ(p.h, 40);
    int solid = 0;
    for (uint32_t px : p.argb)
      if (alphaOf(px) == 255) {
        ++solid;
        EXPECT_EQ(px & 0xffffff, 0xc8145au);
      }
    EXPECT_GT(solid, 100);
    centre[i++] = inkCentreX(p);
  }
  EXPECT_LT(centre[0], 0.3);
  EXPECT_NEAR(centre[1], 0.5, 0.05);
  EXPECT_GT(centre[2], 0.7);
}

TEST(Text, LongTextWrapsAndGrowsThePicture) {
  TextStyle style;
  style.pixelSize = 20;
  style.boxW = 120;
  style.boxH = 24;
  const Pixels one = renderText("Paint", style);
  const Pixels many = renderText("Paint every nail a different colour, then add a sticker", style);
  EXPECT_EQ(one.h, 24);
  EXPECT_EQ(many.w, 120);
  EXPECT_GT(many.h, 3 * 20);
}

TEST(Shapes, EveryParticleLookIsAWhiteShapeOnTransparency) {
  for (Shape s : {Shape::sparkle, Shape::bubble, Shape::drop, Shape::star, Shape::heart, Shape::disc}) {
    const Pixels p = renderShape(s, 32);
    ASSERT_EQ(p.w, 32);
    int visible = 0;
    for (uint32_t px : p.argb)
      if (alphaOf(px) > 0) {
        ++visible;
        EXPECT_EQ(px & 0xffffff, 0xffffffu);
      }
    EXPECT_GT(visible, 32 * 32 / 10) << static_cast<int>(s);
    EXPECT_LT(visible, 32 * 32) << static_cast<int>(s);  // a shape, not a square
  }
  EXPECT_TRUE(renderShape(Shape::star, 0).empty());
}

TEST(SvgPictures, BandsOfRowsMakeTheWholePicture) {
  engine::Assets assets(engine::Assets::defaultDataDir());
  for (const char* name : {"showcase/bottle", "showcase/stripes", "showcase/circle"}) {
    SvgPicture pic;
    loaded(pic, readFile(assets.spritePath(name)));
    std::string error;
    const Pixels whole = pic.render(301, 487, error);
    ASSERT_FALSE(whole.empty()) << error;
    Pixels joined;
    joined.w = 301;
    for (auto [y0, rows] : {std::pair{0, 100}, {100, 1}, {101, 250}, {351, 136}}) {
      const Pixels band = pic.renderPart(301, 487, 0, y0, 301, rows, error);
      ASSERT_EQ(band.h, rows) << name;
      joined.argb.insert(joined.argb.end(), band.argb.begin(), band.argb.end());
      joined.h += band.h;
    }
    ASSERT_EQ(joined.h, whole.h);
    // Patterns are sampled with the band's own origin: a rounding step at most.
    const Difference bands = difference(joined, whole);
    EXPECT_LE(bands.worst, 1) << name << ": " << bands.channels << " channels differ";
    // And a part of some columns too.
    const Pixels part = pic.renderPart(301, 487, 120, 200, 97, 150, error);
    ASSERT_EQ(part.w, 97) << name << ": " << error;
    EXPECT_LE(difference(part, whole, 120, 200).worst, 1) << name << ": a part";
  }
  SvgPicture pic;
  loaded(pic, readFile(assets.spritePath("showcase/tile")));
  std::string error;
  EXPECT_TRUE(pic.renderPart(10, 10, 0, 10, 10, 5, error).empty());  // past the bottom
  EXPECT_EQ(pic.renderPart(10, 10, 0, 8, 10, 5, error).h, 2);        // cut at the bottom
}

// Documents whose drawing composites (opacity on shapes and groups) have their bands drawn
// from documents of their own: the same picture, whatever the root element carries.
TEST(SvgPictures, BandsOfADocumentThatCompositesMakeTheWholePicture) {
  const std::string body =
      "<rect width='80' height='120' fill='#fde'/>"
      "<circle cx='40' cy='40' r='30' fill='#f0a' opacity='0.5'/>"
      "<g opacity='0.7'><rect x='10' y='50' width='60' height='40' fill='#0af'/>"
      "<path d='M0 120 L80 60 L80 120 Z' fill='#5c3' opacity='0.45'/></g>"
      "<rect x='30' y='5' width='20' height='110' fill='none' stroke='#333' stroke-width='3' opacity='0.6'/>";
  const struct {
    const char* what;
    std::string doc;
  } cases[] = {
      {"view box and size", "<svg xmlns='http://www.w3.org/2000/svg' width='80' height='120' viewBox='0 0 80 120'>" +
                                body + "</svg>"},
      {"size only, a prolog and attributes around it",
       "<?xml version='1.0' encoding='UTF-8'?>\n<!-- a comment -->\n<svg\n  x='3' y=\"4\" width=\"80\"\n"
       "  xmlns='http://www.w3.org/2000/svg' preserveAspectRatio='xMidYMid' height='120'>" +
           body + "</svg>\n"},
      {"view box only, moved", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='-10 20 80 120'><g transform='translate(-10 20)'>" +
                                   body + "</g></svg>"},
  };
  for (const auto& c : cases) {
    SvgPicture pic;
    loaded(pic, c.doc);
    std::string error;
    const Pixels whole = pic.render(203, 311, error);
    ASSERT_FALSE(whole.empty()) << c.what << ": " << error;
    Pixels joined;
    joined.w = 203;
    for (auto [y0, rows] : {std::pair{0, 77}, {77, 1}, {78, 150}, {228, 83}}) {
      const Pixels band = pic.renderPart(203, 311, 0, y0, 203, rows, error);
      ASSERT_EQ(band.h, rows) << c.what << ": " << error;
      joined.argb.insert(joined.argb.end(), band.argb.begin(), band.argb.end());
      joined.h += band.h;
    }
    ASSERT_EQ(joined.h, whole.h) << c.what;
    const Difference bands = difference(joined, whole);
    EXPECT_LE(bands.worst, 1) << c.what << ": " << bands.channels << " channels differ";
    // The translucent shapes are there: the circle over the pink ground is not plain pink.
    EXPECT_NE(whole.at(101, 78), whole.at(5, 5)) << c.what;

    // Any part of the picture (as much of a big one as is in view) is that part of it.
    for (auto [x0, y0, cols, rows] : {std::array{0, 0, 203, 311}, {37, 0, 100, 90}, {150, 200, 53, 111},
                                      {1, 1, 1, 1}, {0, 120, 203, 1}}) {
      const Pixels part = pic.renderPart(203, 311, x0, y0, cols, rows, error);
      ASSERT_EQ(part.w, cols) << c.what << ": " << error;
      ASSERT_EQ(part.h, rows) << c.what;
      EXPECT_LE(difference(part, whole, x0, y0).worst, 1)
          << c.what << " at " << x0 << "," << y0 << " " << cols << "x" << rows;
    }
    EXPECT_EQ(pic.renderPart(203, 311, 180, 300, 50, 50, error).w, 23);  // cut at the edges
    EXPECT_TRUE(pic.renderPart(203, 311, 203, 0, 5, 5, error).empty());
  }
}
