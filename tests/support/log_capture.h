/*
 * A sink registered for the object's lifetime copies each log line into `lines`, which a test can
 * search or clear.
 */
#pragma once
// Collects an engine's log lines for assertions.
#include <string>
#include <vector>

#include "platform/engine.h"

namespace testing_support {

class LogCapture {
 public:
  explicit LogCapture(engine::Log& log) : log_(log) {
    id_ = log_.addSink([this](const engine::LogLine& l) { lines.push_back(l); });
  }
  // The sink holds `this`, so it must go first, and the log must outlive this object.
  ~LogCapture() { log_.removeSink(id_); }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (auto& l : lines) out.push_back(l.text);
    return out;
  }
  size_t count(const std::string& text) const {
    size_t n = 0;
    for (auto& l : lines) n += l.text == text;
    return n;
  }
  std::vector<engine::LogLine> lines;

 private:
  engine::Log& log_;
  int id_;
};

}  // namespace testing_support
