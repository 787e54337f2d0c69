#include "platform/program_dir.h"

#include <filesystem>

namespace engine {

std::string programDir() {
#ifdef __EMSCRIPTEN__
  return {};  // node's /proc/self/exe is node itself
#else
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
#endif
}

}  // namespace engine
