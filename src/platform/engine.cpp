/*
 * Builds the world and its services, then moves them on together, one frame per step() in a fixed
 * order. Scene requests, pointer state and keys that arrive between frames are only stored; step()
 * takes them up early, so its later steps share one reading of the input. Scene files become
 * object trees before the old scene is cleared, while templates stay in the engine's own cache.
 */
#include "platform/engine.h"

#include <algorithm>

#include "platform/ads/ad_networks.h"
#include "platform/ads/ad_viewer.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/pointer.h"
#include "platform/scene_file.h"
#include "platform/store.h"

namespace engine {

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      log_(*this),
      assets_(config_.dataDir),
      store_([this] {
        if (config_.logSink) log_.addSink(config_.logSink);
        return std::make_unique<Store>(config_.storePath, log_);
      }()),
      random_(config_.seed),
      world_(std::make_unique<World>(*this)),
      physics_(std::make_unique<Physics>(*this)),
      pointer_(std::make_unique<PointerDispatch>(*this)),
      testAds_(std::make_unique<AdNetworks>(*this)) {
  addFrameService(*store_);
  addFrameService(testAds_->viewer());
}

Engine::~Engine() {
  // Objects go first: their components may still reach the services while freed.
  templates_.clear();
  // In member order physics_ would be destroyed before world_, yet a BoxCollider's onDestroy calls
  // physics().
  world_.reset();
}

void Engine::step(double dt) {
  ++frame_;
  performPendingLoad();   // 1
  dt_ = dt;               // 2
  time_ += dt;
  readInput();            // 3
  world_->startAndFrame();  // 4
  if (!serviceTakesPointer()) pointer_->step();  // 5
  physics_->step();       // 6
  world_->resumeSequences();  // 7
  timers_.run(TimerLane::DelayedCalls, time_);  // 8
  timers_.run(TimerLane::Deliveries, time_);    // 8b
  runServicesAfterDelayedCalls();
  tweens_.step(dt);       // 9
  world_->freeDestroyed();  // 10
}

// Index loops: a service may add another while it is asked.
bool Engine::serviceTakesPointer() {
  for (size_t i = 0; i < frameServices_.size(); ++i)
    if (FrameService* s = frameServices_[i].get(); s && s->takePointer(input_)) return true;
  return false;
}

void Engine::runServicesAfterDelayedCalls() {
  for (size_t i = 0; i < frameServices_.size(); ++i)
    if (FrameService* s = frameServices_[i].get()) s->afterDelayedCalls();
  std::erase_if(frameServices_, [](const Ref<FrameService>& s) { return !s; });
}

void Engine::addFrameService(FrameService& service) { frameServices_.emplace_back(&service); }

void Engine::readInput() {
  input_.pointerScreen = pointerInput_.screen;
  input_.pointerHeld = pointerInput_.held;
  // Held readings of no, yes, yes, no give pointerDown in the second frame and pointerUp in the
  // fourth; a press and release between two frames leaves no trace.
  input_.pointerDown = pointerInput_.held && !wasHeld_;
  input_.pointerUp = !pointerInput_.held && wasHeld_;
  wasHeld_ = pointerInput_.held;
  input_.keys = std::move(pendingKeys_);
  pendingKeys_.clear();
}

void Engine::loadScene(const std::string& name) { pendingScene_ = name; }

void Engine::performPendingLoad() {
  if (pendingScene_.empty()) return;
  // Emptied before loading, so a loadScene call made by a creation hook survives for the next
  // frame.
  const std::string name = std::exchange(pendingScene_, {});
  loadSceneNow(name);
}

bool Engine::loadSceneNow(const std::string& name) {
  // A bad file returns before clearScene, so the current scene and its name stay.
  SceneFileResult loaded = loadSceneFile(*world_, assets_, assets_.scenePath(name));
  if (!loaded.error.empty()) {
    log_.error(loaded.error);
    return false;
  }
  world_->clearScene();
  sceneName_ = name;
  std::vector<Object*> roots;
  for (auto& r : loaded.roots) roots.push_back(&world_->adopt(std::move(r), nullptr, false));
  // A second pass, so creation starts with every root adopted; a root destroyed by an earlier
  // one's creation is skipped.
  for (Object* r : roots)
    if (r->alive()) world_->runCreate(*r);
  return true;
}

const Object* Engine::loadTemplate(const std::string& path) {
  for (auto& [p, t] : templates_)
    if (p == path) return t.get();
  SceneFileResult loaded = loadSceneFile(*world_, assets_, assets_.templatePath(path));
  if (!loaded.error.empty()) {
    log_.error(loaded.error);
    return nullptr;
  }
  if (loaded.roots.size() != 1) {
    log_.error("template \"" + path + "\": expected exactly one root object");
    return nullptr;
  }
  templates_.emplace_back(path, std::move(loaded.roots.front()));
  // The cache holds pointers, so this address stays valid as templates_ grows.
  return templates_.back().second.get();
}

Camera* Engine::mainCamera() {
  static const std::string tag = "MainCamera";
  auto hasCamera = [](const Object& o) {
    const Camera* cam = o.get<Camera>();
    return cam && cam->enabled();
  };
  // The camera check is part of the search, so a tagged object whose camera is disabled is passed
  // over.
  Object* o = world_->firstWithTag(tag, hasCamera);
  return o ? o->get<Camera>() : nullptr;
}

}  // namespace engine
