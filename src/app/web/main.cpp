// The game in a browser page: the desktop's session, stepped and drawn once per animation
// frame of the page. The page (web/game.js) sizes nothing and decides nothing about the
// game: it hands pointer and visibility changes to the functions below, and paints what
// the drawer lists (web/draw.js).
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "app/desktop/frame_clock.h"
#include "app/desktop/geometry.h"
#include "app/desktop/particles.h"
#include "app/runner/options.h"
#include "app/runner/script_player.h"
#include "app/runner/session.h"
#include "app/web/web_draw.h"
#include "app/web/web_sound.h"
#include "platform/ads/ad_networks.h"
#include "platform/ads/ad_viewer.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/services.h"

namespace {

using salon::desktop::ViewRect;

constexpr double kMaxFrameSeconds = 0.25;  // as on the desktop: a stall is not a leap
constexpr size_t kMaxPointerQueue = 256;   // a flood of taps: catch up rather than fall behind
constexpr int kScriptFramesPerPaint = 8;
constexpr float kTouchSlack = 1.5f;        // view pixels between a touch asked for and the one that came
const char* const kCanvas = "#canvas";

// Hands a link to the page, which opens it in a new tab if the player has just pressed.
EM_JS(void, openLinkInPage, (const char* url), { Module.salonPage.openLink(UTF8ToString(url)); });
EM_JS(void, showCursor, (int visible), { Module.canvas.style.cursor = visible ? "" : "none"; });
EM_JS(void, pageStarted, (void* game), { Module.salonPage.started(game); });
EM_JS(void, pageFailed, (const char* message), { Module.salonPage.failed(UTF8ToString(message)); });
// The script's `screenshot NAME`: the page shows this frame as NAME until web_resume.
EM_JS(void, shotAsked, (const char* name), { Module.salonPage.shotAsked(UTF8ToString(name)); });
EM_JS(void, scriptEnded, (int passed, const char* message), {
  Module.salonPage.scriptEnded(passed !== 0, UTF8ToString(message));
});
// A script played by touches: the touch it waits for, at CSS pixels of the canvas, as the
// canvas's data-touch ("number:x,y,held"; number counts the asks), cleared once it came.
EM_JS(void, touchAsked, (int number, float x, float y, int held), {
  Module.canvas.dataset.touch = number + ':' + x + ',' + y + ',' + held;
});
EM_JS(void, touchCame, (), { delete Module.canvas.dataset.touch; });
// The scene on show, as the canvas's data-scene (for the page's tests and styles).
EM_JS(void, showScene, (const char* name), { Module.canvas.dataset.scene = UTF8ToString(name); });

class WebGame {
 public:
  explicit WebGame(const salon::app::Options& options) : session_(options), clock_(options.dt, kMaxFrameSeconds) {
    session_.engine().links().setOpener([](const std::string& url) { openLinkInPage(url.c_str()); });
    // The particles and the sound follow the game's frames, the script's as the player's.
    session_.afterFrame = [this](engine::Engine& e) {
      particles_.step(e.world(), static_cast<float>(e.dt()));
      sound_.update(e.world(), e.assets());
    };
    if (options.script.empty()) {
      playerViewsAds();
      return;
    }
    script_ = std::make_unique<salon::app::ScriptPlayer>(session_);
    script_->loadScript(options.script);
    script_->screenshot = [this](const std::string& name) {
      drawer_.draw(session_.engine(), particles_, view_);
      holding_ = true;
      shotAsked(name.c_str());
      return std::string();
    };
  }

  // False, and the page told why, when the start scene (or the script) cannot be loaded.
  bool open() {
    layout();
    if (script_ ? !script_->open() : !session_.open()) {
      pageFailed((script_ ? script_->outcome().message : session_.openError()).c_str());
      return false;
    }
    shown();
    return true;
  }

  // One animation frame of the page: a few frames of the script while there is one (its
  // own frame duration and pointer; a test need not wait for it in real time), then one of
  // the player.
  void frame() {
    layout();
    if (script_) {
      playScript();
      if (!holding_) shown();
      return;
    }
    const std::optional<double> dt = clock_.next(emscripten_get_now() / 1000, visible_);
    if (!dt) return;
    if (!pointerQueue_.empty()) {
      pointer_ = pointerQueue_.front().input;
      pointerQueue_.pop_front();
    }
    engine::Engine& e = session_.engine();
    e.setPointer(pointer_);
    session_.frame(*dt);
    if (e.cursorVisible() != cursorShown_) showCursor(cursorShown_ = e.cursorVisible());
    shown();
  }

  // The pointer in CSS pixels from the canvas's top left. A press and a release each get a
  // frame of their own, so a tap quicker than a frame still reaches the game. While a
  // script plays, the pointer is the script's (by touch, the touches it asks for).
  void pointer(float x, float y, bool held) {
    const engine::PointerInput input{salon::desktop::windowToView({x, y}, view_, pixelRatio_), held};
    if (script_) {
      if (touchWanted_ && touchWanted_->held == held && glm::distance(touchWanted_->screen, input.screen) <= kTouchSlack)
        touchArrived(input);
      return;
    }
    const bool edge = held != (pointerQueue_.empty() ? pointer_ : pointerQueue_.back().input).held;
    if (!edge && pointerQueue_.empty())
      pointer_ = input;  // a move: the next frame sees where it ended
    else if (!edge && pointerQueue_.back().move)
      pointerQueue_.back().input = input;
    else
      pointerQueue_.push_back({input, !edge});
    while (pointerQueue_.size() > kMaxPointerQueue) {
      pointer_ = pointerQueue_.front().input;
      pointerQueue_.pop_front();
    }
  }

  // The page has the picture a `screenshot` line asked for: the script goes on.
  void resume() { holding_ = false; }

  // The script's pointer comes by touch from now on: the page is asked for each touch,
  // and the script's frames wait for it.
  void scriptByTouch() {
    if (!script_) return;
    touchPointer_ = {session_.restingPointer(), false};
    script_->pointerWanted = [this](glm::vec2 screen, bool held) {
      if (touchPointer_.held == held && glm::distance(touchPointer_.screen, screen) < 0.01f) {  // no touch moves nowhere
        script_->pointerArrived();
        return;
      }
      touchWanted_ = engine::PointerInput{screen, held};
      const glm::vec2 css = (screen + glm::vec2(view_.x, view_.y)) / pixelRatio_;
      touchAsked(++touchAsks_, css.x, css.y, held ? 1 : 0);
    };
  }

  // A hidden page plays no time: the first frame back is a nominal one, not the time away.
  void visibility(bool visible) {
    visible_ = visible;
    if (!visible) clock_.next(emscripten_get_now() / 1000, false);
  }

 private:
  struct QueuedPointer {
    engine::PointerInput input;
    bool move;  // same press state as before it: later moves replace it
  };

  // The canvas's pixels follow its CSS size at the device pixel ratio; the game's view is
  // the camera's aspect letterboxed in them, as in the desktop window.
  void layout() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    pixelRatio_ = static_cast<float>(emscripten_get_device_pixel_ratio());
    const int w = static_cast<int>(cssW * pixelRatio_ + 0.5), h = static_cast<int>(cssH * pixelRatio_ + 0.5);
    int oldW = 0, oldH = 0;
    emscripten_get_canvas_element_size(kCanvas, &oldW, &oldH);
    if (w != oldW || h != oldH) emscripten_set_canvas_element_size(kCanvas, w, h);
    engine::Engine& e = session_.engine();
    const engine::Camera* camera = e.mainCamera();
    view_ = salon::desktop::letterbox(w, h, camera && camera->aspect > 0 ? camera->aspect : 1.5f);
    if (view_.w > 0 && view_.h > 0) e.setScreenSize({view_.w, view_.h});
  }

  // In the page, as in the window, the player closes and skips the test ads (a script
  // keeps the runner's viewer until it ends).
  void playerViewsAds() {
    session_.engine().adNetworks().viewer().setMode(engine::ViewerMode::Player);
  }

  // The player takes over where the script left the game.
  void endScript() {
    playerViewsAds();
    const salon::app::ScriptOutcome& out = script_->outcome();
    scriptEnded(out.exitCode() == 0, out.message.c_str());
    pointer_ = {script_->pointerScreen(), false};
    script_.reset();
  }

  // A few frames of the script, until it holds for a picture or a touch. It ends once the
  // picture of its last line is taken: the player's frames would draw over it.
  void playScript() {
    for (int i = 0; i < kScriptFramesPerPaint && script_ && !scriptOver_ && !holding_ && !touchWanted_; ++i)
      scriptOver_ = !script_->step();
    if (script_ && scriptOver_ && !holding_) endScript();
  }

  // The script goes on at once, not at the next animation frame: a drag is a touch a frame.
  void touchArrived(const engine::PointerInput& input) {
    session_.engine().setPointer(touchPointer_ = input);
    touchWanted_.reset();
    script_->pointerArrived();
    touchCame();
    playScript();
  }

  // The frame drawn, and the page told of a new scene.
  void shown() {
    drawer_.draw(session_.engine(), particles_, view_);
    const std::string& scene = session_.engine().sceneName();
    if (scene != sceneShown_) showScene((sceneShown_ = scene).c_str());
  }

  salon::app::Session session_;
  std::unique_ptr<salon::app::ScriptPlayer> script_;  // --script (the page's tests), until it ends
  salon::desktop::FrameClock clock_;
  salon::desktop::ParticleLayer particles_;
  salon::web::WebSound sound_;
  salon::web::WebDrawer drawer_;
  ViewRect view_;
  float pixelRatio_ = 1;
  bool holding_ = false;                  // a screenshot is being taken
  bool scriptOver_ = false;               // its last line has run
  bool visible_ = true;
  bool cursorShown_ = true;
  std::string sceneShown_;
  engine::PointerInput pointer_;
  std::deque<QueuedPointer> pointerQueue_;
  std::optional<engine::PointerInput> touchWanted_;  // a script played by touch waits for it
  engine::PointerInput touchPointer_;  // the last that came
  int touchAsks_ = 0;
};

void frame(void* game) { static_cast<WebGame*>(game)->frame(); }

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void web_pointer(void* game, float x, float y, int held) {
  static_cast<WebGame*>(game)->pointer(x, y, held != 0);
}
EMSCRIPTEN_KEEPALIVE void web_resume(void* game) { static_cast<WebGame*>(game)->resume(); }
EMSCRIPTEN_KEEPALIVE void web_script_by_touch(void* game) { static_cast<WebGame*>(game)->scriptByTouch(); }
EMSCRIPTEN_KEEPALIVE void web_visibility(void* game, int visible) {
  static_cast<WebGame*>(game)->visibility(visible != 0);
}
}

int main(int argc, char** argv) {
  salon::app::Options options;
  // The data folder is the one packed with the page; the page may add options of its own.
  std::vector<std::string> args{"--data", "/data"};
  args.insert(args.end(), argv + 1, argv + argc);
  if (std::string err = salon::app::parseOptions(args, options); !err.empty()) {
    std::fprintf(stderr, "nail-salon: %s\n", err.c_str());
    return 2;
  }
  // The one game of the page: it lives as long as the page.
  static WebGame game(options);
  if (!game.open()) return 1;
  pageStarted(&game);
  emscripten_set_main_loop_arg(frame, &game, 0, false);
  return 0;
}
