#pragma once
// Everything the desktop shows and plays for one engine: window, pictures, drawers,
// particles and sound. The loop (desktop.cpp) decides when to step, draw and present.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop/ads_draw.h"
#include "app/desktop/audio.h"
#include "app/desktop/painter.h"
#include "app/desktop/particles.h"
#include "app/desktop/scene_draw.h"
#include "app/desktop/sprite_cache.h"
#include "app/desktop/text.h"
#include "app/desktop/ui_draw.h"
#include "app/desktop/view_canvas.h"
#include "app/desktop/window.h"

namespace engine {
class Engine;
class Object;
}

namespace salon::desktop {

// Pictures are made in large buffers, on worker threads too: from this call on, those go
// back to the system when freed instead of staying in a thread's arena (tens of MB at a
// zoomed hand). Once, before the first picture is made.
void returnBigBuffersToTheSystem();

class Frontend {
 public:
  explicit Frontend(engine::Engine& engine) : engine_(engine) {}
  ~Frontend();
  Frontend(const Frontend&) = delete;

  // Before open: starts making the pictures of the scene as it stands, for a window of
  // that size, so that they are made while the window and its renderer come up.
  void prewarm(const WindowOptions& options);
  bool open(const WindowOptions& options, std::string& error);
  // The scene the game is about to show, when it knows (a loading screen does), else
  // empty: its pictures are made on the workers before it shows.
  void setComingScene(std::function<std::string(engine::Engine&)> coming) { comingScene_ = std::move(coming); }
  void openAudio();

  // Events; the pointer and keys reach the engine only with `input`. False: closed.
  bool pump(bool input);
  // After every engine frame: particles move, sounds start and stop.
  void afterStep(double dt);
  // Draws the whole frame (not yet presented).
  void draw();
  // How long the last draw() waited for pictures it could not do without.
  double waitedMs() const { return waitedMs_; }
  // Lets the frame drawn be made while the caller goes on (the next engine step);
  // present() then shows it.
  void submit();
  // Draws it with every picture at its final size: waits for the pictures still being
  // made (screenshots, tests).
  void drawSettled();
  bool screenshot(const std::string& path, std::string& error);
  // Shows the frame drawn last, unless it is shown already.
  void present();

  Window& window() { return window_; }
  const SceneDrawer& scene() const { return *scene_; }
  const UiDrawer& ui() const { return *ui_; }
  const AdsDrawer& ads() const { return *ads_; }
  const Painter& painter() const { return *painter_; }
  ViewCanvas& canvas() { return *canvas_; }
  const SpriteCache& sprites() const { return *sprites_; }
  const ParticleLayer& particles() const { return particles_; }
  const Audio* audio() const { return audio_.get(); }
  Audio* audio() { return audio_.get(); }

 private:
  float cameraAspect();
  void drawOnce();
  // A picture of a sprite, mask (white) or image, at the size it is drawn.
  struct Picture {
    std::string name;
    glm::vec2 pixels;
    bool white;
  };
  // The pictures `o` shows now, or (`hidden`) those it would show once active or enabled.
  static void picturesOf(const engine::Object& o, const Projection& world, const Projection& canvas,
                         std::vector<Picture>& out, bool hidden = false);
  // Pictures the scene may show later are made a few a frame while nothing else is.
  void makeHiddenAhead();
  // The coming scene's pictures go to the workers a few a frame.
  static constexpr double kAheadMsPerFrame = 2;
  void prefetchComingScene();
  void readComingScene(const std::string& name);

  engine::Engine& engine_;
  Window window_;
  std::unique_ptr<Painter> painter_;
  std::unique_ptr<ViewCanvas> canvas_;  // the view's draws, sent at the frame's end
  std::unique_ptr<SpriteCache> sprites_;
  std::unique_ptr<TextCache> texts_;
  std::thread fontWarmer_;
  ParticleLayer particles_;
  std::unique_ptr<SceneDrawer> scene_;
  std::unique_ptr<UiDrawer> ui_;
  std::unique_ptr<AdsDrawer> ads_;
  std::unique_ptr<Audio> audio_;
  bool unshown_ = false;  // a frame is drawn and not presented yet
  double waitedMs_ = 0;
  std::function<std::string(engine::Engine&)> comingScene_;
  std::string prefetchedScene_;  // what comingScene_ said last
  std::deque<Picture> ahead_;    // of that scene, not yet asked for
  std::optional<std::string> hiddenScene_;  // the scene hidden_ is of (a scene loaded again
                                            // under its name has the same pictures)
  std::vector<Picture> hidden_;  // its objects' not shown yet, gone through in turn
  size_t nextHidden_ = 0;
};

}  // namespace salon::desktop
