#pragma once
// std::bit_cast, or a memcpy copy of the bits where the library lacks it.
#include <version>
#if defined(__cpp_lib_bit_cast)
#include <bit>
#else
#include <cstring>
#include <type_traits>
#endif

namespace engine::compat {

#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>)
To bit_cast(const From& from) noexcept {
  To to;
  std::memcpy(&to, &from, sizeof(To));
  return to;
}
#endif

}  // namespace engine::compat
