#include "app/desktop/sprite_cache.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/desktop/geometry.h"
#include "app/desktop/painter.h"
#include "platform/assets.h"

namespace salon::desktop {

namespace {
constexpr const char* kEmojiPrefix = "emoji:";
// Textures unused for this many frames go; sooner when the cache is over budget.
constexpr uint64_t kKeepFrames = 600;
constexpr uint64_t kKeepFramesOverBudget = 30;
constexpr size_t kBudgetBytes = 96u << 20;
}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, const engine::Assets& assets) : renderer_(renderer), assets_(assets) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
    maxSize_ = std::min({kMaxRasterSize, info.max_texture_width, info.max_texture_height});
  Pixels one;
  one.w = one.h = 1;
  one.argb = {0xffffffffu};
  white_ = makeTexture(renderer_, one);
}

SpriteCache::~SpriteCache() {
  clear();
  if (white_) SDL_DestroyTexture(white_);
}

void SpriteCache::clear() {
  for (auto& [key, e] : entries_) SDL_DestroyTexture(e.texture);
  entries_.clear();
  for (auto& [s, t] : shapes_) SDL_DestroyTexture(t);
  shapes_.clear();
  bytes_ = 0;
}

void SpriteCache::reportOnce(const std::string& name, const std::string& what) {
  if (reported_.insert(name).second) std::fprintf(stderr, "nail-salon: sprite \"%s\": %s\n", name.c_str(), what.c_str());
}

Pixels SpriteCache::rasterize(const std::string& name, int w, int h) {
  if (name.rfind(kEmojiPrefix, 0) == 0) {
    Pixels p = renderEmoji(name.substr(6), w, h);
    if (p.empty()) reportOnce(name, "no emoji picture for these characters");
    return p;
  }
  auto it = svgs_.find(name);
  if (it == svgs_.end()) {
    auto svg = std::make_unique<SvgPicture>();
    const std::string path = assets_.spritePath(name);
    std::ifstream in(path, std::ios::binary);
    std::string error;
    if (!in) {
      reportOnce(name, "cannot read " + path);
      svg.reset();
    } else {
      std::stringstream ss;
      ss << in.rdbuf();
      if (!svg->load(ss.str(), error)) {
        reportOnce(name, path + ": " + error);
        svg.reset();
      }
    }
    it = svgs_.emplace(name, std::move(svg)).first;
  }
  if (!it->second) return {};
  std::string error;
  Pixels p = it->second->render(w, h, error);
  if (p.empty()) reportOnce(name, error.empty() ? "cannot draw" : error);
  return p;
}

SDL_Texture* SpriteCache::get(const std::string& name, glm::vec2 pixels, bool white) {
  if (name.empty()) return white_;
  const int w = std::min(maxSize_, sizeBucket(pixels.x));
  const int h = std::min(maxSize_, sizeBucket(pixels.y));
  std::string key = name;
  key += '|';
  key += std::to_string(w);
  key += 'x';
  key += std::to_string(h);
  if (white) key += "|w";
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    if (reported_.count(name)) return nullptr;
    Pixels p = rasterize(name, w, h);
    if (p.empty()) return nullptr;
    if (white) p = whiteSilhouette(p);
    SDL_Texture* t = makeTexture(renderer_, p);
    if (!t) {
      reportOnce(name, std::string("cannot make a texture: ") + SDL_GetError());
      return nullptr;
    }
    ++rasterized_;
    Entry e{t, static_cast<size_t>(p.w) * p.h * 4, frame_};
    bytes_ += e.bytes;
    it = entries_.emplace(std::move(key), e).first;
  }
  it->second.lastUsed = frame_;
  return it->second.texture;
}

SDL_Texture* SpriteCache::shape(Shape s) {
  auto it = shapes_.find(s);
  if (it != shapes_.end()) return it->second;
  SDL_Texture* t = makeTexture(renderer_, renderShape(s, 64));
  shapes_[s] = t;
  return t;
}

void SpriteCache::endFrame() {
  ++frame_;
  if (frame_ % 30) return;
  const uint64_t keep = bytes_ > kBudgetBytes ? kKeepFramesOverBudget : kKeepFrames;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > keep) {
      SDL_DestroyTexture(it->second.texture);
      bytes_ -= it->second.bytes;
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

SpriteCache::Stats SpriteCache::stats() const { return {rasterized_, entries_.size(), bytes_}; }

}  // namespace salon::desktop
