#pragma once
// Where the store's values are kept. The desktop keeps them in SQLite (store_sqlite.cpp);
// another platform links a backend file of its own that defines the same factory.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// What got in the way of a backend. Only Damaged and NotAStore are about the file itself.
enum class StoreTrouble {
  None,
  Full,       // no room left on the disk
  ReadOnly,   // the file or its folder cannot be written
  Denied,     // no permission
  Busy,       // another program holds the lock
  Damaged,    // a store file that fails its check
  NotAStore,  // something at the path that is not a store: a folder, a device, a text file
  Failed,     // anything else; `detail` says what
};

struct StoreStatus {
  StoreTrouble trouble = StoreTrouble::None;
  std::string detail;  // more words for the report, may be empty
  bool ok() const { return trouble == StoreTrouble::None; }
};

// In a few words, for a log line: "disk full", "read-only", ... or the detail.
std::string describe(const StoreStatus& status);

// One write: a key's new value, or none when the key is deleted.
struct StoreChange {
  std::string key;
  std::optional<int> value;
};

// What a read found under a key. A value that is not a 32-bit integer (a text, a real,
// a number out of range, as another program may leave it) is told apart, not converted.
struct StoredInt {
  enum class Found { Nothing, Integer, NotAnInteger, OutOfRange };
  Found found = Found::Nothing;
  int value = 0;  // set when `found` is Integer
};

class StoreBackend {
 public:
  virtual ~StoreBackend() = default;
  // `value`: the stored value, none when the key is not there or holds no integer.
  virtual StoreStatus read(const std::string& key, std::optional<int>& value) = 0;
  // As `read`, telling a value that is not a 32-bit integer apart (the front reads
  // this). A backend that can hold only integers keeps this one.
  virtual StoreStatus readStored(const std::string& key, StoredInt& value) {
    std::optional<int> v;
    const StoreStatus status = read(key, v);
    value = v ? StoredInt{StoredInt::Found::Integer, *v} : StoredInt{};
    return status;
  }
  // All of `changes` or none of them, durable when it returns ok. Waits at most
  // `lockWait` for a lock another program holds.
  virtual StoreStatus write(const std::vector<StoreChange>& changes, std::chrono::milliseconds lockWait) = 0;
};

// The backend of the store at `path` (not empty), and in `status` what opening it ran
// into. Null when nothing at the path may be used: NotAStore, or Damaged when the file
// could not be moved aside. Damaged with a backend: the file was moved aside (`detail`
// says where) and a fresh store is used. Any other trouble leaves the file as it is;
// the backend opens it again when it is next written.
std::unique_ptr<StoreBackend> openStoreBackend(const std::string& path, StoreStatus& status);

// Where this platform keeps the player's store when no path is given.
std::string defaultStorePath();

}  // namespace engine
