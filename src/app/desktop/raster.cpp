#include "app/desktop/raster.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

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

}  // namespace

Pixels fromPremultiplied(const unsigned char* data, int w, int h, int strideBytes) {
  Pixels out;
  if (!data || w <= 0 || h <= 0) return out;
  out.w = w;
  out.h = h;
  out.argb.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * strideBytes);
    uint32_t* dst = &out.argb[static_cast<size_t>(y) * w];
    for (int x = 0; x < w; ++x) {
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      if (a == 0) {
        dst[x] = 0;
      } else if (a == 255) {
        dst[x] = p;
      } else {
        auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        dst[x] = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
      }
    }
  }
  // Colour the transparent border from its visible neighbours (alpha stays 0).
  std::vector<uint32_t> src = out.argb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (src[static_cast<size_t>(y) * w + x] >> 24) continue;
      uint32_t r = 0, g = 0, b = 0, n = 0;
      for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const uint32_t q = src[static_cast<size_t>(ny) * w + nx];
        if (!(q >> 24)) continue;
        r += (q >> 16) & 255;
        g += (q >> 8) & 255;
        b += q & 255;
        ++n;
      }
      if (n) out.argb[static_cast<size_t>(y) * w + x] = ((r / n) << 16) | ((g / n) << 8) | (b / n);
    }
  return out;
}

Pixels whiteSilhouette(const Pixels& p) {
  Pixels out = p;
  for (uint32_t& px : out.argb) px = (px & 0xff000000u) | 0x00ffffffu;
  return out;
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
  return true;
}

Pixels SvgPicture::render(int w, int h, std::string& error) const { return renderRows(w, h, 0, h, error); }

Pixels SvgPicture::renderRows(int w, int h, int y0, int rows, std::string& error) const {
  if (!handle_ || w <= 0 || h <= 0) return {};
  y0 = std::clamp(y0, 0, h);
  rows = std::clamp(rows, 0, h - y0);
  if (rows == 0) return {};
  // One row more on each side, so that the transparent border's colouring sees the same
  // neighbours as in the whole picture; they are cut off again below.
  const int top = std::max(0, y0 - 1), bottom = std::min(h, y0 + rows + 1);
  Surface surface(w, bottom - top);
  if (!surface.ok()) {
    error = "cannot make a " + std::to_string(w) + "x" + std::to_string(h) + " picture";
    return {};
  }
  cairo_translate(surface.cr, 0, -top);
  cairo_scale(surface.cr, w / width_, h / height_);
  RsvgRectangle viewport{0, 0, width_, height_};
  GError* err = nullptr;
  if (!rsvg_handle_render_document(static_cast<RsvgHandle*>(handle_), surface.cr, &viewport, &err)) {
    error = err ? err->message : "cannot draw the SVG";
    if (err) g_error_free(err);
    return {};
  }
  Pixels all = surface.pixels();
  if (top == y0 && bottom == y0 + rows) return all;
  Pixels out;
  out.w = w;
  out.h = rows;
  const auto first = all.argb.begin() + static_cast<std::ptrdiff_t>(y0 - top) * w;
  out.argb.assign(first, first + static_cast<std::ptrdiff_t>(rows) * w);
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

namespace {

void starPath(cairo_t* cr, double cx, double cy, int points, double outer, double inner) {
  for (int i = 0; i < points * 2; ++i) {
    const double r = i % 2 ? inner : outer;
    const double a = -M_PI / 2 + i * M_PI / points;
    if (i == 0)
      cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else
      cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

void glow(cairo_t* cr, double c, double radius, double alpha) {
  cairo_pattern_t* g = cairo_pattern_create_radial(c, c, 0, c, c, radius);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, alpha);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
  cairo_set_source(cr, g);
  cairo_arc(cr, c, c, radius, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

}  // namespace

Pixels renderShape(Shape shape, int size) {
  if (size <= 0) return {};
  Surface surface(size, size);
  if (!surface.ok()) return {};
  cairo_t* cr = surface.cr;
  const double s = size, c = s / 2;
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  switch (shape) {
    case Shape::sparkle:
      glow(cr, c, c, 0.45);
      cairo_set_source_rgba(cr, 1, 1, 1, 1);
      starPath(cr, c, c, 4, c * 0.98, c * 0.16);
      cairo_fill(cr);
      break;
    case Shape::bubble: {
      cairo_pattern_t* g = cairo_pattern_create_radial(c, c, c * 0.55, c, c, c * 0.95);
      cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.15);
      cairo_pattern_add_color_stop_rgba(g, 0.8, 1, 1, 1, 0.65);
      cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.9);
      cairo_set_source(cr, g);
      cairo_arc(cr, c, c, c * 0.95, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_pattern_destroy(g);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
      cairo_arc(cr, c * 0.68, c * 0.62, c * 0.16, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    }
    case Shape::drop:
      cairo_move_to(cr, c, s * 0.04);
      cairo_curve_to(cr, c + s * 0.1, s * 0.3, c + s * 0.34, s * 0.5, c + s * 0.34, s * 0.66);
      cairo_arc(cr, c, s * 0.66, s * 0.34, 0, M_PI);
      cairo_curve_to(cr, c - s * 0.34, s * 0.5, c - s * 0.1, s * 0.3, c, s * 0.04);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    case Shape::star:
      starPath(cr, c, c * 1.06, 5, c * 0.96, c * 0.42);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_set_line_width(cr, s * 0.04);
      cairo_fill_preserve(cr);
      cairo_stroke(cr);
      break;
    case Shape::heart:
      cairo_move_to(cr, c, s * 0.9);
      cairo_curve_to(cr, s * 0.1, s * 0.58, s * 0.02, s * 0.36, s * 0.14, s * 0.2);
      cairo_curve_to(cr, s * 0.28, s * 0.04, s * 0.46, s * 0.1, c, s * 0.28);
      cairo_curve_to(cr, s * 0.54, s * 0.1, s * 0.72, s * 0.04, s * 0.86, s * 0.2);
      cairo_curve_to(cr, s * 0.98, s * 0.36, s * 0.9, s * 0.58, c, s * 0.9);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    case Shape::disc:
      cairo_arc(cr, c, c, c, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
  }
  return surface.pixels();
}

}  // namespace salon::desktop
