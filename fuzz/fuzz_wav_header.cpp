// WAV headers from the fuzzer: the length of a sound, which decides how long an
// AudioSource plays. Every input is either not a readable WAV (a negative answer) or
// gives a finite length of 0 or more that the bytes it holds can fill at one byte a
// second or faster.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "platform/assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream wav(std::string(reinterpret_cast<const char*>(data), size));
  const double seconds = engine::Assets::wavSeconds(wav);
  fuzzing::note("seconds: " + std::to_string(seconds));
  if (seconds < 0) return 0;
  if (!std::isfinite(seconds)) fuzzing::broken("a length that is not a number");
  if (seconds > static_cast<double>(size)) fuzzing::broken("a length longer than the bytes the file holds");
  return 0;
}
