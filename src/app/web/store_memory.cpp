// The store in the wasm builds, where there is no SQLite: values kept in memory for the
// run, whatever the path. Same API as the SQLite store (platform/store.h).
#include <map>

#include "platform/store.h"

namespace engine {

struct Store::Impl {
  std::map<std::string, int, std::less<>> values;
};

Store::Store(const std::string& path, Log&) : impl_(std::make_unique<Impl>()), path_(path) {}

Store::~Store() = default;

int Store::getInt(const std::string& key, int fallback) {
  const auto it = impl_->values.find(key);
  return it == impl_->values.end() ? fallback : it->second;
}

void Store::setInt(const std::string& key, int value) { impl_->values[key] = value; }

bool Store::hasKey(const std::string& key) { return impl_->values.contains(key); }

void Store::deleteKey(const std::string& key) { impl_->values.erase(key); }

void Store::deleteAll() { impl_->values.clear(); }

// Nothing is written anywhere: an empty path says "in memory".
std::string Store::defaultPath() { return {}; }

}  // namespace engine
