#pragma once
// The game's log: info, warning and error lines carrying exactly the game's text.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sequence.h"

namespace engine {

enum class LogLevel { Info, Warning, Error };
const char* levelName(LogLevel level);  // "info", "warning", "error"

struct LogLine {
  double time;
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(const LogLine&)>;
  explicit Log(const Clock& clock) : clock_(clock) {}

  void info(std::string_view text) { write(LogLevel::Info, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);
  // The game time its lines are stamped with.
  const Clock& clock() const { return clock_; }

  // Sinks see every line (the runner prints them, tests collect them).
  int addSink(Sink sink);
  void removeSink(int id);

 private:
  const Clock& clock_;
  std::vector<std::pair<int, Sink>> sinks_;
  int nextSink_ = 1;
};

}  // namespace engine
