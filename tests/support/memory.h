#pragma once
// What this process holds: resident memory, and the heap in use (what the allocator has
// handed out and not had back; under the address sanitizer, its own count, quarantine
// not included). For soaks.
#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
#define SALON_MEMORY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SALON_MEMORY_ASAN 1
#endif
#endif
#ifdef SALON_MEMORY_ASAN
// From the sanitizer runtime (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace testing_support {

// Under the address sanitizer freed memory waits in its quarantine and the shadow grows
// with it, so resident memory says little there; the heap in use does.
#ifdef SALON_MEMORY_ASAN
constexpr bool kResidentMemoryMeansLittle = true;
#else
constexpr bool kResidentMemoryMeansLittle = false;
#endif

struct Memory {
  double rssMB = 0;
  double heapMB = 0;
};

inline Memory memoryNow() {
  Memory m;
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  m.rssMB = static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
#ifdef SALON_MEMORY_ASAN
  m.heapMB = static_cast<double>(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#else
  const struct mallinfo2 info = mallinfo2();
  m.heapMB = static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
#endif
  return m;
}

}  // namespace testing_support
