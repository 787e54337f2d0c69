#pragma once
// Batches textured, tinted triangles into as few SDL_RenderGeometry calls as the
// texture changes allow. Anything else that touches the renderer flushes first.
#include <array>
#include <cstdint>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "app/desktop/atlas.h"
#include "app/desktop/raster.h"

namespace salon::desktop {

class ViewCanvas;

struct Tint {
  float r = 1, g = 1, b = 1, a = 1;
  SDL_Color sdl() const;
};

class Painter {
 public:
  explicit Painter(SDL_Renderer* renderer) : renderer_(renderer) {}

  // A quad with corners bottom-left, bottom-right, top-right, top-left (as projectQuad
  // gives them), showing the texture rectangle u0..u1, v0..v1 (v down).
  void quad(SDL_Texture* texture, const std::array<glm::vec2, 4>& corners, Tint tint, glm::vec4 uv = {0, 0, 1, 1});
  void quad(const Region& r, const std::array<glm::vec2, 4>& corners, Tint tint) { quad(r.texture, corners, tint, r.uv); }
  // A fan around polygon[0]; `uv` gives each point's texture coordinates.
  void fan(SDL_Texture* texture, const std::vector<glm::vec2>& points, const std::vector<glm::vec2>& uv, Tint tint);
  void flush();
  // The view all of one colour (w x h), not blended.
  void fill(SDL_Color color, int w, int h);
  // A rectangle of a texture onto one of the target, blended as the texture is set.
  // `version`: what the texture shows beyond its pointer (a picture made again in it).
  void copy(SDL_Texture* texture, uint64_t version, const SDL_Rect& from, const SDL_Rect& to);
  // Triangles as they are, with the texture's blend and scale modes of the moment.
  void geometry(SDL_Texture* texture, uint64_t version, const SDL_Vertex* vertices, int count, const int* indices,
                int indexCount);
  // Clips what follows (null: nothing).
  void setClip(const SDL_Rect* clip);
  // From now on what is drawn on the window goes through `canvas`, which sends it at the
  // frame's end (null: straight to the renderer). Drawing into a render target is direct.
  void drawViewThrough(ViewCanvas* canvas) {
    flush();
    canvas_ = canvas;
  }
  // Subtracted from every point from now on: drawing into a target that holds only a
  // part of the view.
  void setOrigin(glm::vec2 origin) {
    flush();
    origin_ = origin;
  }

  // Pieces no bigger than this many pixels: SDL's software renderer overflows its
  // texture interpolation on large textured triangles. 0: whole quads.
  void setMaxPiece(float pixels) { maxPiece_ = pixels; }

  SDL_Renderer* renderer() const { return renderer_; }
  uint64_t drawCalls() const { return drawCalls_; }
  uint64_t triangles() const { return triangles_; }

 private:
  void use(SDL_Texture* texture);
  void triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int depth);
  // The canvas when the window is the target.
  ViewCanvas* onView() const { return canvas_ && !SDL_GetRenderTarget(renderer_) ? canvas_ : nullptr; }
  SDL_Renderer* renderer_;
  ViewCanvas* canvas_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  glm::vec2 origin_{0};
  float maxPiece_ = 0;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  uint64_t drawCalls_ = 0;
  uint64_t triangles_ = 0;
};

// A linear-filtered, blended texture for straight-alpha pictures (null on failure).
SDL_Texture* makePictureTexture(SDL_Renderer* renderer, int w, int h);
// Uploads straight-alpha pixels into one.
SDL_Texture* makeTexture(SDL_Renderer* renderer, const Pixels& pixels);

}  // namespace salon::desktop
