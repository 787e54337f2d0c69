/*
 * Keeps UI strings as textures, filed under a key of the text and its style. get() draws a string
 * on a miss and stamps the entry with the current frame; endFrame() advances that frame and drops
 * entries whose stamp is too old, so it belongs once after each drawn frame. The cache owns the
 * textures: a Result handed out must not be destroyed or held across frames.
 */
#include "app/desktop/text.h"

#include <cmath>

#include <pango/pangocairo.h>

#include "app/desktop/painter.h"

namespace salon::desktop {

namespace {
constexpr uint64_t kKeepFrames = 120;  // texts change (counters): do not hoard them
}

std::thread warmFonts(const std::string& font) {
  // The name is captured by copy, as the caller's string may be gone before the thread reads it.
  // The caller must join or detach the thread.
  return std::thread([font] {
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(map);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* fd = pango_font_description_from_string(font.c_str());
    pango_font_description_set_absolute_size(fd, 24 * PANGO_SCALE);
    pango_layout_set_font_description(layout, fd);
    pango_font_description_free(fd);
    pango_layout_set_text(layout, "Aa \xF0\x9F\x8E\x89", -1);  // a letter and an emoji: both fonts
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 32);
    cairo_t* cr = cairo_create(surface);
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(layout);
    g_object_unref(context);
    g_object_unref(map);
  });
}

TextCache::~TextCache() {
  for (auto& [k, e] : entries_)
    if (e.result.texture) SDL_DestroyTexture(e.result.texture);
}

TextCache::Result TextCache::get(const std::string& text, const TextStyle& style) {
  if (text.empty() || style.boxW <= 0 || style.pixelSize < 1) return {};
  std::string key = text;
  key += '\x1f';
  // The size is keyed in quarter pixels: 20 and 20.1 both give 80 and share a texture, 20.2 gives
  // 81.
  key += style.font + '\x1f' + std::to_string(std::lround(style.pixelSize * 4)) + ',' + std::to_string(style.boxW) +
         ',' + std::to_string(style.boxH) + ',' + std::to_string(static_cast<int>(style.align)) + ',' +
         std::to_string(style.r) + ',' + std::to_string(style.g) + ',' + std::to_string(style.b);
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    Pixels p = renderText(text, style);
    Result r;
    r.texture = makeTexture(renderer_, p);
    r.w = p.w;
    r.h = p.h;
    // Stored even when the texture is null, so a failed text is not drawn again each frame.
    it = entries_.emplace(std::move(key), Entry{r, frame_}).first;
  }
  it->second.lastUsed = frame_;
  return it->second.result;
}

void TextCache::endFrame() {
  ++frame_;
  if (frame_ % 30) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Sweeps run every 30 frames: an entry last used in frame 10 has age 110 at 120 and goes at
    // 150, with age 140.
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      if (it->second.result.texture) SDL_DestroyTexture(it->second.result.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace salon::desktop
