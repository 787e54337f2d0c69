#pragma once
// The persistent integer store. A write is durable when it returns, or, when the storage
// cannot take it (disk full, read-only, locked by another program), kept in memory,
// read back from there and saved as soon as the storage can take it again.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/frame_service.h"
#include "platform/store_backend.h"

namespace engine {

class Log;

class Store : public FrameService {
 public:
  // How long the store leaves the storage alone after trouble before it tries again.
  static constexpr double kRetrySeconds = 2;

  // `path` empty: values are kept in memory only. Trouble at opening is reported once on
  // `log` as an error; a damaged store file is moved aside (PATH.damaged-N) and a fresh
  // store used; a path that holds something else than a store is left alone and values
  // are kept in memory.
  Store(const std::string& path, Log& log);
  // A last try at the changes not saved yet, waiting a moment for another program's lock.
  ~Store() override;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // What is stored under `key`, a value that is not an integer told apart (Nothing
  // while the storage cannot be read).
  StoredInt readInt(const std::string& key);
  // The stored integer, or `fallback` when the key holds none (absent or not an integer).
  int getInt(const std::string& key, int fallback = 0);
  void setInt(const std::string& key, int value);
  bool hasKey(const std::string& key);
  void deleteKey(const std::string& key);
  const std::string& path() const { return path_; }

  // Tries the unsaved changes again once kRetrySeconds of game time (`now`) have passed
  // since the last trouble. Cheap when there is nothing to do.
  void step(double now);
  // Every frame, as a frame service: step at the log's game time.
  void afterDelayedCalls() override;

  // Default location: $XDG_DATA_HOME/nail-salon/store.db (or ~/.local/share/...).
  static std::string defaultPath();

 private:
  void change(const std::string& key, std::optional<int> value);
  StoreStatus save(std::chrono::milliseconds lockWait);
  // "store PATH cannot be CANNOT_BE (REASON); MEANWHILE", once for each new trouble.
  void report(const StoreStatus& status, const char* cannotBe, const char* meanwhile);

  std::string path_;
  Log& log_;
  std::unique_ptr<StoreBackend> backend_;  // null: values live in `unsaved_` only
  std::map<std::string, std::optional<int>> unsaved_;  // none: deleted
  StoreTrouble reported_ = StoreTrouble::None;  // the trouble the log was last told of
  double now_ = 0;
  double retryWritesAt_ = 0;
  double retryReadsAt_ = 0;
};

}  // namespace engine
