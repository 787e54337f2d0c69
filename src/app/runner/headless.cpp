// The game without a window: a fixed frame duration, log lines on stdout.
#include <cstdio>

#include "app/runner/options.h"
#include "app/runner/session.h"

int runHeadless(const salon::app::Options& options) {
  salon::app::Session session(options);
  const int code = session.run();
  if (!session.outcome().message.empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", session.outcome().message.c_str());
  }
  return code;
}
