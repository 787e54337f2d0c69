// The store backend of the headless runner under node, where there is no SQLite: values
// kept in memory for the run, whatever the path (every scenario starts with a fresh store).
#include "app/web/store_memory.h"

namespace engine {

std::unique_ptr<StoreBackend> openStoreBackend(const std::string&, StoreStatus& status) {
  status = {};
  return std::make_unique<MemoryBackend>();
}

// Nothing is written anywhere: an empty path says "in memory".
std::string defaultStorePath() { return {}; }

}  // namespace engine
