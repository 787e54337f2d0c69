#include "app/desktop/sprite_cache.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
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
constexpr uint64_t kKeepFramesOverBudget = 3;
constexpr size_t kMaxPages = 24;  // 1 MB each
constexpr size_t kPageBytes = static_cast<size_t>(AtlasPage::kSize) * AtlasPage::kSize * 4;
// A parsed document takes up to this many times its size; the parses of one picture's
// bands, made side by side, are held to about this much.
constexpr size_t kParseRatio = 25;
constexpr size_t kParseBytesPerPicture = 8u << 20;
constexpr uint64_t kKeepParsedFrames = 120;

// sizeBucket() without its cap: the size steps of a picture drawn bigger than a texture
// may be (only a part of it is made).
int wholeBucket(float pixels, int most) {
  if (!(pixels > kMaxRasterSize)) return sizeBucket(pixels);
  const double steps = std::ceil(std::log2(std::min<double>(pixels, most)) * 4 - 1e-9);
  return std::min(most, static_cast<int>(std::ceil(std::exp2(steps / 4) - 1e-6)));
}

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
  const Want want = wantWhole(name, pixels, white);
  if (entries_.count(want.key) || pending_.count(want.key)) return;
  auto doc = document(name);
  if (!doc) return;
  request(want, doc, false);
  prefetched_.insert(want.key);
  wanted_.push_back(want.key);
}

bool SpriteCache::makeAhead(const std::string& name, glm::vec2 pixels, bool white) {
  if (name.empty() || name.rfind(kEmojiPrefix, 0) == 0 || bytes_ > kBudgetBytes) return false;
  const Want want = wantWhole(name, pixels, white);
  if (auto it = entries_.find(want.key); it != entries_.end()) {
    if (it->second.ahead) it->second.lastUsed = frame_;
    return true;
  }
  if (!pending_.empty() || bytes_ + static_cast<size_t>(want.w) * want.h * 4 > kBudgetBytes) return false;
  prefetch(name, pixels, white);
  return pending_.count(want.key) > 0;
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
  arrived_.clear();
  arrivedBytes_ = 0;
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
  std::string error;
  const SvgPicture* svg = svgs_.get(name, document(name).get(), frame_, error);
  if (!svg) {
    if (!error.empty()) reportOnce(name, assets_.spritePath(name) + ": " + error);
    return {};
  }
  Pixels p = svg->render(w, h, error);
  if (p.empty()) reportOnce(name, error.empty() ? "cannot draw" : error);
  return p;
}

Region SpriteCache::store(const std::string& key, const std::string& family, Pixels p, glm::vec4 part, bool ahead) {
  Entry e;
  e.part = part;
  e.ahead = ahead;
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

Region SpriteCache::standIn(const Want& want, glm::vec4& part) {
  auto f = families_.find(want.family);
  if (f == families_.end()) return {};
  Entry* best = nullptr;
  double bestScore = 1e30;
  constexpr float kSlack = 1e-4f;
  for (auto k = f->second.begin(); k != f->second.end();) {
    auto it = entries_.find(*k);
    if (it == entries_.end()) {  // freed since
      k = f->second.erase(k);
      continue;
    }
    ++k;
    const Entry& e = it->second;
    const glm::vec4 p = e.part;
    if (p.x > want.part.x + kSlack || p.y > want.part.y + kSlack || p.z < want.part.z - kSlack ||
        p.w < want.part.w - kSlack)
      continue;  // does not hold all that is wanted
    // Sizes compared as the whole picture's.
    const double whole = static_cast<double>(e.w) / std::max(1e-6f, p.z - p.x) * e.h / std::max(1e-6f, p.w - p.y);
    const double ratio = std::log(whole / (static_cast<double>(want.wholeW) * want.wholeH));
    const double score = ratio >= 0 ? ratio : -2 * ratio;  // a sharper picture beats a blurred one
    if (score < bestScore) {
      bestScore = score;
      best = &it->second;
    }
  }
  if (!best) return {};
  best->lastUsed = frame_;
  part = best->part;
  return best->region;
}

void SpriteCache::request(const Want& want, std::shared_ptr<const std::string> doc, bool urgent) {
  if (!worker_) worker_ = std::make_unique<SvgWorker>(0, kMaxBytesInFlight);
  pending_.insert(want.key);
  ++requested_;
  const uint64_t ticket = ++tickets_;
  const int w = want.w, h = want.h;
  // Bands of at most kBandPixels (what a thread has in hand at once is about twice a
  // band), and at least one a thread. Each band's thread parses the document: a big
  // document is made in fewer bands.
  const long long pixels = static_cast<long long>(w) * h;
  const int parses =
      static_cast<int>(std::max<size_t>(1, kParseBytesPerPicture / (kParseRatio * std::max<size_t>(1, doc->size()))));
  const int bands = pixels > kBandPixels
                        ? std::clamp(static_cast<int>(std::max<long long>((pixels + kBandPixels - 1) / kBandPixels,
                                                                          worker_->threads())),
                                     1, std::max(1, std::min(h / 16, parses)))
                        : 1;
  SvgWorker::Job job{want.key, want.family, want.name, doc, want.wholeW, want.wholeH, want.white, 0, 0, ticket};
  if (bands == 1 && want.whole()) {
    assemblies_.erase(want.key);
    worker_->request(job, urgent);
    return;
  }
  Assembly& a = assemblies_[want.key];
  a = Assembly{};
  a.w = w;
  a.h = h;
  a.top = want.y0;
  a.part = want.part;
  a.rowsLeft = h;
  a.ticket = ticket;
  if (!want.whole()) {
    job.partX = want.x0;
    job.partCols = w;
  }
  for (int i = 0; i < bands; ++i) {
    const int y0 = h * i / bands, y1 = h * (i + 1) / bands;
    job.bandY = want.y0 + y0;
    job.bandRows = y1 - y0;
    worker_->request(job, urgent);
  }
}

bool SpriteCache::addBand(Assembly& a, SvgWorker::Done& d) {
  const int y = d.bandY - a.top;  // in the picture being made
  if (d.pixels.empty() || d.pixels.w != a.w || d.pixels.h != d.bandRows || y < 0 || y + d.bandRows > a.h) return false;
  if (renderer_ && !a.texture && a.pixels.empty()) a.texture.reset(makePictureTexture(renderer_, a.w, a.h));
  if (a.texture) {
    const SDL_Rect rows{0, y, a.w, d.bandRows};
    if (SDL_UpdateTexture(a.texture.get(), &rows, d.pixels.argb.data(), a.w * 4) != 0) return false;
  } else {
    if (a.pixels.empty()) {  // no renderer yet (or no texture): the rows wait in memory
      a.pixels.w = a.w;
      a.pixels.h = a.h;
      a.pixels.argb.assign(static_cast<size_t>(a.w) * a.h, 0);
    }
    std::copy(d.pixels.argb.begin(), d.pixels.argb.end(), a.pixels.argb.begin() + static_cast<std::ptrdiff_t>(y) * a.w);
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

void SpriteCache::collect(double budgetMs) {
  if (!worker_) return;
  // What waits here counts against the workers' cap: past it they hold back until it is in.
  if (arrivedBytes_ < kMaxBytesInFlight)
    for (SvgWorker::Done& d : worker_->take()) {
      arrivedBytes_ += d.bytes;
      arrived_.push_back(std::move(d));
    }
  if (arrived_.empty()) return;
  // Sizes drawn last frame with a stand-in or left out go first; pictures made ahead wait.
  std::stable_partition(arrived_.begin(), arrived_.end(), [&](const SvgWorker::Done& d) {
    return !prefetched_.count(d.key) && std::find(wanted_.begin(), wanted_.end(), d.key) != wanted_.end();
  });
  const auto start = std::chrono::steady_clock::now();
  // At least one a frame, so that a picture dearer than the budget still comes.
  do {
    SvgWorker::Done d = std::move(arrived_.front());
    arrived_.pop_front();
    arrivedBytes_ -= std::min(arrivedBytes_, d.bytes);
    takeIn(d);
  } while (!arrived_.empty() &&
           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() < budgetMs);
  // The batch is in: what it took on the workers goes back to the system.
  if (arrived_.empty() && worker_->idle()) worker_->handBackMemory();
}

void SpriteCache::takeIn(SvgWorker::Done& d) {
  if (!pending_.count(d.key)) return;  // given up on since
  const bool prefetched = prefetched_.count(d.key) > 0;
  // Made for a size that nothing drew last frame: the zoom that asked for it has moved on.
  if (!prefetched && std::find(wanted_.begin(), wanted_.end(), d.key) == wanted_.end()) {
    drop(d.key);
    return;
  }
  if (d.bandRows > 0) {
    auto it = assemblies_.find(d.key);
    if (it == assemblies_.end() || it->second.ticket != d.ticket) return;  // an older request's band
    Assembly& a = it->second;
    if (!addBand(a, d)) {
      if (d.error.empty()) d.error = d.pixels.empty() ? "cannot draw" : std::string("cannot fill a texture: ") + SDL_GetError();
      drop(d.key);
      reportOnce(d.name, d.error);
      return;
    }
    if (a.rowsLeft > 0) return;
    pending_.erase(d.key);
    prefetched_.erase(d.key);
    if (a.texture) {
      Entry e;
      e.region = {a.texture.release(), {0, 0, 1, 1}};
      e.bytes = static_cast<size_t>(a.w) * a.h * 4;
      e.w = a.w;
      e.h = a.h;
      e.part = a.part;
      e.ahead = prefetched;
      assemblies_.erase(it);
      file(d.key, d.family, e);
    } else {
      Pixels p = std::move(a.pixels);
      const glm::vec4 part = a.part;
      assemblies_.erase(it);
      store(d.key, d.family, std::move(p), part, prefetched);
    }
    return;
  }
  pending_.erase(d.key);
  prefetched_.erase(d.key);
  if (d.pixels.empty()) {
    reportOnce(d.name, d.error.empty() ? "cannot draw" : d.error);
    return;
  }
  store(d.key, d.family, std::move(d.pixels), {0, 0, 1, 1}, prefetched);
}

void SpriteCache::beginFrame() {
  syncSpentMs_ = 0;
  deferred_ = false;
  missing_ = false;
  missingKeys_.clear();
  const auto start = std::chrono::steady_clock::now();
  collect(takeInBudgetMs_);
  takeInMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // Sizes that nothing drew last frame are not made any more: a zoom passes through
  // many sizes and needs only the one it ends at. Pictures asked for ahead of need are.
  if (worker_ && !pending_.empty()) {
    std::vector<std::string> unwanted;
    for (const std::string& k : pending_)
      if (!prefetched_.count(k) && std::find(wanted_.begin(), wanted_.end(), k) == wanted_.end()) unwanted.push_back(k);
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
  constexpr double kAll = std::numeric_limits<double>::infinity();
  while (!(keys ? worker_->waitFor(*keys) : worker_->waitIdle())) collect(kAll);
  collect(kAll);
}

void SpriteCache::finish() {
  waitFor(nullptr);
  settleNow_ = deferred_;
}

void SpriteCache::finishMissing() { waitFor(&missingKeys_); }

SpriteCache::Want SpriteCache::wantWhole(const std::string& name, glm::vec2 pixels, bool white) const {
  Want want;
  want.name = name;
  want.family = white ? name + "|w" : name;
  want.w = want.wholeW = std::min(maxSize_, sizeBucket(pixels.x));
  want.h = want.wholeH = std::min(maxSize_, sizeBucket(pixels.y));
  want.key = keyOf(name, want.w, want.h, white);
  want.white = white;
  return want;
}

Region SpriteCache::get(const std::string& name, glm::vec2 pixels, bool white) {
  if (name.empty()) return this->white();
  glm::vec4 part;
  return fetch(wantWhole(name, pixels, white), part);
}

namespace {
// Where a point of the view is on the picture drawn over `quad` (u right, v down).
bool onPicture(const std::array<glm::vec2, 4>& q, glm::vec2 p, glm::vec2& uv) {
  const glm::vec2 across = q[2] - q[3], down = q[0] - q[3], d = p - q[3];
  const float det = across.x * down.y - across.y * down.x;
  if (!(std::abs(det) > 1e-6f)) return false;
  uv = {(d.x * down.y - d.y * down.x) / det, (across.x * d.y - across.y * d.x) / det};
  return true;
}
}  // namespace

Region SpriteCache::getInView(const std::string& name, const std::array<glm::vec2, 4>& quad, glm::vec2 view,
                              glm::vec4& part) {
  part = {0, 0, 1, 1};
  if (name.empty()) return this->white();
  const glm::vec2 pixels = quadPixelSize(quad);
  Want want = wantWhole(name, pixels, false);
  const int wholeW = wholeBucket(pixels.x, kMaxWholeSize), wholeH = wholeBucket(pixels.y, kMaxWholeSize);
  if (static_cast<double>(wholeW) * wholeH <= kPartPixels || name.rfind(kEmojiPrefix, 0) == 0) return fetch(want, part);
  // The view's corners on the picture: what of it is in view, in steps of the grid.
  glm::vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  for (glm::vec2 corner : {glm::vec2{0, 0}, glm::vec2{view.x, 0}, view, glm::vec2{0, view.y}}) {
    glm::vec2 uv;
    if (!onPicture(quad, corner, uv)) return fetch(want, part);
    lo = glm::min(lo, uv);
    hi = glm::max(hi, uv);
  }
  const float g = kPartGrid;
  const int gx0 = clampedInt(std::floor(lo.x * g), 0, kPartGrid - 1);
  const int gy0 = clampedInt(std::floor(lo.y * g), 0, kPartGrid - 1);
  const int gx1 = clampedInt(std::ceil(hi.x * g), gx0 + 1, kPartGrid);
  const int gy1 = clampedInt(std::ceil(hi.y * g), gy0 + 1, kPartGrid);
  const int x0 = wholeW * gx0 / kPartGrid, x1 = wholeW * gx1 / kPartGrid;
  const int y0 = wholeH * gy0 / kPartGrid, y1 = wholeH * gy1 / kPartGrid;
  const int w = x1 - x0, h = y1 - y0;
  if (static_cast<double>(w) * h > kPartShare * wholeW * wholeH || w > maxSize_ || h > maxSize_ || w <= 0 || h <= 0)
    return fetch(want, part);
  want.w = w;
  want.h = h;
  want.wholeW = wholeW;
  want.wholeH = wholeH;
  want.x0 = x0;
  want.y0 = y0;
  want.part = {static_cast<float>(x0) / wholeW, static_cast<float>(y0) / wholeH, static_cast<float>(x1) / wholeW,
               static_cast<float>(y1) / wholeH};
  want.key = keyOf(name, wholeW, wholeH, false) + '@' + std::to_string(gx0) + ',' + std::to_string(gy0) + ',' +
             std::to_string(gx1) + ',' + std::to_string(gy1);
  Region r = fetch(want, part);
  keepStandIn(want);
  return r;
}

void SpriteCache::keepStandIn(const Want& part) {
  const Want whole = wantWhole(part.name, {part.wholeW / 4.f, part.wholeH / 4.f}, part.white);
  if (auto it = entries_.find(whole.key); it != entries_.end()) {
    it->second.lastUsed = frame_;
    return;
  }
  if (!pending_.count(whole.key)) {
    // Made once the part is: not in the same batch of pictures as it.
    if (reported_.count(part.name) || !entries_.count(part.key)) return;
    auto doc = document(part.name);
    if (!doc) return;
    request(whole, doc, false);
  }
  wanted_.push_back(whole.key);
}

std::array<glm::vec2, 4> SpriteCache::partOf(const std::array<glm::vec2, 4>& q, glm::vec4 part) {
  // Corners bottom-left, bottom-right, top-right, top-left; the picture's v grows down
  // from the top-left corner.
  const glm::vec2 across = q[2] - q[3], down = q[0] - q[3];
  auto at = [&](float u, float v) { return q[3] + u * across + v * down; };
  return {at(part.x, part.w), at(part.z, part.w), at(part.z, part.y), at(part.x, part.y)};
}

Region SpriteCache::fetch(const Want& want, glm::vec4& part) {
  const std::string& name = want.name;
  const std::string& key = want.key;
  const std::string& family = want.family;
  const int w = want.w, h = want.h;
  part = want.part;
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsed = frame_;
    it->second.ahead = false;
    return it->second.region;
  }
  if (reported_.count(name)) return {};
  if (name.rfind(kEmojiPrefix, 0) == 0) {
    Pixels p = rasterizeTimed(name, w, h);
    if (p.empty()) return {};
    if (want.white) whiten(p);
    return store(key, family, std::move(p));
  }
  const bool small = w * h <= kSyncPixels;
  // A size with another one to stand in for it (a zoom passing by) waits until it has
  // been asked for a few frames in a row, then goes to the workers even when small: the
  // sizes a zoom leaves behind are never made.
  glm::vec4 standPart;
  Region stand = standIn(want, standPart);
  if (stand && !settleNow_ && !pending_.count(key)) {
    auto [it, fresh] = asked_.try_emplace(key);
    Asked& a = it->second;
    if (fresh || (a.last != frame_ && a.last + 1 != frame_)) a.first = frame_;  // a new run of frames
    a.last = frame_;
    if (frame_ - a.first < kSettleFrames - 1) {
      deferred_ = true;
      part = standPart;
      return stand;
    }
  }
  if (small && !stand && want.whole() && syncSpentMs_ < kSyncBudgetMs && !pending_.count(key)) {
    Pixels p = rasterizeTimed(name, w, h);
    if (p.empty()) return {};
    if (want.white) whiten(p);
    return store(key, family, std::move(p));
  }
  // On the worker; meanwhile the nearest size there is, or (if there is time) a small
  // preview of the whole picture.
  auto doc = document(name);
  if (!doc) return {};
  asked_.erase(key);
  const bool previewNow = !stand && !small && syncSpentMs_ < kSyncBudgetMs && !prefetched_.count(key);
  if (!pending_.count(key)) request(want, doc, !stand && !previewNow);
  wanted_.push_back(key);
  if (stand) {
    part = standPart;
    return stand;
  }
  if (!previewNow) {
    missing_ = true;
    missingKeys_.push_back(key);
    return {};
  }
  const double shrink =
      std::sqrt(static_cast<double>(kSyncPixels) / (static_cast<double>(want.wholeW) * want.wholeH));
  const int pw = std::max(1, static_cast<int>(want.wholeW * shrink)), ph = std::max(1, static_cast<int>(want.wholeH * shrink));
  Pixels p = rasterizeTimed(name, pw, ph);
  if (p.empty()) return {};
  if (want.white) whiten(p);
  part = {0, 0, 1, 1};
  return store(keyOf(name, pw, ph, want.white), family, std::move(p));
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
  const bool tidy = frame_ % 30 == 0;
  if (tidy) {
    for (auto it = asked_.begin(); it != asked_.end();)
      it = it->second.last + 2 < frame_ ? asked_.erase(it) : std::next(it);
    // Documents parsed here and not drawn from for a while go (unusable ones stay known).
    if (frame_ > kKeepParsedFrames) svgs_.forgetDrawnBefore(frame_ - kKeepParsedFrames);
  }
  // Over the budget, what is not drawn goes within a few frames, not at the next tidy.
  if (!tidy && bytes_ <= kBudgetBytes) return;
  const uint64_t keep = bytes_ > kBudgetBytes ? kKeepFramesOverBudget : kKeepFrames;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Made ahead of need and not drawn yet, a picture waits as long as any under budget.
    if (frame_ - it->second.lastUsed > (it->second.ahead ? kKeepFrames : keep)) {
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
          worker_ ? worker_->peakBytesInFlight() : 0, arrived_.size()};
}

}  // namespace salon::desktop
