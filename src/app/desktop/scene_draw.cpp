#include "app/desktop/scene_draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "app/desktop/painter.h"
#include "app/desktop/particles.h"
#include "app/desktop/sprite_cache.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace salon::desktop {

namespace {

bool underCanvas(const engine::Object& o) {
  for (const engine::Object* p = &o; p; p = p->parent())
    if (p->get<engine::Canvas>()) return true;
  return false;
}

glm::vec4 unite(glm::vec4 a, glm::vec4 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)}; }
glm::vec4 intersect(glm::vec4 a, glm::vec4 b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
}

}  // namespace

Projection cameraProjection(const engine::Camera* camera, glm::vec2 viewSize) {
  Projection p;
  p.size = viewSize;
  if (camera && camera->halfHeight > 0 && camera->aspect > 0) {
    const glm::vec3 eye = camera->transform().position();
    p.centre = {eye.x, eye.y};
    p.half = {camera->halfWidth(), camera->halfHeight};
  }
  return p;
}

SceneDrawer::~SceneDrawer() {
  for (SDL_Texture*& t : targets_)
    if (t) SDL_DestroyTexture(t);
  for (auto& [key, p] : masked_) {
    if (p.keep) SDL_DestroyTexture(p.keep);
    if (p.add) SDL_DestroyTexture(p.add);
  }
}

void SceneDrawer::draw(engine::Engine& engine, const ViewRect& view) {
  stats_ = {};
  SDL_Renderer* r = painter_.renderer();
  engine::Camera* camera = engine.mainCamera();
  const Projection proj = cameraProjection(camera, {view.w, view.h});
  const engine::Color bg = camera ? camera->background : engine::Color{0.98f, 0.9f, 0.95f, 1};
  const SDL_Color c = Tint{bg.r, bg.g, bg.b, 1}.sdl();
  painter_.flush();
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
  SDL_RenderFillRect(r, nullptr);

  items_.clear();
  worldParticles_.clear();
  uint32_t seq = 0;
  engine.world().forEach([&](engine::Object& o) {
    if (o.components().empty() || !o.activeInHierarchy()) return;
    for (auto& comp : o.components()) {
      if (!comp->alive() || !comp->enabled()) continue;
      if (auto* s = dynamic_cast<engine::SpriteRenderer*>(comp.get())) {
        if (!s->sprite.empty() && s->color.a > 0) items_.push_back({s, s->order, seq++});
      } else if (auto* ps = dynamic_cast<engine::ParticleSystem*>(comp.get())) {
        if (!underCanvas(o)) worldParticles_.push_back(ps);
      }
    }
  });
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.order < b.order; });

  std::vector<Item> group;
  for (size_t i = 0; i < items_.size();) {
    engine::SpriteRenderer& s = *items_[i].sprite;
    if (s.maskInteraction == engine::MaskInteraction::none) {
      drawSprite(s, proj);
      ++i;
      continue;
    }
    const bool inside = s.maskInteraction == engine::MaskInteraction::insideMask;
    engine::SpriteMask* mask = s.mask.get();
    if (!mask || !mask->isActiveAndEnabled()) {
      // No mask to be inside of: nothing shows; outside of nothing: all of it shows.
      if (!inside) drawSprite(s, proj);
      ++i;
      continue;
    }
    group.clear();
    while (i < items_.size() && items_[i].sprite->maskInteraction == s.maskInteraction &&
           items_[i].sprite->mask.get() == mask)
      group.push_back(items_[i++]);
    drawMasked(group, *mask, inside, proj, view);
  }
  for (engine::ParticleSystem* ps : worldParticles_) particles_.draw(painter_, cache_, proj, *ps);
  painter_.flush();
  // Masked pictures of groups that were not drawn for a second go.
  ++frame_;
  for (auto it = masked_.begin(); it != masked_.end();) {
    if (frame_ - it->second.lastUsed > 60) {
      if (it->second.keep) SDL_DestroyTexture(it->second.keep);
      if (it->second.add) SDL_DestroyTexture(it->second.add);
      it = masked_.erase(it);
    } else {
      ++it;
    }
  }
}

void SceneDrawer::drawSprite(const engine::SpriteRenderer& s, const Projection& proj) {
  const auto quad = projectQuad(s.transform().worldMatrix(), s.size, proj);
  const glm::vec2 px = quadPixelSize(quad);
  if (!(px.x >= 0.25f) || !(px.y >= 0.25f)) return;  // edge-on or vanishing
  const Region tex = cache_.get(s.sprite.name, px);
  if (!tex) return;
  painter_.quad(tex, quad, Tint{s.color.r, s.color.g, s.color.b, s.color.a});
  ++stats_.sprites;
}

bool SceneDrawer::ensureTargets(int w, int h) {
  if (targets_[0] && targetW_ == w && targetH_ == h) return true;
  if (targetsFailed_) return false;
  for (SDL_Texture*& t : targets_) {
    if (t) SDL_DestroyTexture(t);
    t = SDL_CreateTexture(painter_.renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) {
      std::fprintf(stderr, "nail-salon: no render targets (%s); masked sprites are drawn unmasked\n", SDL_GetError());
      targetsFailed_ = true;
      return false;
    }
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
  }
  targetW_ = w;
  targetH_ = h;
  return true;
}

bool SceneDrawer::ensurePicture(MaskedPicture& p, int w, int h) {
  if (p.keep && p.add && p.w == w && p.h == h) return true;
  for (SDL_Texture** t : {&p.keep, &p.add}) {
    if (*t) SDL_DestroyTexture(*t);
    *t = SDL_CreateTexture(painter_.renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!*t) return false;
    SDL_SetTextureScaleMode(*t, SDL_ScaleModeNearest);
  }
  p.w = w;
  p.h = h;
  p.signature.clear();
  return true;
}

void SceneDrawer::backToWindow(const ViewRect& view) {
  SDL_Renderer* r = painter_.renderer();
  SDL_SetRenderTarget(r, nullptr);
  const SDL_Rect v{view.x, view.y, view.w, view.h};
  SDL_RenderSetViewport(r, &v);
}

namespace {
template <class T>
void put(std::string& sig, const T& v) {
  sig.append(reinterpret_cast<const char*>(&v), sizeof v);
}
}  // namespace

// SDL_Renderer has no stencil and the software renderer takes only the standard blend
// modes, so the mask is applied with those alone. With m the mask's coverage, A the
// sprites' combined alpha and P their colour premultiplied by it:
//   screen = screen * (1 - A*m) + P*m
// keep = (1 - A) (sprites drawn black over white), keep *= m, keep += 1 - m  ->  1 - A*m
// add = P (sprites drawn over black), add *= m                                ->  P*m
// then screen *= keep (MOD) and screen += add (ADD). Outside a mask is the same with m
// and 1 - m swapped. Only the rectangle the sprites cover is touched, and the two
// pictures are kept while nothing in the group moves or changes: switching render
// targets is what costs, so a still group costs two copies a frame.
void SceneDrawer::drawMasked(const std::vector<Item>& group, const engine::SpriteMask& mask, bool inside,
                             const Projection& proj, const ViewRect& view) {
  struct Placed {
    const engine::SpriteRenderer* sprite;
    std::array<glm::vec2, 4> quad;
    Region picture;
  };
  std::vector<Placed> placed;
  placed.reserve(group.size());
  const glm::vec4 viewBox{0, 0, view.w, view.h};
  glm::vec4 box{1e30f, 1e30f, -1e30f, -1e30f};
  for (const Item& it : group) {
    const auto quad = projectQuad(it.sprite->transform().worldMatrix(), it.sprite->size, proj);
    const glm::vec2 px = quadPixelSize(quad);
    if (!(px.x >= 0.25f) || !(px.y >= 0.25f)) continue;
    const Region picture = cache_.get(it.sprite->sprite.name, px);
    if (!picture) continue;
    placed.push_back({it.sprite, quad, picture});
    box = unite(box, quadBounds(quad));
  }
  if (placed.empty()) return;
  const auto maskQuad = projectQuad(mask.transform().worldMatrix(), mask.size, proj);
  if (inside) box = intersect(box, quadBounds(maskQuad));
  box = intersect(box, viewBox);
  if (!(box.z > box.x) || !(box.w > box.y)) return;
  const SDL_Rect R{static_cast<int>(std::floor(box.x)), static_cast<int>(std::floor(box.y)),
                   static_cast<int>(std::ceil(box.z) - std::floor(box.x)),
                   static_cast<int>(std::ceil(box.w) - std::floor(box.y))};
  const SDL_Rect local{0, 0, R.w, R.h};

  painter_.flush();
  const Region maskTex =
      mask.sprite.empty() ? cache_.white() : cache_.get(mask.sprite.name, quadPixelSize(maskQuad), true);
  auto unmasked = [&] {
    for (const Placed& p : placed) {
      const engine::Color& c = p.sprite->color;
      painter_.quad(p.picture, p.quad, Tint{c.r, c.g, c.b, c.a});
    }
    stats_.sprites += static_cast<int>(placed.size());
  };
  if (!maskTex) {
    if (!inside) unmasked();  // an unusable mask picture covers nothing
    return;
  }
  MaskedPicture& pic = masked_[GroupKey{mask.lifeline().get(), inside, group.front().sprite->lifeline().get()}];
  pic.lastUsed = frame_;
  if (!ensureTargets(view.w, view.h) || !ensurePicture(pic, R.w, R.h)) {
    unmasked();
    return;
  }
  ++stats_.maskedGroups;
  stats_.sprites += static_cast<int>(placed.size());

  // Everything the picture depends on.
  std::string sig;
  put(sig, R);
  put(sig, maskTex.texture);
  put(sig, maskTex.uv);
  put(sig, maskQuad);
  for (const Placed& p : placed) {
    put(sig, p.picture.texture);
    put(sig, p.picture.uv);
    put(sig, p.quad);
    put(sig, p.sprite->color);
  }
  SDL_Renderer* r = painter_.renderer();
  auto copy = [&](SDL_Texture* from, const SDL_Rect* src, const SDL_Rect* dst, SDL_BlendMode mode) {
    SDL_SetTextureBlendMode(from, mode);
    SDL_RenderCopy(r, from, src, dst);
  };
  if (sig != pic.signature) {
    ++stats_.maskedRebuilds;
    auto begin = [&](SDL_Texture* target, const SDL_Rect& area, Uint8 grey) {
      SDL_SetRenderTarget(r, target);
      SDL_RenderSetClipRect(r, &area);
      SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(r, grey, grey, grey, 255);
      SDL_RenderFillRect(r, &area);
    };
    SDL_Texture* cover = targets_[0];    // m
    SDL_Texture* uncover = targets_[1];  // 1 - m
    begin(cover, R, 0);
    painter_.quad(maskTex, maskQuad, Tint{1, 1, 1, 1});
    painter_.flush();
    begin(uncover, R, 255);
    painter_.quad(maskTex, maskQuad, Tint{0, 0, 0, 1});
    painter_.flush();
    if (!inside) std::swap(cover, uncover);

    painter_.setOrigin({R.x, R.y});
    begin(pic.keep, local, 255);
    for (const Placed& p : placed) painter_.quad(p.picture, p.quad, Tint{0, 0, 0, p.sprite->color.a});
    painter_.flush();
    copy(cover, &R, &local, SDL_BLENDMODE_MOD);
    copy(uncover, &R, &local, SDL_BLENDMODE_ADD);

    begin(pic.add, local, 0);
    for (const Placed& p : placed) {
      const engine::Color& c = p.sprite->color;
      painter_.quad(p.picture, p.quad, Tint{c.r, c.g, c.b, c.a});
    }
    painter_.flush();
    copy(cover, &R, &local, SDL_BLENDMODE_MOD);
    painter_.setOrigin({0, 0});
    SDL_RenderSetClipRect(r, nullptr);
    backToWindow(view);
    pic.signature = std::move(sig);
  }
  SDL_RenderSetClipRect(r, nullptr);
  copy(pic.keep, &local, &R, SDL_BLENDMODE_MOD);
  copy(pic.add, &local, &R, SDL_BLENDMODE_ADD);
}

}  // namespace salon::desktop
