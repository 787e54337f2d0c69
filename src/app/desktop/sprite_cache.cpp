#include "app/desktop/sprite_cache.h"

#include <algorithm>
#include <chrono>
#include <cmath>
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
constexpr size_t kMaxPages = 12;  // 4 MB each
constexpr size_t kPageBytes = static_cast<size_t>(AtlasPage::kSize) * AtlasPage::kSize * 4;
// A parsed document takes up to this many times its size; the parses of one picture's
// bands, made side by side, are held to about this much.
constexpr size_t kParseRatio = 25;
constexpr size_t kParseBytesPerPicture = 8u << 20;

std::string keyOf(const std::string& name, int w, int h, bool white) {
  std::string key = name;
  key += '|';
  key += std::to_string(w);
  key += 'x';
  key += std::to_string(h);
  if (white) key += "|w";
  return key;
}
}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, const engine::Assets& assets) : renderer_(nullptr), assets_(assets) {
  if (renderer) setRenderer(renderer);
}

void SpriteCache::setRenderer(SDL_Renderer* renderer) {
  renderer_ = renderer;
  SDL_RendererInfo info{};
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0 &&
      info.max_texture_height > 0)
    maxSize_ = std::min({kMaxRasterSize, info.max_texture_width, info.max_texture_height});
}

void SpriteCache::prefetch(const std::string& name, glm::vec2 pixels, bool white) {
  if (name.empty() || name.rfind(kEmojiPrefix, 0) == 0) return;
  const int w = std::min(maxSize_, sizeBucket(pixels.x));
  const int h = std::min(maxSize_, sizeBucket(pixels.y));
  const std::string key = keyOf(name, w, h, white);
  if (entries_.count(key) || pending_.count(key)) return;
  auto doc = document(name);
  if (!doc) return;
  request(key, white ? name + "|w" : name, name, doc, w, h, white, false);
  prefetched_.insert(key);
  wanted_.push_back(key);
}

SpriteCache::~SpriteCache() {
  worker_.reset();  // stops it before the pictures go
  clear();
}

void SpriteCache::clear() {
  for (auto& [key, e] : entries_) free(e);
  entries_.clear();
  families_.clear();
  if (worker_) {
    worker_->cancel(std::vector<std::string>(pending_.begin(), pending_.end()));
    while (!worker_->waitIdle()) worker_->take();  // what is being drawn comes back to nothing
    worker_->take();
  }
  pending_.clear();
  prefetched_.clear();
  assemblies_.clear();
  asked_.clear();
  deferred_ = settleNow_ = false;
  for (auto& [shape, e] : shapes_) free(e);
  shapes_.clear();
  free(white_);
  pages_.clear();
  bytes_ = 0;
}

bool SpriteCache::place(const Pixels& p, Entry& e) {
  if (p.w <= AtlasPage::kLargest && p.h <= AtlasPage::kLargest) {
    for (auto& page : pages_)
      if (Region r = page->add(p, &e.slot)) {
        e.region = r;
        e.page = page.get();
        return true;
      }
    if (pages_.size() < kMaxPages) {
      auto page = std::make_unique<AtlasPage>(renderer_);
      if (page->ok()) {
        Region r = page->add(p, &e.slot);
        pages_.push_back(std::move(page));
        bytes_ += kPageBytes;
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
  e.bytes = static_cast<size_t>(p.w) * p.h * 4;
  return true;
}

void SpriteCache::free(Entry& e) {
  if (e.page)
    e.page->release(e.slot);
  else if (e.region.texture)
    SDL_DestroyTexture(e.region.texture);
  e.region = {};
  e.page = nullptr;
  e.bytes = 0;
}

void SpriteCache::reportOnce(const std::string& name, const std::string& what) {
  if (reported_.insert(name).second) std::fprintf(stderr, "nail-salon: sprite \"%s\": %s\n", name.c_str(), what.c_str());
}

std::shared_ptr<const std::string> SpriteCache::document(const std::string& name) {
  auto it = documents_.find(name);
  if (it != documents_.end()) return it->second;
  const std::string path = assets_.spritePath(name);
  std::ifstream in(path, std::ios::binary);
  std::shared_ptr<const std::string> doc;
  if (in) {
    std::stringstream ss;
    ss << in.rdbuf();
    doc = std::make_shared<const std::string>(ss.str());
  } else {
    reportOnce(name, "cannot read " + path);
  }
  documents_.emplace(name, doc);
  return doc;
}

Pixels SpriteCache::rasterize(const std::string& name, int w, int h) {
  if (name.rfind(kEmojiPrefix, 0) == 0) {
    Pixels p = renderEmoji(name.substr(6), w, h);
    if (p.empty()) reportOnce(name, "no emoji picture for these characters");
    return p;
  }
  auto it = svgs_.find(name);
  if (it == svgs_.end()) {
    // The documents drawn longest ago go (parsing again is quick), as on the workers;
    // unusable ones stay known.
    for (;;) {
      size_t count = 0, bytes = 0;
      auto oldest = svgs_.end();
      for (auto k = svgs_.begin(); k != svgs_.end(); ++k) {
        if (!k->second.picture) continue;
        ++count;
        bytes += k->second.picture->bytes();
        if (oldest == svgs_.end() || k->second.used < oldest->second.used) oldest = k;
      }
      if (oldest == svgs_.end() ||
          (count < SvgWorker::kDocumentsPerThread && bytes <= SvgWorker::kDocumentBytesPerThread))
        break;
      svgs_.erase(oldest);
    }
    auto svg = std::make_unique<SvgPicture>();
    std::string error;
    auto doc = document(name);
    if (!doc) {
      svg.reset();
    } else if (!svg->load(*doc, error)) {
      reportOnce(name, assets_.spritePath(name) + ": " + error);
      svg.reset();
    }
    it = svgs_.emplace(name, Parsed{std::move(svg), 0}).first;
  }
  it->second.used = ++parses_;
  if (!it->second.picture) return {};
  std::string error;
  Pixels p = it->second.picture->render(w, h, error);
  if (p.empty()) reportOnce(name, error.empty() ? "cannot draw" : error);
  return p;
}

Region SpriteCache::store(const std::string& key, const std::string& family, Pixels p) {
  Entry e;
  if (!place(p, e)) {
    reportOnce(family, std::string("cannot make a texture: ") + SDL_GetError());
    return {};
  }
  e.w = p.w;
  e.h = p.h;
  return file(key, family, e);
}

Region SpriteCache::file(const std::string& key, const std::string& family, Entry e) {
  ++rasterized_;
  e.lastUsed = frame_;
  auto [it, fresh] = entries_.emplace(key, e);
  if (!fresh) {  // made twice (a preview asked again): keep the first
    free(e);
  } else {
    bytes_ += e.bytes;
  }
  families_[family].insert(key);
  return it->second.region;
}

Region SpriteCache::standIn(const std::string& family, int w, int h) {
  auto f = families_.find(family);
  if (f == families_.end()) return {};
  Entry* best = nullptr;
  double bestScore = 1e30;
  for (auto k = f->second.begin(); k != f->second.end();) {
    auto it = entries_.find(*k);
    if (it == entries_.end()) {  // freed since
      k = f->second.erase(k);
      continue;
    }
    const double ratio = std::log(static_cast<double>(it->second.w) * it->second.h / (static_cast<double>(w) * h));
    const double score = ratio >= 0 ? ratio : -2 * ratio;  // a sharper picture beats a blurred one
    if (score < bestScore) {
      bestScore = score;
      best = &it->second;
    }
    ++k;
  }
  if (!best) return {};
  best->lastUsed = frame_;
  return best->region;
}

void SpriteCache::request(const std::string& key, const std::string& family, const std::string& name,
                          std::shared_ptr<const std::string> doc, int w, int h, bool white, bool urgent) {
  if (!worker_) worker_ = std::make_unique<SvgWorker>(0, kMaxBytesInFlight);
  pending_.insert(key);
  ++requested_;
  const uint64_t ticket = ++tickets_;
  // Bands of at most kBandPixels (what a thread has in hand at once is about twice a
  // band), and at least one a thread.
  // Each band's thread parses the document: a big document is made in fewer bands.
  const long long pixels = static_cast<long long>(w) * h;
  const int parses = static_cast<int>(std::max<size_t>(1, kParseBytesPerPicture / (kParseRatio * std::max<size_t>(1, doc->size()))));
  const int bands = pixels > kBandPixels
                        ? std::clamp(static_cast<int>(std::max<long long>((pixels + kBandPixels - 1) / kBandPixels,
                                                                          worker_->threads())),
                                     1, std::max(1, std::min(h / 16, parses)))
                        : 1;
  if (bands == 1) {
    assemblies_.erase(key);
    worker_->request({key, family, name, doc, w, h, white, 0, 0, ticket}, urgent);
    return;
  }
  Assembly& a = assemblies_[key];
  a = Assembly{};
  a.w = w;
  a.h = h;
  a.rowsLeft = h;
  a.ticket = ticket;
  for (int i = 0; i < bands; ++i) {
    const int y0 = h * i / bands, y1 = h * (i + 1) / bands;
    worker_->request({key, family, name, doc, w, h, white, y0, y1 - y0, ticket}, urgent);
  }
}

bool SpriteCache::addBand(Assembly& a, SvgWorker::Done& d) {
  if (d.pixels.empty() || d.pixels.w != a.w || d.pixels.h != d.bandRows || d.bandY < 0 || d.bandY + d.bandRows > a.h)
    return false;
  if (renderer_ && !a.texture && a.pixels.empty()) {
    a.texture.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, a.w, a.h));
    if (a.texture) {
      SDL_SetTextureBlendMode(a.texture.get(), SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(a.texture.get(), SDL_ScaleModeLinear);
    }
  }
  if (a.texture) {
    const SDL_Rect rows{0, d.bandY, a.w, d.bandRows};
    if (SDL_UpdateTexture(a.texture.get(), &rows, d.pixels.argb.data(), a.w * 4) != 0) return false;
  } else {
    if (a.pixels.empty()) {  // no renderer yet (or no texture): the rows wait in memory
      a.pixels.w = a.w;
      a.pixels.h = a.h;
      a.pixels.argb.assign(static_cast<size_t>(a.w) * a.h, 0);
    }
    std::copy(d.pixels.argb.begin(), d.pixels.argb.end(),
              a.pixels.argb.begin() + static_cast<std::ptrdiff_t>(d.bandY) * a.w);
  }
  a.rowsLeft -= d.bandRows;
  return true;
}

void SpriteCache::drop(const std::string& key) {
  if (worker_) worker_->cancel({key});
  pending_.erase(key);
  prefetched_.erase(key);
  assemblies_.erase(key);
}

void SpriteCache::collect() {
  if (!worker_) return;
  for (SvgWorker::Done& d : worker_->take()) {
    if (!pending_.count(d.key)) continue;  // given up on since
    const bool prefetched = prefetched_.count(d.key) > 0;
    // Made for a size that nothing drew last frame: the zoom that asked for it has moved on.
    if (!prefetched && std::find(wanted_.begin(), wanted_.end(), d.key) == wanted_.end()) {
      drop(d.key);
      continue;
    }
    if (d.bandRows > 0) {
      auto it = assemblies_.find(d.key);
      if (it == assemblies_.end() || it->second.ticket != d.ticket) continue;  // an older request's band
      Assembly& a = it->second;
      if (!addBand(a, d)) {
        if (d.error.empty()) d.error = d.pixels.empty() ? "cannot draw" : std::string("cannot fill a texture: ") + SDL_GetError();
        drop(d.key);
        reportOnce(d.name, d.error);
        continue;
      }
      if (a.rowsLeft > 0) continue;
      pending_.erase(d.key);
      prefetched_.erase(d.key);
      if (a.texture) {
        Entry e;
        e.region = {a.texture.release(), {0, 0, 1, 1}};
        e.bytes = static_cast<size_t>(a.w) * a.h * 4;
        e.w = a.w;
        e.h = a.h;
        assemblies_.erase(it);
        file(d.key, d.family, e);
      } else {
        Pixels p = std::move(a.pixels);
        assemblies_.erase(it);
        store(d.key, d.family, std::move(p));
      }
      continue;
    }
    pending_.erase(d.key);
    prefetched_.erase(d.key);
    if (d.pixels.empty()) {
      reportOnce(d.name, d.error.empty() ? "cannot draw" : d.error);
      continue;
    }
    store(d.key, d.family, std::move(d.pixels));
  }
}

void SpriteCache::beginFrame() {
  syncSpentMs_ = 0;
  deferred_ = false;
  missing_ = false;
  missingKeys_.clear();
  collect();
  // Sizes that nothing drew last frame are not made any more: a zoom passes through
  // many sizes and needs only the one it ends at.
  if (worker_ && !pending_.empty()) {
    std::vector<std::string> unwanted;
    for (const std::string& k : pending_)
      if (std::find(wanted_.begin(), wanted_.end(), k) == wanted_.end()) unwanted.push_back(k);
    if (!unwanted.empty())
      for (const std::string& k : worker_->cancel(unwanted)) {
        pending_.erase(k);
        prefetched_.erase(k);
        assemblies_.erase(k);  // bands still being drawn come back to nothing
      }
  }
  wanted_.clear();
}

void SpriteCache::waitFor(const std::vector<std::string>* keys) {
  if (!worker_) return;
  // The workers hold back while what they made waits here: take it in as it comes.
  while (!(keys ? worker_->waitFor(*keys) : worker_->waitIdle())) collect();
  collect();
}

void SpriteCache::finish() {
  waitFor(nullptr);
  settleNow_ = deferred_;
}

void SpriteCache::finishMissing() { waitFor(&missingKeys_); }

Region SpriteCache::get(const std::string& name, glm::vec2 pixels, bool white) {
  if (name.empty()) return this->white();
  const int w = std::min(maxSize_, sizeBucket(pixels.x));
  const int h = std::min(maxSize_, sizeBucket(pixels.y));
  const std::string family = white ? name + "|w" : name;
  const std::string key = keyOf(name, w, h, white);
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsed = frame_;
    return it->second.region;
  }
  if (reported_.count(name)) return {};
  if (name.rfind(kEmojiPrefix, 0) == 0) {
    Pixels p = rasterizeTimed(name, w, h);
    if (p.empty()) return {};
    if (white) whiten(p);
    return store(key, family, std::move(p));
  }
  const bool small = w * h <= kSyncPixels;
  // A size with another one to stand in for it (a zoom passing by) waits until it has
  // been asked for a few frames in a row, then goes to the workers even when small: the
  // sizes a zoom leaves behind are never made.
  Region stand = standIn(family, w, h);
  if (stand && !settleNow_ && !pending_.count(key)) {
    auto [it, fresh] = asked_.try_emplace(key);
    Asked& a = it->second;
    if (fresh || (a.last != frame_ && a.last + 1 != frame_)) a.first = frame_;  // a new run of frames
    a.last = frame_;
    if (frame_ - a.first < kSettleFrames - 1) {
      deferred_ = true;
      return stand;
    }
  }
  if (small && !stand && syncSpentMs_ < kSyncBudgetMs && !pending_.count(key)) {
    Pixels p = rasterizeTimed(name, w, h);
    if (p.empty()) return {};
    if (white) whiten(p);
    return store(key, family, std::move(p));
  }
  // On the worker; meanwhile the nearest size there is, or (if there is time) a small preview.
  auto doc = document(name);
  if (!doc) return {};
  asked_.erase(key);
  const bool previewNow = !stand && !small && syncSpentMs_ < kSyncBudgetMs && !prefetched_.count(key);
  if (!pending_.count(key)) request(key, family, name, doc, w, h, white, !stand && !previewNow);
  wanted_.push_back(key);
  if (stand) return stand;
  if (!previewNow) {
    missing_ = true;
    missingKeys_.push_back(key);
    return {};
  }
  const double shrink = std::sqrt(static_cast<double>(kSyncPixels) / (static_cast<double>(w) * h));
  const int pw = std::max(1, static_cast<int>(w * shrink)), ph = std::max(1, static_cast<int>(h * shrink));
  Pixels p = rasterizeTimed(name, pw, ph);
  if (p.empty()) return {};
  if (white) whiten(p);
  return store(keyOf(name, pw, ph, white), family, std::move(p));
}

Pixels SpriteCache::rasterizeTimed(const std::string& name, int w, int h) {
  const auto t0 = std::chrono::steady_clock::now();
  Pixels p = rasterize(name, w, h);
  syncSpentMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return p;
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
  settleNow_ = false;
  if (frame_ % 30) return;
  for (auto it = asked_.begin(); it != asked_.end();) it = it->second.last + 2 < frame_ ? asked_.erase(it) : std::next(it);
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
  // Pages left empty go, but the first: their space is only ever used again all at once.
  for (size_t i = pages_.size(); i-- > 1;)
    if (pages_[i]->live() == 0) {
      pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(i));
      bytes_ -= kPageBytes;
    }
}

SpriteCache::Stats SpriteCache::stats() const {
  return {rasterized_, entries_.size(), pages_.size(), bytes_, pending_.size(), requested_,
          worker_ ? worker_->peakBytesInFlight() : 0};
}

}  // namespace salon::desktop
