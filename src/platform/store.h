#pragma once
// The persistent integer store (SQLite). Every write is committed before it returns.
#include <memory>
#include <string>

namespace engine {

class Log;

class Store {
 public:
  // `path` empty: an in-memory store. A damaged or unreadable file is moved aside
  // (PATH.damaged-N), reported once on `log` as an error, and a fresh store is used.
  Store(const std::string& path, Log& log);
  ~Store();
  Store(const Store&) = delete;

  int getInt(const std::string& key, int fallback = 0);
  void setInt(const std::string& key, int value);
  bool hasKey(const std::string& key);
  void deleteKey(const std::string& key);
  void deleteAll();
  const std::string& path() const { return path_; }

  // Default location: $XDG_DATA_HOME/nail-salon/store.db (or ~/.local/share/...).
  static std::string defaultPath();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
};

}  // namespace engine
