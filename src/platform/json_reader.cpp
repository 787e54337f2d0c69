/*
 * Reads a JSON text in one forward pass by recursive descent, building the library's value in
 * place. One position moves through the text: value() picks a reader from a single character,
 * object() and array() share the loop in items() and call value() again for what they hold, and a
 * reader that succeeds leaves the position just past what it took. A false from any reader goes
 * straight up to the caller, with no backing up and no reason kept, so one unusual byte ends the
 * attempt.
 */
#include "platform/json_reader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

using nlohmann::json;

// Longer whole numbers might not fit 64 bits, longer others are unusual: left to the library.
constexpr size_t kMaxIntegerDigits = 18;
// A longer fraction or exponent form is refused, never cut to fit the buffer in number().
constexpr size_t kMaxNumberChars = 64;

class PlainReader {
 public:
  PlainReader(std::string_view text, int maxDepth)
      : at_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}

  bool document(json& out) {
    skipBlanks();
    if (!value(out, 0)) return false;
    skipBlanks();
    // Anything but blanks after the value refuses the text: of 01, number() takes the 0, and the 1
    // left over fails here.
    return at_ == end_;
  }

 private:
  void skipBlanks() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool literal(const char* word) {
    const size_t n = std::strlen(word);
    // The length is compared first: the text need not end in a null, and memcmp could read past
    // its end.
    if (static_cast<size_t>(end_ - at_) < n || std::memcmp(at_, word, n) != 0) return false;
    at_ += n;
    return true;
  }

  bool value(json& out, int depth) {
    if (at_ == end_) return false;
    switch (*at_) {
      // The outermost bracket is at depth 1: with maxDepth 1, [1] is read and [[1]] is refused.
      case '{': return object(out, depth + 1);
      case '[': return array(out, depth + 1);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't': out = true; return literal("true");
      case 'f': out = false; return literal("false");
      case 'n': out = nullptr; return literal("null");
      default: return number(out);
    }
  }

  bool object(json& out, int depth) {
    if (depth > maxDepth_) return false;
    out = json::object();
    auto& members = out.get_ref<json::object_t&>();
    return items('}', [&] {
      std::string key;
      if (at_ == end_ || *at_ != '"' || !string(key)) return false;
      skipBlanks();
      if (at_ == end_ || *at_ != ':') return false;
      ++at_;
      skipBlanks();
      auto [it, fresh] = members.emplace(std::move(key), nullptr);
      return fresh && value(it->second, depth);  // a repeated key: the library's rule decides
    });
  }

  bool array(json& out, int depth) {
    if (depth > maxDepth_) return false;
    out = json::array();
    auto& elements = out.get_ref<json::array_t&>();
    return items(']', [&] {
      // The element is made first and filled in place; reading it grows only what is inside it, so
      // the reference stays valid.
      elements.emplace_back();
      return value(elements.back(), depth);
    });
  }

  // The comma-separated items of an object or array, from its opening bracket past `close`.
  template <class Item>
  bool items(char close, const Item& item) {
    ++at_;  // the opening bracket
    skipBlanks();
    if (at_ != end_ && *at_ == close) {
      ++at_;
      return true;
    }
    for (;;) {
      if (!item()) return false;
      skipBlanks();
      if (at_ == end_) return false;
      if (*at_ == close) {
        ++at_;
        return true;
      }
      if (*at_ != ',') return false;
      ++at_;
      // An item must follow a comma: in [1,] the next one would start at the closing bracket,
      // which number() refuses.
      skipBlanks();
    }
  }

  // Printable ASCII alone: escapes, control characters and other bytes go to the library.
  bool string(std::string& out) {
    const char* start = ++at_;  // past '"'
    while (at_ != end_ && *at_ != '"') {
      const unsigned char c = static_cast<unsigned char>(*at_);
      if (c < 0x20 || c >= 0x7F || c == '\\') return false;
      ++at_;
    }
    if (at_ == end_) return false;
    out.assign(start, at_);
    ++at_;  // '"'
    return true;
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, typed as the library types it: a whole
  // number is unsigned unless it has a sign, anything else a double read by strtod.
  bool number(json& out) {
    const char* start = at_;
    const bool negative = at_ != end_ && *at_ == '-';
    if (negative) ++at_;
    if (at_ == end_ || !digit(*at_)) return false;
    if (*at_ == '0') {
      ++at_;
    } else {
      while (at_ != end_ && digit(*at_)) ++at_;
    }
    const char* wholeEnd = at_;
    bool whole = true;
    if (at_ != end_ && *at_ == '.') {
      whole = false;
      ++at_;
      if (at_ == end_ || !digit(*at_)) return false;
      while (at_ != end_ && digit(*at_)) ++at_;
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      whole = false;
      ++at_;
      if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
      if (at_ == end_ || !digit(*at_)) return false;
      while (at_ != end_ && digit(*at_)) ++at_;
    }
    if (whole) {
      const char* digits = start + (negative ? 1 : 0);
      if (static_cast<size_t>(wholeEnd - digits) > kMaxIntegerDigits) return false;
      uint64_t v = 0;
      for (const char* p = digits; p != wholeEnd; ++p) v = v * 10 + static_cast<uint64_t>(*p - '0');
      // With at most 18 digits v stays below 10^18, so neither the sum nor the negation can
      // overflow.
      if (negative)
        out = -static_cast<int64_t>(v);
      else
        out = v;
      return true;
    }
    const size_t length = static_cast<size_t>(at_ - start);
    if (length > kMaxNumberChars) return false;
    char buffer[kMaxNumberChars + 1];
    // strtod needs a terminating null, which the text may lack, so it reads a copy.
    std::memcpy(buffer, start, length);
    buffer[length] = '\0';
    char* parsedEnd = nullptr;
    const double v = std::strtod(buffer, &parsedEnd);
    // strtod follows the C locale: where the decimal mark is a comma it stops early in 1.5, and
    // the text is refused. So is 1e999, which overflows to infinity.
    if (parsedEnd != buffer + length || !std::isfinite(v)) return false;
    out = v;
    return true;
  }

  const char* at_;
  const char* end_;
  const int maxDepth_;
};

}  // namespace

bool readPlainJson(std::string_view text, nlohmann::json& out, int maxDepth) {
  return PlainReader(text, maxDepth).document(out);
}

}  // namespace engine
