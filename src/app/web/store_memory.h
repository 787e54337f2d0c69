#pragma once
// Store values held in memory: the whole backend under node, and the browser backend's
// copy of what its page keeps.
#include <map>

#include "platform/store_backend.h"

namespace engine {

class MemoryBackend : public StoreBackend {
 public:
  StoreStatus read(const std::string& key, std::optional<int>& value) override {
    const auto it = values_.find(key);
    value = it == values_.end() ? std::nullopt : std::optional<int>(it->second);
    return {};
  }
  StoreStatus write(const std::vector<StoreChange>& changes, std::chrono::milliseconds) override {
    for (const StoreChange& c : changes) apply(c);
    return {};
  }

 protected:
  void apply(const StoreChange& c) {
    if (c.value) values_[c.key] = *c.value;
    else values_.erase(c.key);
  }

 private:
  std::map<std::string, int, std::less<>> values_;
};

}  // namespace engine
