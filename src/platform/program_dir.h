#pragma once
// Where the running program's own file is: an installed game finds its data and its front
// end relative to it, wherever the install was put.
#include <string>

namespace engine {

// The folder that holds the running executable (symbolic links followed), or "" where the
// system does not say (the wasm builds).
std::string programDir();

}  // namespace engine
