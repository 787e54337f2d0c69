/*
 * Gathers triangles that share a texture into one vertex and index list and sends them on in a
 * single call. quad() and fan() add to the batch; a change of texture, or any fill, copy or clip,
 * flushes it first so that things land in the order they were asked for. geometry() chooses
 * between the view canvas and SDL's renderer at the moment of the flush. Callers must therefore
 * flush() before they switch the render target and after the last shape of a frame.
 */
#include "app/desktop/painter.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "app/desktop/geometry.h"
#include "app/desktop/view_canvas.h"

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
    // The pending triangles belong to the old texture, so they have to go out before texture_
    // changes.
    flush();
    texture_ = texture;
  }
}

void Painter::quad(SDL_Texture* texture, const std::array<glm::vec2, 4>& c, Tint tint, glm::vec4 uv) {
  if (!texture) return;
  use(texture);
  const SDL_Color col = tint.sdl();
  if (col.a == 0) return;
  // Corners bottom-left, bottom-right, top-right, top-left; v grows downwards.
  const glm::vec2 p0 = c[0] - origin_, across = c[1] - c[0], up = c[3] - c[0];
  int nx = 1, ny = 1;
  if (maxPiece_ > 0) {
    // A side of 500 pixels with a limit of 128 is cut into ceil(3.9) = 4 pieces. The count stays
    // within 1 to 64, so a side of no length still gets one piece and a huge one cannot flood the
    // batch.
    nx = clampedInt(std::ceil(glm::length(across) / maxPiece_), 1, 64);
    ny = clampedInt(std::ceil(glm::length(up) / maxPiece_), 1, 64);
  }
  // A grid of (nx + 1) x (ny + 1) points; a parallelogram, so the pieces are exact.
  const int base = static_cast<int>(vertices_.size());
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      const float fx = static_cast<float>(i) / nx, fy = static_cast<float>(j) / ny;
      const glm::vec2 p = p0 + across * fx + up * fy;
      // The grid starts at the bottom-left corner while v grows downwards, so fy = 0 takes the
      // lower edge uv.w and fy = 1 the upper edge uv.y.
      vertices_.push_back({{p.x, p.y}, col, {uv.x + (uv.z - uv.x) * fx, uv.w + (uv.y - uv.w) * fy}});
    }
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      // a and b are the lower corners of a piece, d and e the ones above them. With nx = 2 and
      // base 0, the second piece of the first row has a = 1, b = 2, d = 4, e = 5. Neighbouring
      // pieces share their points.
      const int a = base + j * (nx + 1) + i, b = a + 1, d = a + nx + 1, e = d + 1;
      for (int k : {a, b, e, a, e, d}) indices_.push_back(k);
    }
}

// Halves the longest edge until no edge exceeds maxPiece_, then adds the triangle to the batch.
// Cutting the longest edge keeps the pieces from turning into slivers, and the depth limit caps
// one triangle at 2^12 = 4096 pieces.
void Painter::triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int depth) {
  auto len = [](const SDL_Vertex& u, const SDL_Vertex& v) {
    return std::hypot(u.position.x - v.position.x, u.position.y - v.position.y);
  };
  const float ab = len(a, b), bc = len(b, c), ca = len(c, a);
  if (maxPiece_ > 0 && depth < 12 && std::max({ab, bc, ca}) > maxPiece_) {
    // Split the longest edge in two.
    auto mid = [](const SDL_Vertex& u, const SDL_Vertex& v) {
      // The copy brings the colour along, which fits because fan() gives all its corners one tint.
      // Position and texture point are both averaged, so the picture does not shift at the cut.
      SDL_Vertex m = u;
      m.position = {(u.position.x + v.position.x) / 2, (u.position.y + v.position.y) / 2};
      m.tex_coord = {(u.tex_coord.x + v.tex_coord.x) / 2, (u.tex_coord.y + v.tex_coord.y) / 2};
      return m;
    };
    if (ab >= bc && ab >= ca) {
      const SDL_Vertex m = mid(a, b);
      triangle(a, m, c, depth + 1);
      triangle(m, b, c, depth + 1);
    } else if (bc >= ca) {
      const SDL_Vertex m = mid(b, c);
      triangle(a, b, m, depth + 1);
      triangle(a, m, c, depth + 1);
    } else {
      const SDL_Vertex m = mid(c, a);
      triangle(a, b, m, depth + 1);
      triangle(m, b, c, depth + 1);
    }
    return;
  }
  const int base = static_cast<int>(vertices_.size());
  vertices_.push_back(a);
  vertices_.push_back(b);
  vertices_.push_back(c);
  for (int k = 0; k < 3; ++k) indices_.push_back(base + k);
}

void Painter::fan(SDL_Texture* texture, const std::vector<glm::vec2>& points, const std::vector<glm::vec2>& uv,
                  Tint tint) {
  if (!texture || points.size() < 3 || uv.size() != points.size()) return;
  use(texture);
  const SDL_Color col = tint.sdl();
  if (col.a == 0) return;
  auto vertex = [&](size_t i) {
    return SDL_Vertex{{points[i].x - origin_.x, points[i].y - origin_.y}, col, {uv[i].x, uv[i].y}};
  };
  // Five points give the triangles 0-1-2, 0-2-3 and 0-3-4. The outline must therefore be one that
  // point 0 can see all of, as in a convex polygon.
  for (size_t i = 1; i + 1 < points.size(); ++i) triangle(vertex(0), vertex(i), vertex(i + 1), 0);
}

void Painter::flush() {
  if (!indices_.empty() && texture_) {
    geometry(texture_, 0, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
             static_cast<int>(indices_.size()));
    triangles_ += indices_.size() / 3;
  }
  // texture_ is kept, so more shapes with the same texture simply start a new batch.
  vertices_.clear();
  indices_.clear();
}

void Painter::geometry(SDL_Texture* texture, uint64_t version, const SDL_Vertex* vertices, int count, const int* indices,
                       int indexCount) {
  ++drawCalls_;
  if (ViewCanvas* c = onView())
    c->geometry(texture, version, vertices, count, indices, indexCount);
  else
    SDL_RenderGeometry(renderer_, texture, vertices, count, indices, indexCount);
}

void Painter::fill(SDL_Color color, int w, int h) {
  flush();
  if (ViewCanvas* c = onView()) {
    c->fill(color, w, h);
    return;
  }
  // Without blending the colour replaces what was there, and its own alpha is ignored in favour of
  // 255.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, 255);
  const SDL_Rect all{0, 0, w, h};
  SDL_RenderFillRect(renderer_, &all);
}

void Painter::copy(SDL_Texture* texture, uint64_t version, const SDL_Rect& from, const SDL_Rect& to) {
  flush();
  if (ViewCanvas* c = onView())
    c->copy(texture, version, from, to);
  else
    SDL_RenderCopy(renderer_, texture, &from, &to);
}

void Painter::setClip(const SDL_Rect* clip) {
  // What was gathered so far was meant for the old clip and has to be drawn under it.
  flush();
  if (ViewCanvas* c = onView())
    c->setClip(clip);
  else
    SDL_RenderSetClipRect(renderer_, clip);
}

// The caller owns the texture and must destroy it. Its contents are undefined until pixels are
// uploaded.
SDL_Texture* makePictureTexture(SDL_Renderer* renderer, int w, int h) {
  SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

SDL_Texture* makeTexture(SDL_Renderer* renderer, const Pixels& pixels) {
  if (pixels.empty()) return nullptr;
  SDL_Texture* t = makePictureTexture(renderer, pixels.w, pixels.h);
  // The last argument is the length of a row in bytes, four for each pixel: a picture 100 wide has
  // rows of 400.
  if (t) SDL_UpdateTexture(t, nullptr, pixels.argb.data(), pixels.w * 4);
  return t;
}

}  // namespace salon::desktop
