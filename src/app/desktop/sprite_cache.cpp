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
// Pictures unused for this many frames go; sooner when the cache is over budget.
constexpr uint64_t kKeepFrames = 600;
constexpr uint64_t kKeepFramesOverBudget = 30;
constexpr size_t kBudgetBytes = 96u << 20;
constexpr size_t kMaxPages = 12;  // 4 MB each
}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, const engine::Assets& assets) : renderer_(renderer), assets_(assets) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
    maxSize_ = std::min({kMaxRasterSize, info.max_texture_width, info.max_texture_height});
}

SpriteCache::~SpriteCache() { clear(); }

void SpriteCache::clear() {
  for (auto& [key, e] : entries_) free(e);
  entries_.clear();
  for (auto& [shape, e] : shapes_) free(e);
  shapes_.clear();
  free(white_);
  pages_.clear();
  bytes_ = 0;
}

bool SpriteCache::place(const Pixels& p, Entry& e) {
  if (p.w <= AtlasPage::kLargest && p.h <= AtlasPage::kLargest) {
    for (auto& page : pages_)
      if (Region r = page->add(p)) {
        e.region = r;
        e.page = page.get();
        return true;
      }
    if (pages_.size() < kMaxPages) {
      auto page = std::make_unique<AtlasPage>(renderer_);
      if (page->ok()) {
        Region r = page->add(p);
        pages_.push_back(std::move(page));
        if (r) {
          e.region = r;
          e.page = pages_.back().get();
          return true;
        }
      }
    }
  }
  SDL_Texture* t = makeTexture(renderer_, p);
  if (!t) return false;
  e.region = {t, {0, 0, 1, 1}};
  e.page = nullptr;
  return true;
}

void SpriteCache::free(Entry& e) {
  if (e.page)
    e.page->release();
  else if (e.region.texture)
    SDL_DestroyTexture(e.region.texture);
  e.region = {};
  e.page = nullptr;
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

Region SpriteCache::get(const std::string& name, glm::vec2 pixels, bool white) {
  if (name.empty()) return this->white();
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
    if (reported_.count(name)) return {};
    Pixels p = rasterize(name, w, h);
    if (p.empty()) return {};
    if (white) p = whiteSilhouette(p);
    Entry e;
    if (!place(p, e)) {
      reportOnce(name, std::string("cannot make a texture: ") + SDL_GetError());
      return {};
    }
    ++rasterized_;
    e.bytes = static_cast<size_t>(p.w) * p.h * 4;
    bytes_ += e.bytes;
    it = entries_.emplace(std::move(key), e).first;
  }
  it->second.lastUsed = frame_;
  return it->second.region;
}

Region SpriteCache::white() {
  if (!white_.region && place(Pixels{4, 4, std::vector<uint32_t>(16, 0xffffffffu)}, white_)) {
    // Sampled only in its middle, so that filtering sees nothing but white.
    const glm::vec2 a = white_.region.map({0.375f, 0.375f}), b = white_.region.map({0.625f, 0.625f});
    white_.region.uv = {a.x, a.y, b.x, b.y};
  }
  return white_.region;
}

Region SpriteCache::shape(Shape s) {
  auto it = shapes_.find(s);
  if (it != shapes_.end()) return it->second.region;
  Entry& e = shapes_[s];
  place(renderShape(s, 64), e);
  return e.region;
}

void SpriteCache::endFrame() {
  ++frame_;
  if (frame_ % 30) return;
  const uint64_t keep = bytes_ > kBudgetBytes ? kKeepFramesOverBudget : kKeepFrames;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > keep) {
      bytes_ -= it->second.bytes;
      free(it->second);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

SpriteCache::Stats SpriteCache::stats() const { return {rasterized_, entries_.size(), pages_.size(), bytes_}; }

}  // namespace salon::desktop
