// The store backend of the headless runner under node, where there is no SQLite: values
// kept in memory for the run, whatever the path (every scenario starts with a fresh store).
#include <map>

#include "platform/store_backend.h"

namespace engine {

namespace {

class MemoryBackend final : public StoreBackend {
 public:
  StoreStatus read(const std::string& key, std::optional<int>& value) override {
    const auto it = values_.find(key);
    value = it == values_.end() ? std::nullopt : std::optional<int>(it->second);
    return {};
  }
  StoreStatus write(const std::vector<StoreChange>& changes, std::chrono::milliseconds) override {
    for (const StoreChange& c : changes) {
      if (c.value) values_[c.key] = *c.value;
      else values_.erase(c.key);
    }
    return {};
  }

 private:
  std::map<std::string, int, std::less<>> values_;
};

}  // namespace

std::unique_ptr<StoreBackend> openStoreBackend(const std::string&, StoreStatus& status) {
  status = {};
  return std::make_unique<MemoryBackend>();
}

// Nothing is written anywhere: an empty path says "in memory".
std::string defaultStorePath() { return {}; }

}  // namespace engine
