#include "app/desktop/painter.h"

#include <algorithm>
#include <cmath>

namespace salon::desktop {

namespace {
Uint8 channel(float v) {
  if (!(v > 0)) return 0;  // NaN too
  if (v >= 1) return 255;
  return static_cast<Uint8>(std::lround(v * 255));
}
}  // namespace

SDL_Color Tint::sdl() const { return {channel(r), channel(g), channel(b), channel(a)}; }

void Painter::use(SDL_Texture* texture) {
  if (texture != texture_) {
    flush();
    texture_ = texture;
  }
}

void Painter::quad(SDL_Texture* texture, const std::array<glm::vec2, 4>& c, Tint tint, glm::vec4 uv) {
  if (!texture) return;
  use(texture);
  const SDL_Color col = tint.sdl();
  if (col.a == 0) return;
  const int base = static_cast<int>(vertices_.size());
  const glm::vec2 t[4] = {{uv.x, uv.w}, {uv.z, uv.w}, {uv.z, uv.y}, {uv.x, uv.y}};
  for (int i = 0; i < 4; ++i) vertices_.push_back({{c[i].x, c[i].y}, col, {t[i].x, t[i].y}});
  for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

void Painter::fan(SDL_Texture* texture, const std::vector<glm::vec2>& points, const std::vector<glm::vec2>& uv,
                  Tint tint) {
  if (!texture || points.size() < 3 || uv.size() != points.size()) return;
  use(texture);
  const SDL_Color col = tint.sdl();
  if (col.a == 0) return;
  const int base = static_cast<int>(vertices_.size());
  for (size_t i = 0; i < points.size(); ++i) vertices_.push_back({{points[i].x, points[i].y}, col, {uv[i].x, uv[i].y}});
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    indices_.push_back(base);
    indices_.push_back(base + static_cast<int>(i));
    indices_.push_back(base + static_cast<int>(i) + 1);
  }
}

void Painter::flush() {
  if (!indices_.empty() && texture_) {
    SDL_RenderGeometry(renderer_, texture_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
    ++drawCalls_;
    triangles_ += indices_.size() / 3;
  }
  vertices_.clear();
  indices_.clear();
}

SDL_Texture* makeTexture(SDL_Renderer* renderer, const Pixels& pixels) {
  if (pixels.empty()) return nullptr;
  SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pixels.w, pixels.h);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, pixels.argb.data(), pixels.w * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

}  // namespace salon::desktop
