#pragma once
// Batches textured, tinted triangles into as few SDL_RenderGeometry calls as the
// texture changes allow. Anything else that touches the renderer flushes first.
#include <array>
#include <cstdint>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "app/desktop/raster.h"

namespace salon::desktop {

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
  // A fan around polygon[0]; `uv` gives each point's texture coordinates.
  void fan(SDL_Texture* texture, const std::vector<glm::vec2>& points, const std::vector<glm::vec2>& uv, Tint tint);
  void flush();

  SDL_Renderer* renderer() const { return renderer_; }
  uint64_t drawCalls() const { return drawCalls_; }
  uint64_t triangles() const { return triangles_; }

 private:
  void use(SDL_Texture* texture);
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  uint64_t drawCalls_ = 0;
  uint64_t triangles_ = 0;
};

// Uploads straight-alpha pixels as a linear-filtered, blended texture (null on failure).
SDL_Texture* makeTexture(SDL_Renderer* renderer, const Pixels& pixels);

}  // namespace salon::desktop
