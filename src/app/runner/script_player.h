#pragma once
// Plays a scenario script on a session, one frame at a time so that a window can pump
// its events between frames: the lines that step frames, move the pointer and check
// what the game did, with the outcome of the whole script.
//
// Choices the script language leaves open:
// - A leading `start SCENE` picks the start scene; a later one loads at once, between frames.
// - A `seed N` line seeds the engine's random numbers before the start scene opens.
// - `press`, `down NAME` and `move NAME` aim at the centre of the object's Image when it is
//   under an enabled Canvas (canvas units), else of its BoxCollider, else at its position;
//   world points go through the main camera. The pointer starts at the screen centre and
//   moves in screen pixels, in even steps. `down` while held and `up` while not are errors.
// - `active` is active in the hierarchy; `rz` compares modulo 360 degrees.
// - `expect log` searches every line since the last match, lines logged while the start
//   scene loaded included. `expect nolog` does not move that point. Lines before it, and
//   every line once no `expect log` or `expect nolog` is still to come, are let go.
//   `expect ads` over the ad trace and `expect link` over the links opened are the same,
//   each with a cursor of its own.
// - Fields compare by kind: numbers with the 0.001 tolerance (vectors and lists element by
//   element), true/false as booleans, names and texts exactly.
#include "platform/compat/coroutine.h"
#include <exception>
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "app/runner/script.h"
#include "app/runner/session.h"

namespace salon::app {

enum class ScriptStatus { Running, Passed, Failed, Error };

struct ScriptOutcome {
  ScriptStatus status = ScriptStatus::Running;
  int line = 0;          // the line that failed (0: not a line of the script)
  std::string message;   // "line N: expected ..., seen ..." or "line N: what is wrong"
  int exitCode() const { return status == ScriptStatus::Failed || status == ScriptStatus::Error ? 1 : 0; }
};

class ScriptPlayer {
 public:
  // The session outlives the player.
  explicit ScriptPlayer(Session& session);
  ~ScriptPlayer();
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;

  // Reads a script file, or takes the text of one; false (outcome: Error) when it
  // cannot be read or parsed. Nothing runs yet.
  bool loadScript(const std::string& path);
  bool setScript(const std::string& text);

  // Opens the session at the script's leading `start SCENE`, else at its own start
  // scene. False (outcome: Error) when that cannot be loaded. Called by step and run
  // when needed.
  bool open();

  // Runs script lines up to and including the next frame (none while a pointer handed to
  // pointerWanted has not arrived); false once the script has ended (see outcome()). With
  // no script, false at once.
  bool step();

  // The whole script. Returns the exit code; the outcome's message is for the caller to print.
  int run();

  Session& session() { return session_; }
  const ScriptOutcome& outcome() const { return outcome_; }
  // The frame duration now: --dt until a `dt` line changes it.
  double frameDuration() const { return dt_; }

  // The `screenshot FILE` line; returns what went wrong, empty on success. Unset: not supported.
  std::function<std::string(const std::string& file)> screenshot;

  // Set: the script's pointer is not put on the engine but handed to this (a page played
  // by real touches puts it there itself), and the frame that is to see it waits until
  // pointerArrived().
  std::function<void(glm::vec2 screen, bool held)> pointerWanted;
  void pointerArrived() { pointerAwaited_ = false; }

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

  engine::Engine& engine() { return session_.engine(); }
  const Command* leadingStart() const;
  Task runCommands();
  bool fail(const Command& c, const std::string& expected, const std::string& seen);
  bool error(const Command& c, const std::string& what);
  bool runInstant(const Command& c);
  bool runStart(const Command& c);
  // Lets the session drop the lines no expectation still to come can reach.
  void releaseLines();
  void setPointer(glm::vec2 screen, bool held);

  // Pointer targets.
  std::string aim(const std::string& name, glm::vec2& screen);
  std::string worldToScreen(glm::vec2 world, glm::vec2& screen);
  std::string screenToWorld(glm::vec2 screen, glm::vec2& world);

  // Lines that read and write state.
  bool runSet(const Command& c);
  bool runCall(const Command& c);
  // expect log, ads and link (and their no- forms).
  bool runExpectLines(const Command& c);
  bool runExpectValue(const Command& c);
  bool runPrint(const Command& c);
  bool runAds(const Command& c);

  Session& session_;
  Script script_;
  bool scripted_ = false;
  bool seeded_ = false;   // the script's `seed` is applied
  size_t pc_ = 0;
  double dt_;
  glm::vec2 pointer_{0};
  bool held_ = false;
  bool pointerAwaited_ = false;  // handed to pointerWanted, not arrived yet
  ScriptOutcome outcome_;
  size_t logCursor_ = 0;  // expect log searches the session's log lines from here
  size_t adCursor_ = 0;   // expect ads searches its ad trace lines from here
  size_t linkCursor_ = 0; // expect link searches its link lines from here
  size_t logReach_ = 0;   // one past the last command that reads the log lines
  size_t adReach_ = 0;    // one past the last command that reads the ad trace lines
  size_t linkReach_ = 0;  // one past the last command that reads the link lines
  Task task_{};
};

}  // namespace salon::app
