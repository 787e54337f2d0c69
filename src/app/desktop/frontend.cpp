#include "app/desktop/frontend.h"

#include <algorithm>
#include <chrono>
#include <functional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/desktop/screenshot.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/scene_file.h"
#include "platform/ui.h"

namespace salon::desktop {

Frontend::~Frontend() {
  if (fontWarmer_.joinable()) fontWarmer_.join();
  // Textures belong to the renderer: free them before the window goes.
  scene_.reset();
  ui_.reset();
  ads_.reset();
  canvas_.reset();
  texts_.reset();
  sprites_.reset();
  audio_.reset();
}

void returnBigBuffersToTheSystem() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

bool Frontend::open(const WindowOptions& options, std::string& error) {
  if (!window_.open(options, error)) return false;
  SDL_Renderer* r = window_.renderer();
  painter_ = std::make_unique<Painter>(r);
  if (window_.rendererName() == "software") painter_->setMaxPiece(128);
  // Where pixels are the cost, the view is kept and drawn again only where it changed.
  canvas_ = std::make_unique<ViewCanvas>(window_);
  painter_->drawViewThrough(canvas_.get());
  if (sprites_)
    sprites_->setRenderer(r);
  else
    sprites_ = std::make_unique<SpriteCache>(r, engine_.assets());
  texts_ = std::make_unique<TextCache>(r);
  scene_ = std::make_unique<SceneDrawer>(*painter_, *sprites_, particles_);
  ui_ = std::make_unique<UiDrawer>(*painter_, *sprites_, *texts_, particles_);
  ads_ = std::make_unique<AdsDrawer>(*painter_, *sprites_, *texts_);
  const ViewRect& v = window_.layout(cameraAspect());
  engine_.setScreenSize({v.w, v.h});
  return true;
}

void Frontend::prewarm(const WindowOptions& options) {
  if (!fontWarmer_.joinable()) fontWarmer_ = warmFonts(TextStyle{}.font);
  if (!sprites_) sprites_ = std::make_unique<SpriteCache>(nullptr, engine_.assets());
  const ViewRect v = letterbox(options.width, options.height, cameraAspect());
  const glm::vec2 view{v.w, v.h};
  const Projection world = cameraProjection(engine_.mainCamera(), view), canvas = Projection::canvas(view);
  std::vector<Picture> pictures;
  engine_.world().forEach([&](engine::Object& o) { picturesOf(o, world, canvas, pictures); });
  for (const Picture& p : pictures) sprites_->prefetch(p.name, p.pixels, p.white);
}

void Frontend::picturesOf(const engine::Object& o, const Projection& world, const Projection& canvas,
                          std::vector<Picture>& out, bool hidden) {
  if (o.components().empty() || (!hidden && !o.activeInHierarchy())) return;
  for (auto& c : o.components()) {
    if (!c->alive() || (hidden ? o.activeInHierarchy() && c->enabled() : !c->enabled())) continue;
    const glm::mat4 m = o.transform().worldMatrix();
    if (auto* s = dynamic_cast<engine::SpriteRenderer*>(c.get()))
      out.push_back({s->sprite.name, quadPixelSize(projectQuad(m, s->size, world)), false});
    else if (auto* k = dynamic_cast<engine::SpriteMask*>(c.get()))
      out.push_back({k->sprite.name, quadPixelSize(projectQuad(m, k->size, world)), true});
    else if (auto* i = dynamic_cast<engine::Image*>(c.get()))
      out.push_back({i->sprite.name, quadPixelSize(projectQuad(m, i->size, canvas)), false});
  }
}

namespace {
void forEachIn(const engine::Object& o, const std::function<void(const engine::Object&)>& f) {
  f(o);
  for (const auto& child : o.children()) forEachIn(*child, f);
}
}  // namespace

void Frontend::prefetchComingScene() {
  const std::string next = comingScene_ ? comingScene_(engine_) : std::string();
  if (next != prefetchedScene_) {
    prefetchedScene_ = next;
    ahead_.clear();
    if (!next.empty() && next != engine_.sceneName()) readComingScene(next);
  }
  // A few a frame: each reads its document and starts it on the workers.
  const auto start = std::chrono::steady_clock::now();
  while (!ahead_.empty() &&
         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() < kAheadMsPerFrame) {
    sprites_->prefetch(ahead_.front().name, ahead_.front().pixels, ahead_.front().white);
    ahead_.pop_front();
  }
}

void Frontend::readComingScene(const std::string& name) {
  // The scene as its file has it, before any of its scripts run: not live, and gone again
  // once its pictures are listed. Whatever cannot be read is the engine's to report when
  // it loads the scene.
  const engine::SceneFileResult loaded =
      engine::loadSceneFile(engine_.world(), engine_.assets(), engine_.assets().scenePath(name));
  if (!loaded.error.empty()) return;
  const engine::Camera* camera = nullptr;
  for (const auto& root : loaded.roots)
    forEachIn(*root, [&](const engine::Object& o) {
      if (const auto* c = o.get<engine::Camera>(); c && !camera && o.tag() == "MainCamera") camera = c;
    });
  const ViewRect& v = window_.view();
  const glm::vec2 view{v.w, v.h};
  const Projection world = cameraProjection(camera, view), canvas = Projection::canvas(view);
  std::vector<Picture> pictures;
  for (const auto& root : loaded.roots)
    forEachIn(*root, [&](const engine::Object& o) { picturesOf(o, world, canvas, pictures); });
  ahead_.assign(pictures.begin(), pictures.end());
}

void Frontend::makeHiddenAhead() {
  if (hiddenScene_ != engine_.sceneName()) {
    hiddenScene_ = engine_.sceneName();
    hidden_.clear();
    nextHidden_ = 0;
    const ViewRect& v = window_.view();
    const glm::vec2 view{v.w, v.h};
    const Projection world = cameraProjection(engine_.mainCamera(), view), canvas = Projection::canvas(view);
    std::vector<Picture> pictures;
    engine_.world().forEach([&](engine::Object& o) { picturesOf(o, world, canvas, pictures, true); });
    for (const Picture& p : pictures)  // a picture many objects share is made once
      if (std::none_of(hidden_.begin(), hidden_.end(), [&](const Picture& h) {
            return h.name == p.name && h.white == p.white && h.pixels == p.pixels;
          }))
        hidden_.push_back(p);
  }
  // One a frame, in turn: made if there is room, kept while it waits to be shown.
  if (hidden_.empty()) return;
  const Picture& p = hidden_[nextHidden_++ % hidden_.size()];
  sprites_->makeAhead(p.name, p.pixels, p.white);
}

void Frontend::openAudio() {
  if (audio_) return;
  audio_ = std::make_unique<Audio>(engine_.assets());
  if (!audio_->open()) audio_.reset();
}

float Frontend::cameraAspect() {
  engine::Camera* c = engine_.mainCamera();
  return c && c->aspect > 0 ? c->aspect : 1.5f;
}

bool Frontend::pump(bool input) {
  const ViewRect& v = window_.layout(cameraAspect());
  engine_.setScreenSize({v.w, v.h});
  return window_.pump(engine_, input);
}

void Frontend::afterStep(double dt) {
  particles_.step(engine_.world(), static_cast<float>(dt));
  if (audio_) audio_->update(engine_.world());
}

void Frontend::draw() {
  unshown_ = true;
  waitedMs_ = 0;
  prefetchComingScene();
  drawOnce();
  // Pictures left out for want of time (a scene's first frame) are made side by side on
  // the workers, then the frame is drawn again whole: nothing pops in a frame later.
  for (int round = 0; round < 2 && sprites_->missing(); ++round) {
    const auto start = std::chrono::steady_clock::now();
    sprites_->finishMissing();
    waitedMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    drawOnce();
  }
  makeHiddenAhead();
}

void Frontend::drawOnce() {
  sprites_->beginFrame();
  window_.beginFrame(cameraAspect());
  const ViewRect& v = window_.view();
  engine_.setScreenSize({v.w, v.h});
  scene_->draw(engine_, v);
  ui_->draw(engine_, {v.w, v.h});
  ads_->draw(engine_, {v.w, v.h});  // test ads cover the game, as a network's views do
  painter_->flush();
  canvas_->show(v);
  sprites_->endFrame();
  texts_->endFrame();
}

void Frontend::drawSettled() {
  scene_->setSettling(true);
  draw();
  // Each round makes what the last drawing asked for; a second is enough unless the
  // scene changes size on its own while it waits (it does not: no frame runs).
  for (int round = 0; round < 3 && !sprites_->settled(); ++round) {
    sprites_->finish();
    draw();
  }
  scene_->setSettling(false);
}

bool Frontend::screenshot(const std::string& path, std::string& error) {
  // What was drawn may still show stand-ins for pictures being made, or groups moved
  // from where their pictures were made: draw it again with the real ones, so that a
  // screenshot never depends on the worker's speed.
  if (!sprites_->settled() || !scene_->settled()) drawSettled();
  painter_->flush();
  return saveScreenshot(window_.renderer(), path, error);
}

void Frontend::submit() { window_.submit(); }

void Frontend::present() {
  if (!unshown_) return;
  window_.present();
  unshown_ = false;
}

}  // namespace salon::desktop
