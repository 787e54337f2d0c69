// The store in the browser page: every value also in the page's localStorage, as
// "PATH/KEY", so unlocks survive a reload and a restart of the browser. Reads come from
// memory; each write goes to localStorage before it returns. A storage that refuses
// (private browsing, no room, turned off) is reported once as an error, and the values
// are kept in memory for the rest of the visit. Same API as the SQLite store.
#include <charconv>
#include <cstdlib>
#include <map>

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/store.h"

namespace {

// Every "PREFIX..." entry as a JSON object of texts, or null when the storage refuses.
EM_JS(char*, storageRead, (const char* prefix), {
  try {
    const p = UTF8ToString(prefix);
    const found = {};
    for (let i = 0; i < localStorage.length; i++) {
      const k = localStorage.key(i);
      if (k.startsWith(p)) found[k.slice(p.length)] = localStorage.getItem(k);
    }
    return allocateUTF8(JSON.stringify(found));
  } catch (e) {
    return 0;
  }
});
EM_JS(int, storageWrite, (const char* key, int value), {
  try {
    localStorage.setItem(UTF8ToString(key), String(value));
    return 1;
  } catch (e) {
    return 0;
  }
});
EM_JS(int, storageRemove, (const char* key), {
  try {
    localStorage.removeItem(UTF8ToString(key));
    return 1;
  } catch (e) {
    return 0;
  }
});

}  // namespace

namespace engine {

struct Store::Impl {
  Log& log;
  std::string prefix;  // empty: memory only
  std::map<std::string, int, std::less<>> values;

  void refused() {
    if (prefix.empty()) return;
    log.error("store: the browser keeps nothing for this page (private browsing, no room or turned off); "
              "unlocks last until the page closes");
    prefix.clear();
  }
  void write(const std::string& key, int value) {
    if (!prefix.empty() && !storageWrite((prefix + key).c_str(), value)) refused();
  }
  void remove(const std::string& key) {
    if (!prefix.empty() && !storageRemove((prefix + key).c_str())) refused();
  }
};

Store::Store(const std::string& path, Log& log)
    : impl_(std::make_unique<Impl>(Impl{log, path.empty() ? std::string() : path + "/", {}})), path_(path) {
  if (impl_->prefix.empty()) return;
  char* text = storageRead(impl_->prefix.c_str());
  if (!text) {
    impl_->refused();
    return;
  }
  const nlohmann::json found = nlohmann::json::parse(text, nullptr, false);
  std::free(text);
  if (!found.is_object()) return;
  for (const auto& [key, value] : found.items()) {
    if (!value.is_string()) continue;
    const std::string& v = value.get_ref<const std::string&>();
    int n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec == std::errc() && end == v.data() + v.size()) impl_->values[key] = n;
    else log.error("store: \"" + impl_->prefix + key + "\" is not a number; left out");
  }
}

Store::~Store() = default;

int Store::getInt(const std::string& key, int fallback) {
  const auto it = impl_->values.find(key);
  return it == impl_->values.end() ? fallback : it->second;
}

void Store::setInt(const std::string& key, int value) {
  impl_->values[key] = value;
  impl_->write(key, value);
}

bool Store::hasKey(const std::string& key) { return impl_->values.contains(key); }

void Store::deleteKey(const std::string& key) {
  impl_->values.erase(key);
  impl_->remove(key);
}

void Store::deleteAll() {
  for (const auto& [key, value] : impl_->values) impl_->remove(key);
  impl_->values.clear();
}

// The page's own corner of localStorage.
std::string Store::defaultPath() { return "nail-salon"; }

}  // namespace engine
