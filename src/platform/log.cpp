/*
 * Stamps a line with the clock's time and passes it to the sinks in the order they were added.
 */
#include "platform/log.h"

#include <algorithm>

namespace engine {

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::write(LogLevel level, std::string_view text) {
  const LogLine line{clock_.now(), level, std::string(text)};
  // Copy: a sink may add or remove sinks.
  auto sinks = sinks_;
  // A sink removed by an earlier one still gets this line; one added now starts with the next.
  for (auto& [id, sink] : sinks) sink(line);
}

int Log::addSink(Sink sink) {
  sinks_.emplace_back(nextSink_, std::move(sink));
  return nextSink_++;
}

void Log::removeSink(int id) {
  std::erase_if(sinks_, [&](auto& s) { return s.first == id; });
}

}  // namespace engine
