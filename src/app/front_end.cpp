/*
 * Looks for one shared library in two places relative to the running program, loads it once and
 * hands out its symbols as untyped pointers, which the caller casts and must test for null.
 */
#include "app/front_end.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/program_dir.h"

namespace salon::app {

namespace {

// Only these two files, by absolute path: no search path chooses what is loaded.
void* loadModule() {
  const std::filesystem::path dir = engine::programDir();
  if (dir.empty()) {
    std::fprintf(stderr, "nail-salon: cannot tell where the program is, so not where its front end is\n");
    return nullptr;
  }
  std::string errors;
  for (const std::filesystem::path& path :
       {dir / SALON_FRONT_END_MODULE, (dir / SALON_MODULE_DIR_FROM_PROGRAM / SALON_FRONT_END_MODULE).lexically_normal()}) {
    std::error_code ec;
    // A candidate that is absent is skipped without a word; one that exists but fails to load adds
    // its reason to the final message.
    if (!std::filesystem::exists(path, ec)) continue;
    if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    errors += std::string("\n  ") + dlerror();
  }
  std::fprintf(stderr, "nail-salon: cannot load the desktop front end (%s beside the program or in %s)%s\n",
               SALON_FRONT_END_MODULE, SALON_MODULE_DIR_FROM_PROGRAM, errors.c_str());
  return nullptr;
}

}  // namespace

void* frontEndEntry(const char* name) {
  // Set by the first call alone, so a failed load is remembered as well and its message is not
  // repeated.
  static void* const module = loadModule();
  if (!module) return nullptr;
  void* entry = dlsym(module, name);
  if (!entry) std::fprintf(stderr, "nail-salon: the desktop front end has no %s\n", name);
  return entry;
}

}  // namespace salon::app
