#pragma once
// One run of the game: an engine made from the command-line options, the test ad
// networks' settings, the start scene, and frames run one at a time by whoever drives it
// (the headless runner, the desktop window, a browser's main loop, a script player).
// It prints every log, ad trace and link line, each stamped with the game time, and keeps them
// only for a reader that looks back at them (a script's expectations).
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "app/runner/options.h"
#include "platform/ads/ad_networks.h"
#include "platform/engine.h"

namespace salon::app {

// Game times this close are the same time (the engine's tolerance).
using engine::kTimeTolerance;

// "[t=1.234]": the game time every printed line begins with.
std::string stamp(double seconds);
// A run's last word on stderr, after everything printed on stdout; nothing when empty.
void printProblem(const std::string& message);

// Lines of a run kept for a reader, numbered from the run's first line. The reader lets
// go of those it can no longer reach; once it lets go of all, later lines are only counted.
template <class Line>
class KeptLines {
 public:
  size_t begin() const { return first_; }                // the oldest line still kept
  size_t end() const { return first_ + lines_.size(); }  // one past the newest line
  const Line& operator[](size_t n) const { return lines_[n - first_]; }

  void add(const Line& line) {
    if (keeping_) lines_.push_back(line);
    else ++first_;
  }
  // Nothing before line `n` is asked for again.
  void dropBefore(size_t n) {
    for (; first_ < n && !lines_.empty(); ++first_) lines_.pop_front();
  }
  // Nothing is asked for again.
  void stopKeeping() {
    dropBefore(end());
    keeping_ = false;
  }

 private:
  std::deque<Line> lines_;
  size_t first_ = 0;
  bool keeping_ = true;
};

// A link handed to the opener, at the game time it was opened.
struct LinkLine {
  double time;
  std::string text;  // the address
};

class Session {
 public:
  explicit Session(const Options& options);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  engine::Engine& engine() { return *engine_; }
  const Options& options() const { return options_; }

  // Loads the start scene (--scene, else "LoadingScene"; or the one named) and rests the
  // pointer at the screen centre. Once: later calls answer as the first did. False when
  // the scene cannot be loaded; openError() says so. Without a reader of the lines by
  // then, none are kept from here on.
  bool open();
  bool open(const std::string& scene);
  const std::string& openError() const { return openError_; }
  // Loads a scene at once, between frames. Empty on success, else what went wrong.
  std::string loadScene(const std::string& name);
  // Where the pointer rests until something moves it: the screen centre.
  glm::vec2 restingPointer() const { return engine_->screenSize() * 0.5f; }

  // One frame of `dt` seconds, then afterFrame.
  void frame(double dt);
  // Opens the start scene if needed, then frames of --dt until `seconds` of game time
  // have passed (the first frame at or after). False when the scene cannot be opened.
  bool runFor(double seconds);

  // Called after every frame the session runs.
  std::function<void(engine::Engine&)> afterFrame;
  // Every line the session prints (log lines, and what its drivers print). Default: stdout.
  std::function<void(const std::string& line)> output;
  void print(const std::string& line);

  // What was logged and traced since the engine was made, the start scene's load
  // included, for one reader that says so before the session opens (a script player),
  // which then lets go of what it no longer needs.
  void keepLinesForReader() { lineReader_ = true; }
  KeptLines<engine::LogLine>& logLines() { return logLines_; }
  KeptLines<engine::AdTraceLine>& adLines() { return adLines_; }
  KeptLines<LinkLine>& linkLines() { return linkLines_; }

 private:
  void onLog(const engine::LogLine& line);
  void onAdTrace(const engine::AdTraceLine& line);
  void onLink(const std::string& url);
  // The test networks' settings (--ads FILE, else DATA/config/ads.json) and their trace.
  void setUpAdNetworks(engine::AdNetworks& ads);

  Options options_;
  bool opened_ = false;
  std::string openError_;
  bool lineReader_ = false;
  KeptLines<engine::LogLine> logLines_;
  KeptLines<engine::AdTraceLine> adLines_;  // what the test ad networks were asked and delivered
  KeptLines<LinkLine> linkLines_;           // the links handed to the opener
  // Last: destroyed first, while the members its log sink reaches still live.
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace salon::app
