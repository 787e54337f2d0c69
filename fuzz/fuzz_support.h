#pragma once
// Shared by the fuzz targets: how a broken promise of the engine is reported.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzing {

// A rule the loader or the runner promises was broken: libFuzzer keeps the input as a crash.
[[noreturn]] inline void broken(const std::string& what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::abort();
}

// SALON_FUZZ_VERBOSE=1: say what each input did (for looking at a corpus by hand).
inline void note(const std::string& what) {
  static const bool verbose = std::getenv("SALON_FUZZ_VERBOSE") != nullptr;
  if (verbose) std::fprintf(stderr, "fuzz: %s\n", what.c_str());
}

inline bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace fuzzing
