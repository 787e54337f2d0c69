#pragma once
#include <chrono>

namespace salon::app {

// Taken while the program's own statics initialise, before main(): the start of the process
// as near as the program itself can see it (a front end module loaded later reads it here).
std::chrono::steady_clock::time_point processStart();

}  // namespace salon::app
