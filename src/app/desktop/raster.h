#pragma once
// Pictures on the CPU: SVG files (librsvg), colour emoji and text (pango), the
// particle shapes (cairo). Results are straight-alpha ARGB pixels ready to upload as
// SDL_PIXELFORMAT_ARGB8888; no SDL here.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace salon::desktop {

struct Pixels {
  int w = 0, h = 0;
  std::vector<uint32_t> argb;  // 0xAARRGGBB, straight alpha, rows of w pixels
  bool empty() const { return w <= 0 || h <= 0; }
  uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * w + x]; }
};

inline uint8_t alphaOf(uint32_t p) { return p >> 24; }

// Cairo's premultiplied ARGB32 rows to straight alpha. Fully transparent pixels take
// the average colour of their visible neighbours, so that linear filtering does not
// pull a dark fringe in from the transparent black around a shape.
Pixels fromPremultiplied(const unsigned char* data, int w, int h, int strideBytes);
// The same, in place, on rows of w pixels with nothing between them.
void straighten(uint32_t* argb, int w, int h);

// Every colour made white, alpha kept: masks are drawn as coverage.
void whiten(Pixels& p);

// A parsed SVG document, rendered at any size (stretched to fill it).
class SvgPicture {
 public:
  SvgPicture();
  ~SvgPicture();
  SvgPicture(const SvgPicture&) = delete;
  SvgPicture& operator=(const SvgPicture&) = delete;

  // False, with `error` set, when the data is not a usable SVG.
  bool load(const std::string& data, std::string& error);
  bool loaded() const { return loaded_; }
  // The document's size in bytes: its parsed form takes some 10 to 25 times as much.
  size_t bytes() const { return bytes_; }
  // Documents that composite and are bigger than this are not kept parsed.
  static constexpr size_t kKeptParseBytes = 16 * 1024;
  double width() const { return width_; }
  double height() const { return height_; }
  Pixels render(int w, int h, std::string& error) const;
  // The cols x rows at (x0, y0) of the w x h picture, exactly as render() would give them
  // (bands and parts of a big picture are made side by side). A part of a document with
  // opacity, masks or filters is drawn with intermediate pictures of the part's size.
  Pixels renderPart(int w, int h, int x0, int y0, int cols, int rows, std::string& error) const;

 private:
  void* handle_ = nullptr;  // RsvgHandle
  double width_ = 0, height_ = 0;
  std::string source_;  // kept when it composites: its bands are drawn from documents of their own
  size_t bytes_ = 0;
  bool loaded_ = false;
};

// Parsed documents by name, each stamped with when it was last drawn from. Past kMost
// of them, or kMostBytes of documents (parsed, one takes 10 to 25 times its size), the
// least recently drawn goes: parsing again is quick. One that cannot be used stays
// known as such.
class ParsedDocuments {
 public:
  static constexpr size_t kMost = 24;
  static constexpr size_t kMostBytes = 48 * 1024;

  // The parse of `name`, made from `document` (null: unreadable) if there is none, and
  // stamped `now`; null when unusable. `error` says why when the parse failed just now.
  const SvgPicture* get(const std::string& name, const std::string* document, uint64_t now, std::string& error);
  // Those last drawn from before `time` go.
  void forgetDrawnBefore(uint64_t time);
  void clear() { parsed_.clear(); }

 private:
  struct Parsed {
    std::unique_ptr<SvgPicture> picture;  // null: unusable
    uint64_t used = 0;
  };
  // Room for one more: the least recently drawn go.
  void makeRoom();
  std::unordered_map<std::string, Parsed> parsed_;
};

// Colour emoji (Noto Color Emoji through pango), centred and scaled to fit w x h.
Pixels renderEmoji(const std::string& characters, int w, int h);

enum class Align { left, center, right };

struct TextStyle {
  std::string font = "Comic Neue Bold";  // family and style, as fontconfig names them
  float pixelSize = 24;
  int boxW = 100;  // wrapping width in pixels
  int boxH = 30;   // the picture is at least this tall; text is centred vertically
  Align align = Align::center;
  uint8_t r = 0, g = 0, b = 0;
};

// Text with emoji fallback; the picture is boxW wide and as tall as the text needs
// (at least boxH), the text centred vertically in it.
Pixels renderText(const std::string& text, const TextStyle& style);

enum class Shape { sparkle, bubble, drop, star, heart, disc };
// A white particle picture of `size` x `size` pixels, tinted when drawn.
Pixels renderShape(Shape shape, int size);

}  // namespace salon::desktop
