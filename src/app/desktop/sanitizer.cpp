/*
 * Pins loaded libraries under AddressSanitizer, detected by Clang's feature test or GCC's macro.
 */
#include "app/desktop/sanitizer.h"

#include <dlfcn.h>
#include <link.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SALON_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SALON_ADDRESS_SANITIZER 1
#endif

namespace salon::desktop {

void keepLibrariesForLeakReports() {
#ifdef SALON_ADDRESS_SANITIZER
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        // RTLD_NOLOAD brings in nothing new; RTLD_NODELETE makes the library already there outlast
        // its final dlclose.
        if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}

}  // namespace salon::desktop
