#include "platform/engine.h"

#include <algorithm>

#include "platform/ads/ad_networks.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/pointer.h"
#include "platform/scene_file.h"
#include "platform/store.h"

namespace engine {

bool FrameInput::keyPressed(const std::string& key) const {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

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
      testAds_(std::make_unique<AdNetworks>(*this)),
      adNetworks_(testAds_.get()) {}

Engine::~Engine() {
  // Objects go first: their components may still reach the services while freed.
  templates_.clear();
  world_.reset();
}

void Engine::step(double dt) {
  ++frame_;
  performPendingLoad();   // 1
  dt_ = dt;               // 2
  time_ += dt;
  readInput();            // 3
  world_->startAndFrame();  // 4
  if (!adNetworks_ || !adNetworks_->takePointer(input_)) pointer_->step();  // 5
  physics_->step();       // 6
  world_->resumeSequences();  // 7
  world_->runDelayedCalls();  // 8
  if (adNetworks_) adNetworks_->step();  // 8b
  tweens_.step(dt);       // 9
  world_->freeDestroyed();  // 10
}

void Engine::readInput() {
  input_.pointerScreen = pointerInput_.screen;
  input_.pointerHeld = pointerInput_.held;
  input_.pointerDown = pointerInput_.held && !wasHeld_;
  input_.pointerUp = !pointerInput_.held && wasHeld_;
  wasHeld_ = pointerInput_.held;
  input_.keys = std::move(pendingKeys_);
  pendingKeys_.clear();
}

void Engine::loadScene(const std::string& name) { pendingScene_ = name; }

void Engine::performPendingLoad() {
  if (pendingScene_.empty()) return;
  const std::string name = std::exchange(pendingScene_, {});
  loadSceneNow(name);
}

bool Engine::loadSceneNow(const std::string& name) {
  SceneFileResult loaded = loadSceneFile(*world_, assets_, assets_.scenePath(name));
  if (!loaded.error.empty()) {
    log_.error(loaded.error);
    return false;
  }
  world_->clearScene();
  sceneName_ = name;
  std::vector<Object*> roots;
  for (auto& r : loaded.roots) roots.push_back(&world_->adopt(std::move(r), nullptr, false));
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
  return templates_.back().second.get();
}

Camera* Engine::mainCamera() {
  for (Object* o : world_->findWithTag("MainCamera"))
    if (auto* cam = o->get<Camera>(); cam && cam->enabled()) return cam;
  return nullptr;
}

}  // namespace engine
