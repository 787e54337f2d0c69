#pragma once
// Floating-point std::from_chars, or where the library lacks it (libc++ 13 deletes it) a
// strtod-based parse with the same contract. Call engine::compat::from_chars for doubles.
#include <charconv>
#include <version>

namespace engine::compat {

// std::from_chars(first, last, value) for a double in the general format: no leading
// blank or '+', no hex; "inf", "infinity", "nan" and "nan(...)" in any case. On success
// `ptr` is just past the number; on a text that is not a number `ptr` is `first`
// (invalid_argument); on a number beyond a double's range `ptr` is past it
// (result_out_of_range). In both failures `value` is left as it was.
std::from_chars_result strtodFromChars(const char* first, const char* last, double& value);

#if defined(__cpp_lib_to_chars)
inline std::from_chars_result from_chars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
#else
inline std::from_chars_result from_chars(const char* first, const char* last, double& value) {
  return strtodFromChars(first, last, value);
}
#endif

}  // namespace engine::compat
