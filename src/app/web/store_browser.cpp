// The store backend of the browser page: every value in the page's localStorage, as
// "PATH/KEY", so unlocks survive a reload and a restart of the browser. Values are read
// once at the start; each write goes to localStorage before it returns. A storage that
// refuses (private browsing, no room, turned off) is a trouble like a full disk: the
// store reports it once and keeps the changes in memory for the rest of the visit.
#include <charconv>
#include <cstdlib>
#include <utility>

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include "app/web/store_memory.h"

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

namespace {

const StoreStatus kRefused{StoreTrouble::Failed, "the browser keeps nothing for this page"};

class BrowserBackend final : public MemoryBackend {
 public:
  explicit BrowserBackend(std::string prefix) : prefix_(std::move(prefix)) {}

  // The page's values as they were at the start; false when the storage refuses.
  bool load() {
    char* text = storageRead(prefix_.c_str());
    if (!text) return false;
    const nlohmann::json found = nlohmann::json::parse(text, nullptr, false);
    std::free(text);
    if (!found.is_object()) return true;
    for (const auto& [key, value] : found.items()) {
      const std::string v = value.is_string() ? value.get<std::string>() : std::string();
      int n = 0;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (!v.empty() && ec == std::errc() && end == v.data() + v.size()) apply({key, n});  // else locked
    }
    return true;
  }

  StoreStatus write(const std::vector<StoreChange>& changes, std::chrono::milliseconds) override {
    for (const StoreChange& c : changes) {
      const std::string key = prefix_ + c.key;
      if (c.value ? !storageWrite(key.c_str(), *c.value) : !storageRemove(key.c_str())) return kRefused;
      apply(c);
    }
    return {};
  }

 private:
  std::string prefix_;
};

}  // namespace

std::unique_ptr<StoreBackend> openStoreBackend(const std::string& path, StoreStatus& status) {
  auto backend = std::make_unique<BrowserBackend>(path + "/");
  status = backend->load() ? StoreStatus{} : kRefused;
  return backend;
}

// The page's own corner of localStorage.
std::string defaultStorePath() { return "nail-salon"; }

}  // namespace engine
