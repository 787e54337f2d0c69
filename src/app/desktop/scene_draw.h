#pragma once
// The world: camera background, sprites in (order, hierarchy) order with their full
// transforms, sprite masks, and world particles on top.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "app/desktop/atlas.h"
#include "app/desktop/draw_order.h"
#include "app/desktop/geometry.h"
#include "app/desktop/painter.h"

namespace engine {
class Engine;
class Camera;
class SpriteRenderer;
class SpriteMask;
class ParticleSystem;
struct Lifeline;
}  // namespace engine

namespace salon::desktop {

class SpriteCache;
class ParticleLayer;

class SceneDrawer {
 public:
  // Sprites that have not changed for this many frames count as still.
  static constexpr int kStillFrames = 10;
  // Runs of at least this many still sprites are drawn from a kept picture, and shorter
  // ones that fill their rectangle this many times over (a hand over a background).
  static constexpr size_t kMinRun = 24;
  static constexpr double kMinOverdraw = 1.5;

  SceneDrawer(Painter& painter, SpriteCache& cache, const ParticleLayer& particles)
      : painter_(painter), cache_(cache), particles_(particles) {}
  ~SceneDrawer();
  SceneDrawer(const SceneDrawer&) = delete;

  // Draws into the current viewport (view pixels from 0,0); `view` is where that
  // viewport sits in the window, needed to come back to it after drawing elsewhere.
  void draw(engine::Engine& engine, const ViewRect& view);

  struct Stats {
    int sprites = 0;         // drawn, directly or through a kept picture
    int maskedGroups = 0;
    int maskedRebuilds = 0;  // masked groups whose picture was made again this frame
    int maskedOverBase = 0;  // masked groups drawn straight over the kept view (no picture)
    int maskedMoved = 0;     // masked groups drawn from their picture moved and scaled (a zoom)
    int keptRuns = 0;        // runs of still sprites drawn from their kept picture
    int runRebuilds = 0;     // of those, made again this frame
  };
  const Stats& stats() const { return stats_; }
  // Whether the last frame showed every masked group from a picture made where it is.
  bool settled() const { return stats_.maskedMoved == 0; }
  // Groups come to rest get their pictures made one a frame, so that the end of a zoom
  // costs no more than its middle; while settling, all at once (screenshots, tests).
  void setSettling(bool all) { settleAll_ = all; }

 private:
  // A sprite as it is drawn this frame.
  struct Placed {
    const engine::SpriteRenderer* sprite;
    std::array<glm::vec2, 4> quad;
    Region picture;
    Tint tint;
    uint64_t hash;  // of everything above
  };
  // A picture of several sprites, composited onto the view as
  //   view = view * keep + add      (keep: 1 - coverage; add: colour times coverage)
  // and kept while what it shows does not change.
  struct Layer {
    std::string signature;  // of what the textures show
    std::string candidate;  // what was asked for lately, and for how many frames in a row
    int askedFor = 0;
    SDL_Texture* keep = nullptr;
    SDL_Texture* add = nullptr;
    bool premultiplied = false;  // `add` alone, premultiplied, alpha = coverage (no `keep`)
    bool opaque = false;         // `add` over the background colour: copied, not blended
    int w = 0, h = 0;            // of the textures; what they show may be smaller
    uint64_t version = 0;        // changes whenever the pictures are made again
    uint64_t builtAt = 0;        // the frame they were last made in (0: never)
    uint64_t lastUsed = 0;
    // Of a masked group's picture: what it shows, apart from where (sprites, pictures by
    // name, tints, the mask), and where: every sprite's corners, the mask's last, and R.
    uint64_t content = 0;
    std::vector<glm::vec2> corners;
    std::vector<const engine::SpriteRenderer*> placed;  // whose corners those are, in order
    SDL_Rect region{};
    bool whole = false;  // nothing of the group was off the view
    glm::ivec2 madeIn{0};  // the view's size then
  };
  struct History {
    std::shared_ptr<engine::Lifeline> life;
    uint64_t hash = 0;
    int unchanged = 0;
    uint64_t seen = 0;
  };
  struct MaskShape {
    Region picture;
    std::array<glm::vec2, 4> quad;
    bool inside;
  };
  using GroupKey = std::tuple<const void*, bool, const void*>;  // mask, inside, first sprite

  bool place(const engine::SpriteRenderer& s, const Projection& proj, Placed& out);
  void drawDirect(const Placed& p);
  void drawRun(std::vector<Placed>& run, const ViewRect& view);
  void drawMasked(std::span<engine::SpriteRenderer* const> group, const engine::SpriteMask& mask, bool inside,
                  const Projection& proj, const ViewRect& view);
  // Makes a masked group's picture (as build) and notes what it shows and where.
  bool make(Layer& layer, const std::string& sig, uint64_t content, const std::vector<Placed>& placed,
            const MaskShape& shape, const SDL_Rect& R, const ViewRect& view);
  // Makes the layer's pictures of `sprites` within R (clipped by `mask` if given), over
  // the colour `under` if given.
  bool build(Layer& layer, const SDL_Rect& R, const std::vector<Placed>& sprites, const MaskShape* mask,
             const ViewRect& view, const SDL_Color* under = nullptr);
  void composite(const Layer& layer, const SDL_Rect& R);
  // A group that moved and scaled as one since its picture was made (a zoom): that
  // picture, moved and scaled the same way. False when it moved otherwise or changed, or
  // when what shows of it now (within R) was partly off the view the picture was made in.
  bool drawMoved(const Layer& layer, const std::vector<Placed>& sprites, const MaskShape& mask, const SDL_Rect& R);
  // Whether all of the group lies in the view (its picture is not cut at the edge).
  bool wholeInView(const std::vector<Placed>& sprites, const MaskShape& mask, const ViewRect& view) const;
  // Draws a changing group inside a mask straight over the kept picture of the view;
  // false where that picture is not what lies below.
  bool drawOverBase(const GroupKey& key, Layer& layer, const std::string& signature, const std::vector<Placed>& sprites,
                    const MaskShape& mask, const SDL_Rect& R, const ViewRect& view);
  // The group's cover: the kept view's picture within `box`, premultiplied, times one
  // minus the mask's coverage. Null when it cannot be made.
  const Layer* coverFor(const GroupKey& key, const MaskShape& mask, const SDL_Rect& box, const ViewRect& view);
  SDL_Texture* newTarget(int w, int h);
  // The first `count` scratch targets, at least w x h (custom blends need only the first).
  bool ensureTargets(int w, int h, int count);
  void freeTargets();
  bool ensureLayer(Layer& layer, int w, int h, bool premultiplied);
  // Whether the renderer takes custom blends (the GL renderers do, the software one
  // does not); asked once.
  bool premultipliedBlend(SDL_Texture* probe);
  void freeLayer(Layer& layer);
  void backToWindow(const ViewRect& view);
  SDL_Rect regionOf(const std::vector<Placed>& sprites, const ViewRect& view, const MaskShape* mask) const;

  Painter& painter_;
  SpriteCache& cache_;
  const ParticleLayer& particles_;
  DrawOrder order_;
  SDL_Texture* targets_[2] = {};  // scratch: mask coverage and its complement, from (0, 0)
  int targetW_ = 0, targetH_ = 0;
  uint64_t targetsUsed_ = 0;  // the frame they were last drawn into
  std::map<GroupKey, Layer> masked_;
  std::map<GroupKey, Layer> covers_;  // of the masked groups drawn over the kept view
  std::map<GroupKey, Layer> rested_;  // masked groups' pictures made at rest, not drawn from yet
  std::unordered_map<const void*, Layer> runs_;  // by the run's first sprite
  std::unordered_map<const void*, History> history_;
  uint64_t frame_ = 0;
  bool targetsFailed_ = false;
  int premultiplied_ = -1;  // unknown, 0 or 1
  SDL_BlendMode over_ = SDL_BLENDMODE_INVALID;               // premultiplied "over"
  SDL_BlendMode timesAlpha_ = SDL_BLENDMODE_INVALID;         // dst *= src alpha
  SDL_BlendMode timesOneMinusAlpha_ = SDL_BLENDMODE_INVALID;  // dst *= 1 - src alpha
  SDL_Color background_{};    // the camera's colour this frame
  bool drawnOnClear_ = false;  // whether anything is drawn over it yet
  const Layer* base_ = nullptr;  // the opaque picture of the whole view, while nothing is over it
  uint64_t builds_ = 0;
  int restBuilds_ = 0;  // pictures of groups come to rest made this frame
  bool settleAll_ = false;
  Stats stats_;
};

}  // namespace salon::desktop
