#include "platform/compat/charconv.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine::compat {

std::from_chars_result strtodFromChars(const char* first, const char* last, double& value) {
  const std::from_chars_result invalid{first, std::errc::invalid_argument};
  if (first == last) return invalid;
  // strtod also takes what from_chars refuses: leading blanks and '+'.
  if (std::isspace(static_cast<unsigned char>(*first)) || *first == '+') return invalid;
  // strtod needs the text to end in a NUL.
  std::string text(first, last);
  // "0x..." is a zero followed by other text for from_chars, a hex number for strtod.
  const size_t digits = text[0] == '-' ? 1 : 0;
  if (text.size() > digits + 1 && text[digits] == '0' && (text[digits + 1] == 'x' || text[digits + 1] == 'X'))
    text.resize(digits + 1);
  errno = 0;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  const size_t used = static_cast<size_t>(end - text.c_str());
  if (used == 0) return invalid;
  const char* ptr = first + used;
  // ERANGE on overflow and on underflow; a subnormal result is still a number.
  if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) return {ptr, std::errc::result_out_of_range};
  value = parsed;
  return {ptr, std::errc()};
}

}  // namespace engine::compat
