#include "app/desktop/scene_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/desktop/fingerprint.h"
#include "app/desktop/particles.h"
#include "app/desktop/sprite_cache.h"
#include "app/desktop/window.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace salon::desktop {

namespace {

constexpr size_t kMaxRuns = 8;           // kept pictures of still runs at a time
constexpr uint64_t kForgetFrames = 60;   // kept pictures not drawn for this long go

glm::vec4 unite(glm::vec4 a, glm::vec4 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)}; }
glm::vec4 intersect(glm::vec4 a, glm::vec4 b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
}

template <class T>
void put(std::string& sig, const T& v) {
  sig.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Layer textures come in steps of this many pixels and stay while they are big enough,
// unless they are more than kMaxWaste times too big.
constexpr int kTextureStep = 32;
constexpr int64_t kMaxWaste = 4;
int roundedUp(int n) { return (n + kTextureStep - 1) / kTextureStep * kTextureStep; }
bool roomFor(int tw, int th, int w, int h) {
  return tw >= w && th >= h && static_cast<int64_t>(tw) * th <= kMaxWaste * static_cast<int64_t>(w) * h;
}

// What a masked group shows apart from where: its sprites, their pictures by name and
// their tints, and its mask.
uint64_t contentOf(std::span<engine::SpriteRenderer* const> group, const engine::SpriteMask& mask, bool inside) {
  uint64_t h = fnv(&inside, sizeof inside);
  auto text = [&](const std::string& t) { h = fnv(t.data(), t.size(), fnv(&h, sizeof h)); };
  for (const engine::SpriteRenderer* s : group) {
    h = fnv(&s, sizeof s, h);
    h = fnv(&s->color, sizeof s->color, h);
    text(s->sprite.name);
  }
  text(mask.sprite.name);
  return h;
}

// Every corner of the group's quads, the mask's last.
std::vector<glm::vec2> cornersOf(std::span<const glm::vec2> maskQuad, const auto& placed) {
  std::vector<glm::vec2> corners;
  corners.reserve(4 * placed.size() + 4);
  for (const auto& p : placed) corners.insert(corners.end(), p.quad.begin(), p.quad.end());
  corners.insert(corners.end(), maskQuad.begin(), maskQuad.end());
  return corners;
}

// The corners of a picture's sprites (`was`, with `wasCorners` as cornersOf gave them)
// that are still placed, beside where they are now, the mask's last. A group's sprites
// wholly off the view are not placed: those in the picture and not placed now are left
// out; false when one placed now was not in the picture.
bool pairCorners(const std::vector<const engine::SpriteRenderer*>& was, const std::vector<glm::vec2>& wasCorners,
                 const auto& now, std::span<const glm::vec2> maskQuad, std::vector<glm::vec2>& from,
                 std::vector<glm::vec2>& to) {
  if (wasCorners.size() != 4 * was.size() + maskQuad.size()) return false;
  from.clear();
  to.clear();
  size_t i = 0;  // both in draw order
  for (const auto& p : now) {
    while (i < was.size() && was[i] != p.sprite) ++i;
    if (i == was.size()) return false;
    from.insert(from.end(), wasCorners.begin() + static_cast<std::ptrdiff_t>(4 * i),
                wasCorners.begin() + static_cast<std::ptrdiff_t>(4 * i + 4));
    to.insert(to.end(), p.quad.begin(), p.quad.end());
    ++i;
  }
  from.insert(from.end(), wasCorners.end() - static_cast<std::ptrdiff_t>(maskQuad.size()), wasCorners.end());
  to.insert(to.end(), maskQuad.begin(), maskQuad.end());
  return true;
}

// The view's map from where a group was to where it is: to = m * from + shift.
struct Affine {
  glm::mat2 m{1};
  glm::vec2 shift{0};
  glm::vec2 operator()(glm::vec2 p) const { return m * p + shift; }
};

// The one map (moved, scaled, stretched or turned, as the hierarchy above a group can do)
// that takes every corner in `from` to its place in `to` within a fifth of a pixel; false
// if there is none.
bool mapBetween(const std::vector<glm::vec2>& from, const std::vector<glm::vec2>& to, Affine& out) {
  constexpr float kSlack = 0.2f;
  if (from.size() != to.size() || from.size() < 3) return false;
  // Least squares, about the corners' mean.
  glm::dvec2 mf{0}, mt{0};
  for (size_t i = 0; i < from.size(); ++i) {
    mf += glm::dvec2(from[i]);
    mt += glm::dvec2(to[i]);
  }
  mf /= static_cast<double>(from.size());
  mt /= static_cast<double>(from.size());
  glm::dmat2 ff{0}, tf{0};  // sums of d d^T and e d^T
  for (size_t i = 0; i < from.size(); ++i) {
    const glm::dvec2 d = glm::dvec2(from[i]) - mf, e = glm::dvec2(to[i]) - mt;
    ff += glm::outerProduct(d, d);
    tf += glm::outerProduct(e, d);
  }
  if (!(std::abs(glm::determinant(ff)) > 1e-6)) return false;
  const glm::dmat2 m = tf * glm::inverse(ff);
  if (!(glm::determinant(m) > 0)) return false;  // not mirrored
  out.m = glm::mat2(m);
  out.shift = glm::vec2(mt - m * mf);
  for (size_t i = 0; i < from.size(); ++i)
    if (glm::length(out(from[i]) - to[i]) > kSlack) return false;
  return true;
}

// Whether all of R, taken back by `map`, lay in a view of `size` (the one a picture was
// made in).
bool shownBefore(const Affine& map, const SDL_Rect& R, glm::ivec2 size) {
  const glm::mat2 back = glm::inverse(map.m);
  const float x0 = static_cast<float>(R.x), y0 = static_cast<float>(R.y), x1 = x0 + R.w, y1 = y0 + R.h;
  for (glm::vec2 corner : {glm::vec2{x0, y0}, glm::vec2{x1, y0}, glm::vec2{x1, y1}, glm::vec2{x0, y1}}) {
    const glm::vec2 was = back * (corner - map.shift);
    if (!(was.x >= 0 && was.y >= 0 && was.x <= size.x && was.y <= size.y)) return false;
  }
  return true;
}

// The whole pixels of the view that `box` touches.
SDL_Rect pixelsIn(glm::vec4 box, const ViewRect& view) {
  box = intersect(box, {0, 0, view.w, view.h});
  if (!(box.z > box.x) || !(box.w > box.y)) return {0, 0, 0, 0};
  return {static_cast<int>(std::floor(box.x)), static_cast<int>(std::floor(box.y)),
          static_cast<int>(std::ceil(box.z) - std::floor(box.x)), static_cast<int>(std::ceil(box.w) - std::floor(box.y))};
}

}  // namespace

SceneDrawer::~SceneDrawer() {
  freeTargets();
  for (auto& [key, l] : masked_) freeLayer(l);
  for (auto& [key, l] : covers_) freeLayer(l);
  for (auto& [key, l] : rested_) freeLayer(l);
  for (auto& [key, l] : runs_) freeLayer(l);
}

void SceneDrawer::freeLayer(Layer& l) {
  for (SDL_Texture** t : {&l.keep, &l.add}) destroyRenderTarget(painter_.renderer(), *t);
  l.keep = l.add = nullptr;
  l.w = l.h = 0;
  l.signature.clear();
}

void SceneDrawer::draw(engine::Engine& engine, const ViewRect& view) {
  stats_ = {};
  restBuilds_ = 0;
  ++frame_;
  engine::Camera* camera = engine.mainCamera();
  const Projection proj = cameraProjection(camera, {view.w, view.h});
  const engine::Color bg = backgroundOf(camera);
  const SDL_Color c = Tint{bg.r, bg.g, bg.b, 1}.sdl();
  background_ = c;
  drawnOnClear_ = false;
  base_ = nullptr;
  painter_.fill(c, view.w, view.h);

  order_.collect(engine);
  std::vector<Placed> run;
  for (const DrawOrder::Group& g : order_.groups()) {
    if (g.mask) {
      drawRun(run, view);
      drawMasked(order_.spritesOf(g), *g.mask, g.inside, proj, view);
      continue;
    }
    engine::SpriteRenderer& s = *order_.spritesOf(g).front();
    Placed p;
    if (!place(s, proj, p)) continue;
    History& h = history_[s.lifeline().get()];
    if (h.life != s.lifeline() || h.hash != p.hash) {
      h = {s.lifeline(), p.hash, 0, frame_};
    } else {
      ++h.unchanged;
      h.seen = frame_;
    }
    // The first sprites over the clear make the view's base picture, which changing paint
    // inside a mask is drawn over without render targets: for them one frame unchanged
    // is enough, so that the base is there from a stroke's first frame.
    const int still = !drawnOnClear_ && premultipliedBlend(cache_.white().texture) ? 1 : kStillFrames;
    if (h.unchanged >= still) {
      run.push_back(p);
    } else {
      drawRun(run, view);
      drawDirect(p);
    }
  }
  drawRun(run, view);
  for (engine::ParticleSystem* ps : order_.worldParticles()) particles_.draw(painter_, cache_, proj, *ps);
  painter_.flush();

  // Forget what was not drawn for a while.
  if (frame_ % 30 == 0) {
    for (auto it = history_.begin(); it != history_.end();)
      it = frame_ - it->second.seen > kForgetFrames ? history_.erase(it) : std::next(it);
    auto forget = [&](auto& layers) {
      for (auto it = layers.begin(); it != layers.end();) {
        if (frame_ - it->second.lastUsed > kForgetFrames) {
          freeLayer(it->second);
          it = layers.erase(it);
        } else {
          ++it;
        }
      }
    };
    forget(runs_);
    forget(masked_);
    forget(covers_);
    forget(rested_);
    if (frame_ - targetsUsed_ > kForgetFrames) freeTargets();
  }
}

bool SceneDrawer::place(const engine::SpriteRenderer& s, const Projection& proj, Placed& out) {
  if (!placeOnView(s.transform().worldMatrix(), s.size, proj, out.quad)) return false;
  // A picture far bigger than the view comes as the part in view: drawn over that part.
  glm::vec4 part;
  out.picture = cache_.getInView(s.sprite.name, out.quad, proj.size, part);
  if (!out.picture) return false;
  if (part != glm::vec4(0, 0, 1, 1)) out.quad = SpriteCache::partOf(out.quad, part);
  out.sprite = &s;
  out.tint = Tint{s.color.r, s.color.g, s.color.b, s.color.a};
  uint64_t h = fnv(&out.quad, sizeof out.quad);
  h = fnv(&out.picture.texture, sizeof out.picture.texture, h);
  h = fnv(&out.picture.uv, sizeof out.picture.uv, h);
  out.hash = fnv(&out.tint, sizeof out.tint, h);
  return true;
}

void SceneDrawer::drawDirect(const Placed& p) {
  drawnOnClear_ = true;
  base_ = nullptr;
  painter_.quad(p.picture, p.quad, p.tint);
  ++stats_.sprites;
}

SDL_Rect SceneDrawer::regionOf(const std::vector<Placed>& sprites, const ViewRect& view, const MaskShape* mask) const {
  glm::vec4 box{1e30f, 1e30f, -1e30f, -1e30f};
  for (const Placed& p : sprites) box = unite(box, quadBounds(p.quad));
  if (mask && mask->inside) box = intersect(box, quadBounds(mask->quad));
  return pixelsIn(box, view);
}

bool SceneDrawer::wholeInView(const std::vector<Placed>& sprites, const MaskShape& mask, const ViewRect& view) const {
  glm::vec4 box{1e30f, 1e30f, -1e30f, -1e30f};
  for (const Placed& p : sprites) box = unite(box, quadBounds(p.quad));
  if (mask.inside) box = intersect(box, quadBounds(mask.quad));
  return box.x >= 0 && box.y >= 0 && box.z <= view.w && box.w <= view.h;
}

// A run of still sprites (in draw order, nothing between them) goes out as one kept
// picture once it has stayed the same for a few frames: two copies instead of many
// triangles. Runs that keep changing are drawn directly, as short ones are.
void SceneDrawer::drawRun(std::vector<Placed>& run, const ViewRect& view) {
  if (run.empty()) return;
  SDL_Rect R = run.size() >= 2 ? regionOf(run, view, nullptr) : SDL_Rect{0, 0, 0, 0};
  if (run.size() < kMinRun && R.w > 0 && R.h > 0) {
    double covered = 0;  // pixels the run's sprites fill, one over another
    for (const Placed& p : run) {
      const glm::vec4 b = intersect(quadBounds(p.quad), {0, 0, static_cast<float>(view.w), static_cast<float>(view.h)});
      if (b.z > b.x && b.w > b.y) covered += static_cast<double>(b.z - b.x) * (b.w - b.y);
    }
    if (covered < kMinOverdraw * R.w * R.h) R = {0, 0, 0, 0};
  }
  // The first thing drawn over the whole view takes the background colour into its
  // picture: it is then opaque and replaces the view instead of blending over it.
  const bool base = !drawnOnClear_ && R.x == 0 && R.y == 0 && R.w == view.w && R.h == view.h &&
                    premultipliedBlend(cache_.white().texture);
  Layer* layer = nullptr;
  std::string sig;
  if (R.w > 0 && R.h > 0) {
    auto it = runs_.find(run.front().sprite->lifeline().get());
    if (it == runs_.end() && runs_.size() < kMaxRuns) it = runs_.emplace(run.front().sprite->lifeline().get(), Layer{}).first;
    if (it != runs_.end()) {
      layer = &it->second;
      put(sig, R);
      if (base) put(sig, background_);
      for (const Placed& p : run) put(sig, p.hash);
    }
  }
  if (layer) {
    layer->lastUsed = frame_;
    bool ready = layer->signature == sig && layer->add;
    if (!ready) {
      if (layer->candidate == sig) {
        ++layer->askedFor;
      } else {
        layer->candidate = sig;
        layer->askedFor = 0;
      }
      // Made only once the run has held still, so that a run that changes every
      // frame (a brush at work) does not pay for a picture it throws away. The view's
      // base is made at once, unless it was made lately: one that keeps changing waits.
      const bool baseNow = base && (layer->builtAt == 0 || frame_ - layer->builtAt >= kStillFrames);
      if ((layer->askedFor >= kStillFrames || baseNow) &&
          build(*layer, R, run, nullptr, view, base ? &background_ : nullptr)) {
        layer->builtAt = frame_;
        layer->signature = sig;
        ready = true;
        ++stats_.runRebuilds;
      }
    }
    if (ready) {
      composite(*layer, R);
      ++stats_.keptRuns;
      stats_.sprites += static_cast<int>(run.size());
      run.clear();
      return;
    }
  }
  for (const Placed& p : run) drawDirect(p);
  run.clear();
}

void SceneDrawer::freeTargets() {
  for (SDL_Texture*& t : targets_) {
    destroyRenderTarget(painter_.renderer(), t);
    t = nullptr;
  }
  targetW_ = targetH_ = 0;
}

bool SceneDrawer::ensureTargets(int w, int h, int count) {
  if (targetsFailed_) return false;
  targetsUsed_ = frame_;
  // They only grow (groups of all sizes share them) and go when unused for a while.
  if (targetW_ < w || targetH_ < h) {
    const int tw = roundedUp(std::max(w, targetW_)), th = roundedUp(std::max(h, targetH_));
    freeTargets();
    targetW_ = tw;
    targetH_ = th;
  }
  for (int i = 0; i < count; ++i) {
    SDL_Texture*& t = targets_[i];
    if (t) continue;
    if (!(t = newTarget(targetW_, targetH_))) {
      std::fprintf(stderr, "nail-salon: no render targets (%s); masked sprites are drawn unmasked\n", SDL_GetError());
      targetsFailed_ = true;
      return false;
    }
  }
  return true;
}

bool SceneDrawer::premultipliedBlend(SDL_Texture* probe) {
  if (premultiplied_ < 0) {
    over_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                       SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    timesAlpha_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                             SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    timesOneMinusAlpha_ =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                   SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    premultiplied_ = probe && SDL_SetTextureBlendMode(probe, over_) == 0 ? 1 : 0;
    if (probe) SDL_SetTextureBlendMode(probe, SDL_BLENDMODE_BLEND);
  }
  return premultiplied_ == 1;
}

bool SceneDrawer::ensureLayer(Layer& l, int w, int h, bool premultiplied) {
  if (targetsFailed_) return false;
  // A group that grows as it is painted keeps its textures while they are big enough.
  if (l.add && (premultiplied || l.keep) && l.premultiplied == premultiplied && roomFor(l.w, l.h, w, h)) return true;
  freeLayer(l);
  l.w = roundedUp(w);
  l.h = roundedUp(h);
  for (SDL_Texture** t : {&l.add, &l.keep}) {
    if (premultiplied && t == &l.keep) break;
    if (!(*t = newTarget(l.w, l.h))) {
      freeLayer(l);
      return false;
    }
  }
  l.premultiplied = premultiplied;
  return true;
}

SDL_Texture* SceneDrawer::newTarget(int w, int h) {
  SDL_Texture* t = SDL_CreateTexture(painter_.renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
  return t;
}

void SceneDrawer::backToWindow(const ViewRect& view) {
  SDL_Renderer* r = painter_.renderer();
  SDL_SetRenderTarget(r, nullptr);
  const SDL_Rect v{view.x, view.y, view.w, view.h};
  SDL_RenderSetViewport(r, &v);
  SDL_RenderSetClipRect(r, nullptr);
}

// SDL_Renderer has no stencil and the software renderer takes only the standard blend
// modes, so layers are made with those alone. With m the mask's coverage (1 without a
// mask), A the sprites' combined alpha and P their colour premultiplied by it:
//   view = view * (1 - A*m) + P*m
// keep = (1 - A) (sprites drawn black over white), keep *= m, keep += 1 - m  ->  1 - A*m
// add = P (sprites drawn over black), add *= m                                ->  P*m
// then view *= keep (MOD) and view += add (ADD). Outside a mask is the same with m and
// 1 - m swapped. Only the rectangle R the sprites cover is touched.
bool SceneDrawer::build(Layer& layer, const SDL_Rect& R, const std::vector<Placed>& sprites, const MaskShape* mask,
                        const ViewRect& view, const SDL_Color* under) {
  // Where the renderer takes custom blends, one picture does: the sprites over
  // transparent black are their own premultiplied composite, and a mask multiplies it
  // by its coverage (kept in the alpha of a scratch target).
  const bool premultiplied = premultipliedBlend(cache_.white().texture);
  if (!ensureLayer(layer, R.w, R.h, premultiplied)) return false;
  layer.opaque = premultiplied && under;
  layer.version = ++builds_;
  if (mask && !ensureTargets(R.w, R.h, premultiplied ? 1 : 2)) return false;
  painter_.flush();
  SDL_Renderer* r = painter_.renderer();
  // Every texture here holds R alone, from its top left corner.
  const SDL_Rect local{0, 0, R.w, R.h};
  painter_.setOrigin({R.x, R.y});
  auto begin = [&](SDL_Texture* target, Uint8 grey, Uint8 alpha = 255) {
    SDL_SetRenderTarget(r, target);
    SDL_RenderSetClipRect(r, &local);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, grey, grey, grey, alpha);
    if (layer.opaque && target == layer.add) SDL_SetRenderDrawColor(r, under->r, under->g, under->b, 255);
    SDL_RenderFillRect(r, &local);
  };
  auto copy = [&](SDL_Texture* from, SDL_BlendMode mode) {
    SDL_SetTextureBlendMode(from, mode);
    SDL_RenderCopy(r, from, &local, &local);
  };
  auto drawMask = [&](Tint tint) {
    painter_.quad(mask->picture, mask->quad, tint);
    painter_.flush();
  };
  auto drawSprites = [&](bool black) {
    for (const Placed& p : sprites) painter_.quad(p.picture, p.quad, black ? Tint{0, 0, 0, p.tint.a} : p.tint);
    painter_.flush();
  };
  if (premultiplied) {
    if (mask) {
      begin(targets_[0], 0, 0);
      drawMask({1, 1, 1, 1});
    }
    begin(layer.add, 0, 0);
    drawSprites(false);
    if (mask) copy(targets_[0], mask->inside ? timesAlpha_ : timesOneMinusAlpha_);
  } else {
    SDL_Texture* cover = targets_[0];    // m
    SDL_Texture* uncover = targets_[1];  // 1 - m
    if (mask) {
      begin(cover, 0);
      drawMask({1, 1, 1, 1});
      begin(uncover, 255);
      drawMask({0, 0, 0, 1});
      if (!mask->inside) std::swap(cover, uncover);
    }
    begin(layer.keep, 255);
    drawSprites(true);
    if (mask) {
      copy(cover, SDL_BLENDMODE_MOD);
      copy(uncover, SDL_BLENDMODE_ADD);
    }
    begin(layer.add, 0);
    drawSprites(false);
    if (mask) copy(cover, SDL_BLENDMODE_MOD);
  }
  painter_.setOrigin({0, 0});
  backToWindow(view);
  return true;
}

void SceneDrawer::composite(const Layer& layer, const SDL_Rect& R) {
  drawnOnClear_ = true;
  base_ = layer.opaque ? &layer : nullptr;
  painter_.flush();
  const SDL_Rect local{0, 0, R.w, R.h};
  if (layer.premultiplied) {
    SDL_SetTextureBlendMode(layer.add, layer.opaque ? SDL_BLENDMODE_NONE : over_);
    painter_.copy(layer.add, layer.version, local, R);
    return;
  }
  SDL_SetTextureBlendMode(layer.keep, SDL_BLENDMODE_MOD);
  painter_.copy(layer.keep, layer.version, local, R);
  SDL_SetTextureBlendMode(layer.add, SDL_BLENDMODE_ADD);
  painter_.copy(layer.add, layer.version, local, R);
}

bool SceneDrawer::drawMoved(const Layer& layer, const std::vector<Placed>& sprites, const MaskShape& mask,
                            const SDL_Rect& R) {
  // Only the one-picture layers blend right when scaled: a smoothed `keep` and `add`
  // no longer add up.
  if (!layer.premultiplied || layer.opaque) return false;
  Affine map;
  std::vector<glm::vec2> from, to;
  if (!pairCorners(layer.placed, layer.corners, sprites, mask.quad, from, to) || !mapBetween(from, to, map)) return false;
  // A picture cut at the view's edge has nothing of the group beyond it: it does while
  // all that shows of the group now was in the view then (a zoom in).
  if (!layer.whole && !shownBefore(map, R, layer.madeIn)) return false;
  // The picture's rectangle where the group is now.
  const SDL_Rect& was = layer.region;
  const glm::vec2 corner[4] = {map({was.x, was.y}), map({was.x + was.w, was.y}), map({was.x + was.w, was.y + was.h}),
                               map({was.x, was.y + was.h})};
  drawnOnClear_ = true;
  base_ = nullptr;
  painter_.flush();
  SDL_Renderer* r = painter_.renderer();
  // Smoothed while it moves; the queue goes out before and after, so that the kept
  // picture's other copies stay sharp.
  SDL_RenderFlush(r);
  SDL_SetTextureScaleMode(layer.add, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(layer.add, over_);
  const float u = static_cast<float>(was.w) / static_cast<float>(layer.w), v = static_cast<float>(was.h) / static_cast<float>(layer.h);
  const SDL_FPoint uv[4] = {{0, 0}, {u, 0}, {u, v}, {0, v}};
  SDL_Vertex vertices[4];
  for (int i = 0; i < 4; ++i) vertices[i] = {{corner[i].x, corner[i].y}, {255, 255, 255, 255}, uv[i]};
  const int triangles[6] = {0, 1, 2, 0, 2, 3};
  painter_.geometry(layer.add, layer.version, vertices, 4, triangles, 6);
  SDL_RenderFlush(r);
  SDL_SetTextureScaleMode(layer.add, SDL_ScaleModeNearest);
  ++stats_.maskedMoved;
  ++stats_.maskedGroups;
  stats_.sprites += static_cast<int>(sprites.size());
  return true;
}

// A group inside a mask that changes from frame to frame (a brush at work) over the kept
// picture of the whole view, B: making its picture every frame means switching render
// targets, which stalls the GL pipeline. Instead the sprites go straight onto the view,
// clipped to R, and a kept cover C = B * (1 - m) with alpha 1 - m goes over them:
//   C + (B * (1 - A) + P) * m  =  B * (1 - A*m) + P*m,
// what the group's own picture gives. Once the group holds still it gets that picture.
bool SceneDrawer::drawOverBase(const GroupKey& key, Layer& layer, const std::string& signature,
                               const std::vector<Placed>& sprites, const MaskShape& mask, const SDL_Rect& R,
                               const ViewRect& view) {
  if (!base_ || !mask.inside) return false;
  if (layer.candidate == signature) {
    if (++layer.askedFor >= kStillFrames) return false;
  } else {
    layer.candidate = signature;
    layer.askedFor = 0;
  }
  const SDL_Rect box = pixelsIn(quadBounds(mask.quad), view);
  const Layer* cover = coverFor(key, mask, box, view);
  if (!cover) return false;
  painter_.setClip(&R);
  for (const Placed& p : sprites) painter_.quad(p.picture, p.quad, p.tint);
  painter_.setClip(nullptr);
  const SDL_Rect from{R.x - box.x, R.y - box.y, R.w, R.h};
  SDL_SetTextureBlendMode(cover->add, over_);
  painter_.copy(cover->add, cover->version, from, R);
  base_ = nullptr;
  drawnOnClear_ = true;
  ++stats_.maskedOverBase;
  ++stats_.maskedGroups;
  stats_.sprites += static_cast<int>(sprites.size());
  return true;
}

// The cover is a layer like any other: the kept view's picture within the mask's box,
// drawn as one sprite outside the mask.
const SceneDrawer::Layer* SceneDrawer::coverFor(const GroupKey& key, const MaskShape& mask, const SDL_Rect& box,
                                                const ViewRect& view) {
  if (box.w <= 0 || box.h <= 0) return nullptr;
  Layer& cover = covers_[key];
  cover.lastUsed = frame_;
  std::string sig;
  put(sig, box);
  put(sig, base_->version);
  put(sig, mask.picture.texture);
  put(sig, mask.picture.uv);
  put(sig, mask.quad);
  if (cover.add && cover.signature == sig) return &cover;
  const float x0 = static_cast<float>(box.x), y0 = static_cast<float>(box.y), x1 = x0 + box.w, y1 = y0 + box.h;
  Placed picture{};
  picture.picture = {base_->add, {x0 / base_->w, y0 / base_->h, x1 / base_->w, y1 / base_->h}};
  picture.quad = {glm::vec2{x0, y1}, glm::vec2{x1, y1}, glm::vec2{x1, y0}, glm::vec2{x0, y0}};
  MaskShape outside = mask;
  outside.inside = false;
  if (!build(cover, box, {picture}, &outside, view)) return nullptr;
  cover.signature = std::move(sig);
  return &cover;
}

bool SceneDrawer::make(Layer& layer, const std::string& sig, uint64_t content, const std::vector<Placed>& placed,
                       const MaskShape& shape, const SDL_Rect& R, const ViewRect& view) {
  if (!build(layer, R, placed, &shape, view)) return false;
  layer.candidate = sig;
  layer.signature = sig;
  layer.content = content;
  layer.corners = cornersOf(shape.quad, placed);
  layer.placed.clear();
  for (const Placed& p : placed) layer.placed.push_back(p.sprite);
  layer.region = R;
  layer.whole = wholeInView(placed, shape, view);
  layer.madeIn = {view.w, view.h};
  return true;
}

// A masked group's picture is kept while nothing in it moves or changes: switching
// render targets is what costs, so a still group costs two copies a frame.
void SceneDrawer::drawMasked(std::span<engine::SpriteRenderer* const> group, const engine::SpriteMask& mask,
                             bool inside, const Projection& proj, const ViewRect& view) {
  std::vector<Placed> placed;
  placed.reserve(group.size());
  for (const engine::SpriteRenderer* sprite : group) {
    Placed p;
    if (place(*sprite, proj, p)) placed.push_back(p);
  }
  if (placed.empty()) return;
  MaskShape shape;
  shape.quad = projectQuad(mask.transform().worldMatrix(), mask.size, proj);
  shape.inside = inside;
  shape.picture = mask.sprite.empty() ? cache_.white() : cache_.get(mask.sprite.name, quadPixelSize(shape.quad), true);
  if (!shape.picture) {
    if (!inside)  // an unusable mask picture covers nothing
      for (const Placed& p : placed) drawDirect(p);
    return;
  }
  const SDL_Rect R = regionOf(placed, view, &shape);
  if (R.w <= 0 || R.h <= 0) return;
  const GroupKey key{mask.lifeline().get(), inside, group.front()->lifeline().get()};
  Layer& layer = masked_[key];
  layer.lastUsed = frame_;
  std::string sig;
  put(sig, R);
  put(sig, shape.picture.texture);
  put(sig, shape.picture.uv);
  put(sig, shape.quad);
  for (const Placed& p : placed) put(sig, p.hash);
  if (sig != layer.signature || !layer.add) {
    // A group moving as one (a zoom) shows its picture moved and scaled, until it comes
    // to rest (as it was last frame) and gets its picture made again at its place.
    const bool atRest = settleAll_ || layer.candidate == sig;
    if (drawOverBase(key, layer, sig, placed, shape, R, view)) return;
    const uint64_t content = contentOf(group, mask, inside);
    if (auto made = rested_.find(key); made != rested_.end() && made->second.add && made->second.signature == sig) {
      // Its picture at rest, made in an earlier frame.
      std::swap(layer, made->second);
      made->second.signature.clear();
      layer.lastUsed = frame_;
    } else if (!settleAll_ && layer.add && layer.content == content && drawMoved(layer, placed, shape, R)) {
      layer.candidate = std::move(sig);
      layer.askedFor = 0;
      // Come to rest, one group a frame gets its picture made where it is, first drawn
      // from in a later frame: drawing from a picture made in the same frame waits for it.
      if (atRest && restBuilds_ == 0) {
        ++restBuilds_;
        Layer& next = rested_[key];
        next.lastUsed = frame_;
        if (make(next, layer.candidate, content, placed, shape, R, view)) ++stats_.maskedRebuilds;
      }
      return;
    } else {
      if (atRest) ++restBuilds_;
      if (!make(layer, sig, content, placed, shape, R, view)) {
        for (const Placed& p : placed) drawDirect(p);  // no render targets: unmasked
        return;
      }
      ++stats_.maskedRebuilds;
    }
  }
  composite(layer, R);
  ++stats_.maskedGroups;
  stats_.sprites += static_cast<int>(placed.size());
}

}  // namespace salon::desktop
