#pragma once
// The engine: one frame loop over a world of objects, with its services.
//
// A frame (step): 1 pending scene load, 2 time advances, 3 input is read,
// 4 onStart then onFrame, 5 pointer dispatch (unless a frame service takes the
// pointer), 6 overlaps, 7 sequences, 8 delayed calls, 8b deliveries, then the frame
// services' after-delayed-calls step, 9 tweens, 10 destroyed things are freed.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/frame_service.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/services.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace engine {

class Store;
class Camera;
class Physics;
class PointerDispatch;
class AdNetworks;

struct EngineConfig {
  std::string dataDir = Assets::defaultDataDir();
  std::string storePath;  // empty: in memory
  uint64_t seed = 1;
  Log::Sink logSink;  // installed first, so that it also hears the store's report of a damaged file
};

// The pointer as the front end or the runner reports it, in screen pixels.
struct PointerInput {
  glm::vec2 screen{0};
  bool held = false;
};

// What step 3 of the frame read.
struct FrameInput {
  glm::vec2 pointerScreen{0};
  bool pointerDown = false;  // went down in this frame
  bool pointerHeld = false;
  bool pointerUp = false;    // went up in this frame
  std::vector<std::string> keys;  // pressed in this frame
};

class Engine : public Clock {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine() override;
  Engine(const Engine&) = delete;

  // Time.
  double now() const override { return time_; }
  uint64_t frame() const override { return frame_; }
  double dt() const { return dt_; }

  // One frame of `dt` seconds of game time.
  void step(double dt);

  // Scenes. A load requested now happens at the start of the next frame.
  void loadScene(const std::string& name);
  // Loads at once (before any frame). False, with an error line, if the file is bad.
  bool loadSceneNow(const std::string& name);
  const std::string& sceneName() const { return sceneName_; }
  const std::string& pendingScene() const { return pendingScene_; }

  // Objects.
  World& world() { return *world_; }
  Object* find(const std::string& name) { return world_->find(name); }
  std::vector<Object*> findWithTag(const std::string& tag) { return world_->findWithTag(tag); }
  Object& create(const std::string& name, Object* parent = nullptr) { return world_->create(name, parent); }
  Object& instantiate(const Object& original, Object* parent = nullptr) { return world_->instantiate(original, parent); }
  // A template from resources/ by path (cached); null, with an error line, if it cannot be loaded.
  const Object* loadTemplate(const std::string& path);
  void destroy(Object& object) { world_->destroy(object); }
  void destroy(Component& component) { world_->destroy(component); }
  void keepAcrossLoads(Object& object) { world_->keepAcrossLoads(object); }
  // The camera of the first active object tagged "MainCamera".
  Camera* mainCamera();

  // Input.
  void setPointer(PointerInput pointer) { pointerInput_ = pointer; }
  void pressKey(const std::string& key) { pendingKeys_.push_back(key); }
  const FrameInput& input() const { return input_; }
  glm::vec2 screenSize() const { return screenSize_; }
  void setScreenSize(glm::vec2 size) { screenSize_ = size; }
  // The system's pointer cursor; the front end shows or hides it.
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }

  // Services.
  Log& log() { return log_; }
  Store& store() { return *store_; }
  Random& random() { return random_; }
  Links& links() { return links_; }
  Photos& photos() { return photos_; }
  // Music and sounds: every front end's mixer follows this from the next frame on.
  bool soundOn() const { return soundOn_; }
  void setSoundOn(bool on) { soundOn_ = on; }
  Reachability reachability() const { return reachability_; }
  void setReachability(Reachability r) { reachability_ = r; }
  Tweens& tweens() { return tweens_; }
  Assets& assets() { return assets_; }
  Physics& physics() { return *physics_; }
  PointerDispatch& pointer() { return *pointer_; }
  // The delayed calls of the world and the deliveries of the services (steps 8 and 8b).
  TimerQueue& timers() { return timers_; }
  // Takes part in every frame, after the services added before it; a destroyed one drops out.
  void addFrameService(FrameService& service);
  // The engine's own offline test networks (src/platform/ads); their viewer is a frame service.
  AdNetworks& adNetworks() const { return *testAds_; }

 private:
  void performPendingLoad();
  void readInput();
  bool serviceTakesPointer();
  void runServicesAfterDelayedCalls();

  EngineConfig config_;
  double time_ = 0;
  double dt_ = 0;
  uint64_t frame_ = 0;
  Log log_;
  Assets assets_;
  std::unique_ptr<Store> store_;
  Random random_;
  Links links_;
  Photos photos_;
  Reachability reachability_ = Reachability::Local;
  bool soundOn_ = true;
  Tweens tweens_;
  TimerQueue timers_;  // outlives the world and the networks, whose calls it holds
  std::vector<Ref<FrameService>> frameServices_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<PointerDispatch> pointer_;
  std::unique_ptr<AdNetworks> testAds_;
  std::vector<std::pair<std::string, std::unique_ptr<Object>>> templates_;

  std::string sceneName_;
  std::string pendingScene_;
  PointerInput pointerInput_;
  bool wasHeld_ = false;
  std::vector<std::string> pendingKeys_;
  FrameInput input_;
  glm::vec2 screenSize_{1200, 800};
  bool cursorVisible_ = true;
};

}  // namespace engine
