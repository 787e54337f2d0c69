// The desktop game: one session in a window, run by the mode the command line asks for
// (modes.h, autoplay.h). Here: which mode, the window it needs, and what they all share.
#include <cstdio>
#include <optional>
#include <string>

#include "app/desktop/autoplay.h"
#include "app/desktop/frontend.h"
#include "app/desktop/modes.h"
#include "app/front_end.h"
#include "app/runner/options.h"
#include "app/runner/script_player.h"
#include "app/runner/session.h"
#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "flow/LoadingScene.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace salon::desktop {

namespace {

enum class Mode { Autoplay, Screenshot, Script, Bench, Play };

// The loading bar fills in five seconds: this is half a second before it is full.
constexpr float kComingFill = 0.9f;

Mode modeOf(const app::Options& options) {
  if (options.autoplay) return Mode::Autoplay;
  if (!options.screenshot.empty()) return Mode::Screenshot;
  if (options.benchFrames > 0) return Mode::Bench;
  if (!options.script.empty()) return Mode::Script;
  return Mode::Play;
}

void noDisplay(const std::string& why) {
  std::fprintf(stderr,
               "nail-salon: %s.\n"
               "  To play without a window:      nail-salon --headless [--script FILE]\n"
               "  To draw a frame into a file:   nail-salon --screenshot FILE --at SECONDS\n",
               why.c_str());
}

// The window a mode needs: offscreen without a display (only the game itself needs
// one; false, said, when it has none), paced by the display for the game and for a
// script watched in the window (autoplay too, unless it is timed).
bool chooseWindow(Mode mode, const app::Options& options, WindowOptions& out) {
  if (!haveDisplay()) {
    if (mode == Mode::Play) {
      noDisplay(displayProblem());
      return false;
    }
    out.offscreen = true;  // a picture or a script needs no screen
  }
  out.vsync = mode == Mode::Play || mode == Mode::Script ||
              (mode == Mode::Autoplay && options.screenshot.empty() && options.benchFrames == 0);
  return true;
}

// False, said, when there is no window to be had, offscreen either.
bool openWindow(Frontend& frontend, WindowOptions& options, Mode mode) {
  std::string error;
  bool opened = frontend.open(options, error);
  if (!opened && mode != Mode::Play && !options.offscreen) {  // the display named does not answer
    std::fprintf(stderr, "nail-salon: %s; drawing offscreen\n", error.c_str());
    options.offscreen = true;
    opened = frontend.open(options, error);
  }
  if (opened) return true;
  if (mode == Mode::Play)
    noDisplay(error);
  else
    std::fprintf(stderr, "nail-salon: %s\n", error.c_str());
  return false;
}

// What autoplay's bench needs to know of this game.
Visit salonVisit() {
  Visit visit;
  visit.painting = [](engine::Engine& e) {
    return GameManager::Instance().paintingFlag && e.sceneName() == "decorationScene";
  };
  visit.step = [](engine::Engine&) {
    const GameManager& g = GameManager::Instance();
    const decorationSceneScript* d = decorationSceneScript::instance.get();
    char text[128];
    std::snprintf(text, sizeof text, "nail %d, tool %d%s%s%s, nails done %d", g.selectedNailNumber, g.selectedTool,
                  g.zoomedObject ? ", zoomed" : "", g.paintingFlag ? ", painting" : "", g.dryerFlag ? ", drying" : "",
                  d ? d->count : 0);
    return std::string(text);
  };
  return visit;
}

// The loading screen's last half second: the scene it leads to.
std::string comingScene(engine::Engine& e) {
  if (e.sceneName() != "LoadingScene") return {};
  for (const LoadingScene* screen : e.world().componentsOf<LoadingScene>())
    if (screen->LoadingBar && screen->LoadingBar->fillAmount() >= kComingFill)
      if (const char* next = LoadingScene::sceneFor(LoadingScene::SceneNumber)) return next;
  return {};
}

}  // namespace

}  // namespace salon::desktop

int salonRunDesktop(const salon::app::Options& options) {
  using namespace salon::desktop;
  returnBigBuffersToTheSystem();
  using salon::app::printProblem;
  const Mode mode = modeOf(options);

  WindowOptions wo;
  if (!chooseWindow(mode, options, wo)) return 2;

  salon::app::Session session(options);
  std::optional<salon::app::ScriptPlayer> script;
  if (!options.script.empty()) {
    script.emplace(session);
    if (!script->loadScript(options.script)) {
      printProblem(script->outcome().message);
      return 1;
    }
  }
  Frontend frontend(session.engine());
  // Without a script the scene is known now: its pictures are made on the workers while
  // the window and its renderer come up (most of the time to the first frame).
  if (!script) {
    if (!session.open()) {
      printProblem(session.openError());
      return 1;
    }
    frontend.prewarm(wo);
  }
  if (!openWindow(frontend, wo, mode)) return 2;
  session.afterFrame = [&](engine::Engine& e) { frontend.afterStep(e.dt()); };
  frontend.setComingScene(comingScene);
  if (script)
    script->screenshot = [&](const std::string& file) -> std::string {
      frontend.draw();
      std::string err;
      return frontend.screenshot(file, err) ? std::string() : err;
    };

  salon::app::ScriptPlayer* played = script ? &*script : nullptr;
  switch (mode) {
    case Mode::Autoplay:
      if (!played) break;  // main names the shipped visit when --script does not
      return runAutoplay(*played, frontend, options, wo.offscreen, salonVisit());
    case Mode::Screenshot: return runScreenshot(session, played, frontend, options);
    case Mode::Script: return runScript(*played, frontend);
    case Mode::Bench: return runBench(session, played, frontend, options);
    case Mode::Play: return runPlay(session, frontend, options);
  }
  std::fprintf(stderr, "nail-salon: no script to play\n");
  return 2;
}
