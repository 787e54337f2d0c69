/*
 * Reads the steady clock once during static initialisation and hands out that moment.
 */
#include "app/runner/process_start.h"

namespace salon::app {

namespace {
const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();
}

std::chrono::steady_clock::time_point processStart() { return kProcessStart; }

}  // namespace salon::app
