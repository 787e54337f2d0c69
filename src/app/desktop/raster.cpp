#include "app/desktop/raster.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include "app/desktop/shape_art.h"

namespace salon::desktop {

namespace {

struct Surface {
  cairo_surface_t* s = nullptr;
  cairo_t* cr = nullptr;
  Surface(int w, int h) {
    s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr = cairo_create(s);
  }
  ~Surface() {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
  bool ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && cairo_status(cr) == CAIRO_STATUS_SUCCESS; }
  Pixels pixels() {
    cairo_surface_flush(s);
    return fromPremultiplied(cairo_image_surface_get_data(s), cairo_image_surface_get_width(s),
                             cairo_image_surface_get_height(s), cairo_image_surface_get_stride(s));
  }
};

// One pango context for measuring and drawing; fonts are looked up once.
PangoContext* pangoContext() {
  static PangoContext* ctx = [] {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* c = pango_font_map_create_context(map);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(c, fo);
    cairo_font_options_destroy(fo);
    return c;
  }();
  return ctx;
}

PangoLayout* makeLayout(const std::string& text, const std::string& font, float pixelSize) {
  PangoLayout* layout = pango_layout_new(pangoContext());
  PangoFontDescription* fd = pango_font_description_from_string(font.c_str());
  pango_font_description_set_absolute_size(fd, std::max(1.0, static_cast<double>(pixelSize)) * PANGO_SCALE);
  pango_layout_set_font_description(layout, fd);
  pango_font_description_free(fd);
  pango_layout_set_text(layout, text.c_str(), -1);
  return layout;
}

// Whether drawing the document takes librsvg's intermediate pictures (opacity on an
// element or a group, masks, filters): those are as big as the outermost viewport.
bool composites(const std::string& data) {
  for (size_t p = data.find("opacity"); p != std::string::npos; p = data.find("opacity", p + 7))
    if (p == 0 || data[p - 1] != '-') return true;  // not fill-, stroke-, stop- or flood-opacity
  return data.find("<mask") != std::string::npos || data.find("filter") != std::string::npos;
}

constexpr size_t kMappedPixels = (1u << 20) / 4 + 1;  // just over glibc's mapping threshold here

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// The document inside an outer one whose viewport is only the cols x rows at (left, top)
// of the w x h picture, so that the intermediate pictures are the part's size, not the
// whole picture's. The root becomes a nested viewport stretched over the whole picture.
// Empty when the root element cannot be found.
std::string partDocument(const std::string& data, double width, double height, int w, int h, int left, int top,
                         int cols, int rows) {
  size_t root = 0;
  for (root = data.find("<svg"); root != std::string::npos; root = data.find("<svg", root + 4)) {
    const char next = root + 4 < data.size() ? data[root + 4] : '\0';
    if (next == '>' || next == '/' || std::isspace(static_cast<unsigned char>(next))) break;
  }
  if (root == std::string::npos) return {};
  // The root's attributes, less those that place or size it.
  std::string tag = "<svg";
  bool viewBox = false;
  size_t i = root + 4;
  for (;;) {
    while (i < data.size() && std::isspace(static_cast<unsigned char>(data[i]))) ++i;
    if (i >= data.size()) return {};
    if (data[i] == '>' || data[i] == '/') break;
    const size_t nameStart = i;
    while (i < data.size() && data[i] != '=' && !std::isspace(static_cast<unsigned char>(data[i])) && data[i] != '>') ++i;
    const std::string name = data.substr(nameStart, i - nameStart);
    while (i < data.size() && std::isspace(static_cast<unsigned char>(data[i]))) ++i;
    if (i >= data.size() || data[i] != '=') return {};
    ++i;
    while (i < data.size() && std::isspace(static_cast<unsigned char>(data[i]))) ++i;
    if (i >= data.size() || (data[i] != '"' && data[i] != '\'')) return {};
    const size_t close = data.find(data[i], i + 1);
    if (close == std::string::npos) return {};
    const std::string attribute = data.substr(nameStart, close + 1 - nameStart);
    i = close + 1;
    if (name == "width" || name == "height" || name == "x" || name == "y" || name == "preserveAspectRatio") continue;
    if (name == "viewBox") viewBox = true;
    tag += ' ';
    tag += attribute;
  }
  if (data[i] == '/') return {};  // an empty document
  if (!viewBox) tag += " viewBox=\"0 0 " + number(width) + ' ' + number(height) + '"';
  tag += " width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" preserveAspectRatio=\"none\">";
  std::string out = data.substr(0, root);
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(cols) + "\" height=\"" +
         std::to_string(rows) + "\" viewBox=\"" + std::to_string(left) + ' ' + std::to_string(top) + ' ' +
         std::to_string(cols) + ' ' + std::to_string(rows) + "\" preserveAspectRatio=\"none\">";
  out += tag;
  out.append(data, i + 1, std::string::npos);
  out += "</svg>";
  return out;
}

}  // namespace

void straighten(uint32_t* argb, int w, int h) {
  if (!argb || w <= 0 || h <= 0) return;
  const size_t n = static_cast<size_t>(w) * h;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = argb[i];
    const uint32_t a = p >> 24;
    if (a == 0) {
      argb[i] = 0;
    } else if (a != 255) {
      auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
      argb[i] = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
    }
  }
  // Colour the transparent border from its visible neighbours (alpha stays 0). In place:
  // only visible pixels are read, and those are never written here.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t& px = argb[static_cast<size_t>(y) * w + x];
      if (px >> 24) continue;
      uint32_t r = 0, g = 0, b = 0, k = 0;
      for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const uint32_t q = argb[static_cast<size_t>(ny) * w + nx];
        if (!(q >> 24)) continue;
        r += (q >> 16) & 255;
        g += (q >> 8) & 255;
        b += q & 255;
        ++k;
      }
      if (k) px = ((r / k) << 16) | ((g / k) << 8) | (b / k);
    }
}

Pixels fromPremultiplied(const unsigned char* data, int w, int h, int strideBytes) {
  Pixels out;
  if (!data || w <= 0 || h <= 0) return out;
  out.w = w;
  out.h = h;
  out.argb.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * strideBytes);
    std::copy(row, row + w, out.argb.begin() + static_cast<std::ptrdiff_t>(y) * w);
  }
  straighten(out.argb.data(), w, h);
  return out;
}

void whiten(Pixels& p) {
  for (uint32_t& px : p.argb) px = (px & 0xff000000u) | 0x00ffffffu;
}

const SvgPicture* ParsedDocuments::get(const std::string& name, const std::string* document, uint64_t now,
                                       std::string& error) {
  auto it = parsed_.find(name);
  if (it == parsed_.end()) {
    makeRoom();
    auto svg = std::make_unique<SvgPicture>();
    if (!document || !svg->load(*document, error)) svg.reset();
    it = parsed_.emplace(name, Parsed{std::move(svg), 0}).first;
  }
  it->second.used = now;
  return it->second.picture.get();
}

void ParsedDocuments::makeRoom() {
  for (;;) {
    size_t count = 0, bytes = 0;
    auto oldest = parsed_.end();
    for (auto k = parsed_.begin(); k != parsed_.end(); ++k) {
      if (!k->second.picture) continue;
      ++count;
      bytes += k->second.picture->bytes();
      if (oldest == parsed_.end() || k->second.used < oldest->second.used) oldest = k;
    }
    if (oldest == parsed_.end() || (count < kMost && bytes <= kMostBytes)) return;
    parsed_.erase(oldest);
  }
}

void ParsedDocuments::forgetDrawnBefore(uint64_t time) {
  std::erase_if(parsed_, [&](const auto& p) { return p.second.picture && p.second.used < time; });
}

SvgPicture::SvgPicture() = default;
SvgPicture::~SvgPicture() {
  if (handle_) g_object_unref(static_cast<RsvgHandle*>(handle_));
}

bool SvgPicture::load(const std::string& data, std::string& error) {
  GError* err = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(data.data()), data.size(), &err);
  if (!h) {
    error = err ? err->message : "not an SVG document";
    if (err) g_error_free(err);
    return false;
  }
  double w = 0, h2 = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &h2) || !(w > 0) || !(h2 > 0)) {
    // No width and height: the view box gives the proportions.
    gboolean hasViewBox = FALSE;
    RsvgRectangle vb{};
    rsvg_handle_get_intrinsic_dimensions(h, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &vb);
    if (hasViewBox && vb.width > 0 && vb.height > 0) {
      w = vb.width;
      h2 = vb.height;
    } else {
      w = h2 = 100;
    }
  }
  if (handle_) g_object_unref(static_cast<RsvgHandle*>(handle_));
  handle_ = h;
  width_ = w;
  height_ = h2;
  bytes_ = data.size();
  loaded_ = true;
  source_.clear();
  if (composites(data)) {
    source_ = data;
    // A big document that composites is parsed again for each drawing (its bands are
    // anyway): its parsed form is many times the size of its text.
    if (data.size() > kKeptParseBytes) {
      g_object_unref(h);
      handle_ = nullptr;
    }
  }
  return true;
}

Pixels SvgPicture::render(int w, int h, std::string& error) const { return renderPart(w, h, 0, 0, w, h, error); }

Pixels SvgPicture::renderPart(int w, int h, int x0, int y0, int cols, int rows, std::string& error) const {
  if (!loaded_ || w <= 0 || h <= 0) return {};
  x0 = std::clamp(x0, 0, w);
  y0 = std::clamp(y0, 0, h);
  cols = std::clamp(cols, 0, w - x0);
  rows = std::clamp(rows, 0, h - y0);
  if (rows == 0 || cols == 0) return {};
  // One row and column more on each side, so that the transparent border's colouring
  // sees the same neighbours as in the whole picture; they are cut off again below.
  // Cairo draws straight into the pixels handed back: a band is one buffer, not three.
  const int top = std::max(0, y0 - 1), bottom = std::min(h, y0 + rows + 1), drawnRows = bottom - top;
  const int left = std::max(0, x0 - 1), right = std::min(w, x0 + cols + 1), drawnCols = right - left;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, drawnCols);
  if (stride != drawnCols * 4) {
    error = "cannot make a " + std::to_string(w) + "x" + std::to_string(h) + " picture";
    return {};
  }
  Pixels out;
  out.w = drawnCols;
  out.h = drawnRows;
  // A band or part of a big picture, made on a worker and freed on the main thread,
  // would stay in the worker's arena: asked for as big as glibc maps on its own (only
  // what is written becomes memory), it goes back to the system when freed.
  const size_t count = static_cast<size_t>(drawnCols) * drawnRows;
  if (count >= kMappedPixels / 8 && count < kMappedPixels) out.argb.reserve(kMappedPixels);
  out.argb.assign(count, 0);
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(out.argb.data()),
                                                           CAIRO_FORMAT_ARGB32, drawnCols, drawnRows, stride);
  cairo_t* cr = cairo_create(s);
  bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  // Part of a picture that composites: drawn from a document of its own whose viewport
  // is the part (parsed again, but with intermediate pictures of the part's size).
  RsvgHandle* part = nullptr;
  if (ok && (drawnRows < h || drawnCols < w) && !source_.empty()) {
    const std::string doc = partDocument(source_, width_, height_, w, h, left, top, drawnCols, drawnRows);
    if (!doc.empty()) part = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(doc.data()), doc.size(), nullptr);
  }
  RsvgHandle* whole = static_cast<RsvgHandle*>(handle_);
  if (ok && !part && !whole) {
    whole = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(source_.data()), source_.size(), nullptr);
    if (!whole) {
      error = "cannot read the SVG again";
      ok = false;
    }
  }
  if (!ok) {
    if (error.empty()) error = "cannot make a " + std::to_string(w) + "x" + std::to_string(h) + " picture";
  } else {
    RsvgRectangle viewport{0, 0, static_cast<double>(drawnCols), static_cast<double>(drawnRows)};
    if (!part) {
      cairo_translate(cr, -left, -top);
      cairo_scale(cr, w / width_, h / height_);
      viewport = {0, 0, width_, height_};
    }
    GError* err = nullptr;
    if (!rsvg_handle_render_document(part ? part : whole, cr, &viewport, &err)) {
      error = err ? err->message : "cannot draw the SVG";
      if (err) g_error_free(err);
      ok = false;
    }
  }
  if (part) g_object_unref(part);
  if (whole && whole != handle_) g_object_unref(whole);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  cairo_surface_destroy(s);
  if (!ok) return {};
  straighten(out.argb.data(), drawnCols, drawnRows);
  // Cut the extra rows and columns off, moving rows forward in place.
  if (drawnCols != cols || drawnRows != rows) {
    const int dx = x0 - left, dy = y0 - top;
    for (int y = 0; y < rows; ++y)
      std::copy_n(out.argb.begin() + static_cast<std::ptrdiff_t>(y + dy) * drawnCols + dx, cols,
                  out.argb.begin() + static_cast<std::ptrdiff_t>(y) * cols);
    out.argb.resize(static_cast<size_t>(cols) * rows);
    out.w = cols;
    out.h = rows;
  }
  return out;
}

Pixels renderEmoji(const std::string& characters, int w, int h) {
  if (w <= 0 || h <= 0 || characters.empty()) return {};
  PangoLayout* layout = makeLayout(characters, "Noto Color Emoji", static_cast<float>(std::min(w, h)));
  PangoRectangle ink{}, logical{};
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  Pixels out;
  if (ink.width > 0 && ink.height > 0) {
    Surface surface(w, h);
    if (surface.ok()) {
      const double scale = std::min(static_cast<double>(w) / ink.width, static_cast<double>(h) / ink.height);
      cairo_translate(surface.cr, w / 2.0, h / 2.0);
      cairo_scale(surface.cr, scale, scale);
      cairo_translate(surface.cr, -(ink.x + ink.width / 2.0), -(ink.y + ink.height / 2.0));
      pango_cairo_update_layout(surface.cr, layout);
      pango_cairo_show_layout(surface.cr, layout);
      out = surface.pixels();
    }
  }
  g_object_unref(layout);
  return out;
}

Pixels renderText(const std::string& text, const TextStyle& style) {
  const int boxW = std::max(1, style.boxW);
  PangoLayout* layout = makeLayout(text, style.font, style.pixelSize);
  pango_layout_set_width(layout, boxW * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, style.align == Align::left     ? PANGO_ALIGN_LEFT
                                     : style.align == Align::right  ? PANGO_ALIGN_RIGHT
                                                                    : PANGO_ALIGN_CENTER);
  int lw = 0, lh = 0;
  pango_layout_get_pixel_size(layout, &lw, &lh);
  const int h = std::min(4096, std::max({1, style.boxH, lh}));
  Pixels out;
  Surface surface(boxW, h);
  if (surface.ok()) {
    cairo_set_source_rgb(surface.cr, style.r / 255.0, style.g / 255.0, style.b / 255.0);
    cairo_move_to(surface.cr, 0, (h - lh) / 2.0);
    pango_cairo_update_layout(surface.cr, layout);
    pango_cairo_show_layout(surface.cr, layout);
    out = surface.pixels();
  }
  g_object_unref(layout);
  return out;
}

Pixels renderShape(Shape shape, int size) {
  if (size <= 0) return {};
  SvgPicture picture;
  std::string error;
  if (!picture.load(shapeSvg(shape), error)) return {};
  return picture.render(size, size, error);
}

}  // namespace salon::desktop
