#pragma once
// One run of the game driven from outside: an engine, its start scene and an optional
// scenario script, run one frame at a time so that a window can pump its events
// between frames. The headless runner and the desktop front end share it.
//
// Choices the script language leaves open:
// - A leading `start SCENE` picks the start scene; a later one loads at once, between frames.
// - `press`, `down NAME` and `move NAME` aim at the centre of the object's Image when it is
//   under an enabled Canvas (canvas units), else of its BoxCollider, else at its position;
//   world points go through the main camera. The pointer starts at the screen centre and
//   moves in screen pixels, in even steps. `down` while held and `up` while not are errors.
// - `active` is active in the hierarchy; `rz` compares modulo 360 degrees.
// - `expect log` searches every line since the last match, lines logged while the start
//   scene loaded included. `expect nolog` does not move that point.
// - Fields compare by kind: numbers with the 0.001 tolerance (vectors and lists element by
//   element), true/false as booleans, names and texts exactly.
#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/runner/options.h"
#include "app/runner/script.h"
#include "platform/ads/ad_networks.h"
#include "platform/engine.h"

namespace salon::app {

enum class ScriptStatus { Running, Passed, Failed, Error };

struct ScriptOutcome {
  ScriptStatus status = ScriptStatus::Running;
  int line = 0;          // the line that failed (0: not a line of the script)
  std::string message;   // "line N: expected ..., seen ..." or "line N: what is wrong"
  int exitCode() const { return status == ScriptStatus::Failed || status == ScriptStatus::Error ? 1 : 0; }
};

class Session {
 public:
  explicit Session(const Options& options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  engine::Engine& engine() { return *engine_; }
  const Options& options() const { return options_; }

  // Reads a script file, or takes the text of one; false (outcome: Error) when it
  // cannot be read or parsed. Nothing runs yet.
  bool loadScript(const std::string& path);
  bool setScript(const std::string& text);
  bool hasScript() const { return scripted_; }

  // Loads the start scene: the script's leading `start SCENE`, else --scene, else
  // "LoadingScene". False (outcome: Error) when it cannot be loaded. Called by
  // stepScript and run when needed.
  bool open();

  // Runs script lines up to and including the next frame; false once the script has
  // ended (see outcome()). With no script, false at once.
  bool stepScript();

  // Headless: the whole script, or --seconds of game time without one. Returns the
  // exit code; the outcome's message is for the caller to print.
  int run();

  const ScriptOutcome& outcome() const { return outcome_; }
  double frameDuration() const { return dt_; }

  // One frame of `dt` seconds, then afterFrame.
  void frame(double dt);

  // Called after every frame the session runs.
  std::function<void(engine::Engine&)> afterFrame;
  // The `screenshot FILE` line; returns what went wrong, empty on success. Unset: not supported.
  std::function<std::string(const std::string& file)> screenshot;
  // Every line the session prints (log lines, print lines). Default: stdout.
  std::function<void(const std::string& line)> output;

  // The pointer as the script last set it, in screen pixels.
  glm::vec2 pointerScreen() const { return pointer_; }
  bool pointerHeld() const { return held_; }

 private:
  struct Task {
    struct promise_type {
      Task get_return_object() { return Task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
      std::suspend_always initial_suspend() noexcept { return {}; }
      std::suspend_always final_suspend() noexcept { return {}; }
      std::suspend_always yield_value(int) noexcept { return {}; }
      void return_void() {}
      void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> h;
  };

  Task runCommands();
  void print(const std::string& line);
  void onLog(const engine::LogLine& line);
  bool fail(const Command& c, const std::string& expected, const std::string& seen);
  bool error(const Command& c, const std::string& what);
  bool runInstant(const Command& c);
  bool loadScene(const std::string& name, const Command* c);
  void setPointer(glm::vec2 screen, bool held);

  // Pointer targets.
  std::string aim(const std::string& name, glm::vec2& screen);
  std::string worldToScreen(glm::vec2 world, glm::vec2& screen);
  std::string screenToWorld(glm::vec2 screen, glm::vec2& world);

  // Lines that read and write state.
  bool runSet(const Command& c);
  bool runCall(const Command& c);
  bool runExpectLog(const Command& c);
  bool runExpectValue(const Command& c);
  bool runPrint(const Command& c);
  bool runAds(const Command& c);
  bool runExpectAds(const Command& c);
  void onAdTrace(const engine::AdTraceLine& line);

  Options options_;
  Script script_;
  bool scripted_ = false;
  bool opened_ = false;
  bool openedOk_ = false;
  size_t firstCommand_ = 0;
  size_t pc_ = 0;
  double dt_ = 1.0 / 60;
  glm::vec2 pointer_{0};
  bool held_ = false;
  ScriptOutcome outcome_;
  std::vector<engine::LogLine> logLines_;
  size_t logCursor_ = 0;  // expect log searches from here
  std::vector<engine::AdTraceLine> adLines_;  // what the test ad networks were asked and delivered
  size_t adCursor_ = 0;   // expect ads searches from here
  Task task_{};
  // Last: destroyed first, while the members its log sink reaches still live.
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace salon::app
