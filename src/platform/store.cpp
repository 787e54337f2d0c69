#include "platform/store.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "platform/log.h"

namespace engine {

namespace fs = std::filesystem;

struct Store::Impl {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;

  ~Impl() { close(); }
  void close() {
    for (sqlite3_stmt* s : {get, put, del}) sqlite3_finalize(s);
    get = put = del = nullptr;
    if (db) sqlite3_close(db);
    db = nullptr;
  }
  // Opens and checks the file; false if it is not a usable store.
  bool open(const std::string& path) {
    const char* name = path.empty() ? ":memory:" : path.c_str();
    if (sqlite3_open_v2(name, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) return false;
    sqlite3_busy_timeout(db, 2000);
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS ints (key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
    if (sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    sqlite3_stmt* check = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
              sqlite3_step(check) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (!ok) return false;
    return sqlite3_prepare_v2(db, "SELECT value FROM ints WHERE key = ?1", -1, &get, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, "INSERT INTO ints (key, value) VALUES (?1, ?2) "
                                  "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                              -1, &put, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, "DELETE FROM ints WHERE key = ?1", -1, &del, nullptr) == SQLITE_OK;
  }
};

namespace {
std::string moveAside(const std::string& path) {
  std::error_code ec;
  for (int n = 1;; ++n) {
    std::string target = path + ".damaged-" + std::to_string(n);
    if (fs::exists(target, ec)) continue;
    fs::rename(path, target, ec);
    for (const char* side : {"-wal", "-shm"}) fs::remove(path + side, ec);
    return target;
  }
}
}  // namespace

Store::Store(const std::string& path, Log& log) : impl_(std::make_unique<Impl>()), path_(path) {
  if (!path.empty()) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
  }
  if (impl_->open(path)) return;
  impl_->close();
  if (!path.empty()) {
    const std::string aside = moveAside(path);
    log.error("store \"" + path + "\" is damaged; moved aside to \"" + aside + "\", starting a fresh store");
    if (impl_->open(path)) return;
    impl_->close();
  }
  log.error("store \"" + path + "\" cannot be opened; keeping values in memory");
  impl_->open("");
}

Store::~Store() = default;

int Store::getInt(const std::string& key, int fallback) {
  sqlite3_stmt* s = impl_->get;
  if (!s) return fallback;
  sqlite3_reset(s);
  sqlite3_bind_text(s, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int value = fallback;
  if (sqlite3_step(s) == SQLITE_ROW) value = sqlite3_column_int(s, 0);
  sqlite3_reset(s);
  return value;
}

bool Store::hasKey(const std::string& key) {
  sqlite3_stmt* s = impl_->get;
  if (!s) return false;
  sqlite3_reset(s);
  sqlite3_bind_text(s, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  const bool found = sqlite3_step(s) == SQLITE_ROW;
  sqlite3_reset(s);
  return found;
}

void Store::setInt(const std::string& key, int value) {
  sqlite3_stmt* s = impl_->put;
  if (!s) return;
  sqlite3_reset(s);
  sqlite3_bind_text(s, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(s, 2, value);
  sqlite3_step(s);  // autocommit: durable (synchronous=FULL) when this returns
  sqlite3_reset(s);
}

void Store::deleteKey(const std::string& key) {
  sqlite3_stmt* s = impl_->del;
  if (!s) return;
  sqlite3_reset(s);
  sqlite3_bind_text(s, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_step(s);
  sqlite3_reset(s);
}

void Store::deleteAll() {
  if (impl_->db) sqlite3_exec(impl_->db, "DELETE FROM ints", nullptr, nullptr, nullptr);
}

std::string Store::defaultPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::string base = xdg && *xdg ? xdg : std::string(home ? home : ".") + "/.local/share";
  return base + "/nail-salon/store.db";
}

}  // namespace engine
