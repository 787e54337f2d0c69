#include "app/desktop/text.h"

#include <cmath>

#include "app/desktop/painter.h"

namespace salon::desktop {

namespace {
constexpr uint64_t kKeepFrames = 120;  // texts change (counters): do not hoard them
}

TextCache::~TextCache() {
  for (auto& [k, e] : entries_)
    if (e.result.texture) SDL_DestroyTexture(e.result.texture);
}

TextCache::Result TextCache::get(const std::string& text, const TextStyle& style) {
  if (text.empty() || style.boxW <= 0 || style.pixelSize < 1) return {};
  std::string key = text;
  key += '\x1f';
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
    it = entries_.emplace(std::move(key), Entry{r, frame_}).first;
  }
  it->second.lastUsed = frame_;
  return it->second.result;
}

void TextCache::endFrame() {
  ++frame_;
  if (frame_ % 30) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      if (it->second.result.texture) SDL_DestroyTexture(it->second.result.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace salon::desktop
