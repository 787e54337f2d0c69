#pragma once
// A quick 64-bit fingerprint of bytes (FNV-1a): what the drawing code compares frames by.
#include <cstddef>
#include <cstdint>

namespace salon::desktop {

inline uint64_t fnv(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

template <class T>
uint64_t fnvOf(const T& v, uint64_t h) {
  return fnv(&v, sizeof v, h);
}

}  // namespace salon::desktop
