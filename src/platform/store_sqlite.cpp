// The store's backend on the desktop: one SQLite file, table `ints`, WAL with
// synchronous=FULL, each write batch one transaction.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/store_backend.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

StoreStatus fromErrno(int err, const std::string& what) {
  switch (err) {
    case ENOSPC:
    case EDQUOT: return {StoreTrouble::Full, {}};
    case EROFS: return {StoreTrouble::ReadOnly, {}};
    case EACCES:
    case EPERM: return {StoreTrouble::Denied, {}};
    default: return {StoreTrouble::Failed, what + (err ? std::string(": ") + std::strerror(err) : "")};
  }
}

// The value in column 0 of `row` as stored, its type first (a conversion changes it):
// read as a 32-bit int, a text "1abc", a real 1.9 and 2^32 + 1 would all be 1.
StoredInt storedInt(sqlite3_stmt* row) {
  if (sqlite3_column_type(row, 0) != SQLITE_INTEGER) return {StoredInt::Found::NotAnInteger};
  const sqlite3_int64 v = sqlite3_column_int64(row, 0);
  if (v < INT32_MIN || v > INT32_MAX) return {StoredInt::Found::OutOfRange};
  return {StoredInt::Found::Integer, static_cast<int>(v)};
}

// Only an empty regular file or one that starts as an SQLite database may be opened (or
// nothing at all, made on first open). Devices, folders and other files are refused
// without being opened: opening some devices does something.
StoreStatus checkIsStore(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? StoreStatus{} : fromErrno(errno, "cannot look at it");
  if (S_ISDIR(st.st_mode)) return {StoreTrouble::NotAStore, "a folder"};
  if (!S_ISREG(st.st_mode)) return {StoreTrouble::NotAStore, "not a regular file"};
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? StoreStatus{} : fromErrno(errno, "cannot read it");
  static constexpr char kHeader[16] = "SQLite format 3";  // with its closing zero
  char head[sizeof kHeader] = {};
  const ssize_t n = ::read(fd, head, sizeof head);
  const int readError = errno;
  ::close(fd);
  if (n < 0) return fromErrno(readError, "cannot read it");
  if (n == 0 || (n == sizeof head && std::memcmp(head, kHeader, sizeof head) == 0)) return {};
  return {StoreTrouble::NotAStore, "not an SQLite database"};
}

// PATH.damaged-N, the first N free; a write-ahead log with something in it goes along,
// the index of the log is made again.
StoreStatus moveAside(const std::string& path, std::string& target) {
  std::error_code ec;
  for (int n = 1;; ++n) {
    target = path + ".damaged-" + std::to_string(n);
    if (fs::symlink_status(target, ec).type() == fs::file_type::not_found) break;
  }
  fs::rename(path, target, ec);
  if (ec) return fromErrno(ec.value(), "cannot be moved aside");
  for (const char* side : {"-wal", "-journal"}) {
    const std::string file = path + side;
    if (fs::symlink_status(file, ec).type() != fs::file_type::regular) continue;
    if (fs::file_size(file, ec) == 0) fs::remove(file, ec);
    else fs::rename(file, target + side, ec);
  }
  fs::remove(path + "-shm", ec);
  return {};
}

// SQLite makes the log and its index with the store's mode, so a store that could only be
// read leaves them read-only; once the store can be written they must be too, or every
// write still fails.
void letSideFilesBeWritten(const std::string& path) {
  struct stat store {}, side {};
  if (::stat(path.c_str(), &store) != 0 || !(store.st_mode & S_IWUSR)) return;
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string file = path + suffix;
    if (::stat(file.c_str(), &side) == 0 && !(side.st_mode & S_IWUSR) && side.st_uid == store.st_uid)
      ::chmod(file.c_str(), store.st_mode & 07777);
  }
}

class SqliteBackend final : public StoreBackend {
 public:
  explicit SqliteBackend(std::string path) : path_(std::move(path)) {}
  ~SqliteBackend() override { close(); }

  // Opens and checks the file. ReadOnly: open for reading only.
  StoreStatus connect() {
    close();
    if (StoreStatus s = checkIsStore(path_); !s.ok()) return s;
    std::error_code ec;
    if (fs::path parent = fs::path(path_).parent_path(); !parent.empty()) fs::create_directories(parent, ec);
    if (ec) return fromErrno(ec.value(), "cannot make its folder");
    letSideFilesBeWritten(path_);
    // No SQLITE_OPEN_URI: the path is a file name whatever it holds.
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      return fail();
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 0);
    // Until the file passes its check, closing must not fold the write-ahead log into it.
    setCheckpointOnClose(false);
    // SQLite falls back to reading only when the file cannot be opened for writing.
    readOnly_ = sqlite3_db_readonly(db_, "main") == 1;
    if (!readOnly_ && !exec("PRAGMA journal_mode=WAL;"
                            "PRAGMA synchronous=FULL;"
                            "CREATE TABLE IF NOT EXISTS ints (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"))
      return fail();
    if (StoreStatus s = quickCheck(); !s.ok()) return s;
    if (!prepare("SELECT value FROM ints WHERE key = ?1", get_)) {
      // A read-only file that never got its table reads as empty.
      if (!(readOnly_ && (sqlite3_errcode(db_) & 0xff) == SQLITE_ERROR)) return fail();
    }
    if (!readOnly_ && !(prepare("INSERT INTO ints (key, value) VALUES (?1, ?2) "
                                "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                put_) &&
                        prepare("DELETE FROM ints WHERE key = ?1", del_)))
      return fail();
    setCheckpointOnClose(true);
    return readOnly_ ? StoreStatus{StoreTrouble::ReadOnly, {}} : StoreStatus{};
  }

  StoreStatus read(const std::string& key, std::optional<int>& value) override {
    StoredInt stored;
    const StoreStatus status = readStored(key, stored);
    value = stored.found == StoredInt::Found::Integer ? std::optional<int>(stored.value) : std::nullopt;
    return status;
  }

  StoreStatus readStored(const std::string& key, StoredInt& value) override {
    value = {};
    if (!db_)
      if (StoreStatus s = connect(); !db_) return s;  // open for reading only will do
    if (!get_) return {};
    sqlite3_reset(get_);
    sqlite3_bind_text(get_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) value = storedInt(get_);
    const StoreStatus status = rc == SQLITE_ROW || rc == SQLITE_DONE ? StoreStatus{} : fail(false);
    sqlite3_reset(get_);
    return status;
  }

  StoreStatus write(const std::vector<StoreChange>& changes, std::chrono::milliseconds lockWait) override {
    // A file that could only be read may have been made writable since.
    if (!db_ || readOnly_)
      if (StoreStatus s = connect(); !s.ok()) return s;
    sqlite3_busy_timeout(db_, static_cast<int>(lockWait.count()));
    const StoreStatus status = apply(changes);
    sqlite3_busy_timeout(db_, 0);
    return status;
  }

  void close() {
    for (sqlite3_stmt** s : {&get_, &put_, &del_}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  StoreStatus apply(const std::vector<StoreChange>& changes) {
    if (!exec("BEGIN IMMEDIATE")) return fail(false);
    for (const StoreChange& c : changes) {
      sqlite3_stmt* s = c.value ? put_ : del_;
      sqlite3_reset(s);
      sqlite3_bind_text(s, 1, c.key.c_str(), static_cast<int>(c.key.size()), SQLITE_TRANSIENT);
      if (c.value) sqlite3_bind_int(s, 2, *c.value);
      const int rc = sqlite3_step(s);
      sqlite3_reset(s);
      if (rc != SQLITE_DONE) return rollBack();
    }
    // Durable when COMMIT returns (synchronous=FULL).
    if (!exec("COMMIT")) return rollBack();
    return {};
  }

  // Some errors end the transaction by themselves; others leave it open.
  StoreStatus rollBack() {
    const StoreStatus status = fail(false);
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    return status;
  }

  StoreStatus quickCheck() {
    sqlite3_stmt* check = nullptr;
    if (!prepare("PRAGMA quick_check", check)) return fail();
    StoreStatus status;
    if (sqlite3_step(check) != SQLITE_ROW) status = fail(false);
    else if (const unsigned char* text = sqlite3_column_text(check, 0); !text || std::strcmp(reinterpret_cast<const char*>(text), "ok") != 0)
      status = {StoreTrouble::Damaged, {}};
    sqlite3_finalize(check);
    if (!status.ok()) close();
    return status;
  }

  void setCheckpointOnClose(bool on) { sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, on ? 0 : 1, nullptr); }
  bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  bool prepare(const char* sql, sqlite3_stmt*& out) { return sqlite3_prepare_v2(db_, sql, -1, &out, nullptr) == SQLITE_OK; }

  // What the last call on the connection ran into; `closing`: the connection is of no use.
  StoreStatus fail(bool closing = true) {
    const int code = sqlite3_extended_errcode(db_);
    const int err = sqlite3_system_errno(db_);
    const std::string message = sqlite3_errmsg(db_);
    const bool readOnly = readOnly_;
    if (closing) close();
    switch (code & 0xff) {
      case SQLITE_FULL: return {StoreTrouble::Full, {}};
      case SQLITE_READONLY: return {StoreTrouble::ReadOnly, {}};
      case SQLITE_PERM:
      case SQLITE_AUTH: return {StoreTrouble::Denied, {}};
      case SQLITE_BUSY:
      case SQLITE_LOCKED: return {StoreTrouble::Busy, {}};
      case SQLITE_CORRUPT:
      case SQLITE_NOTADB: return {StoreTrouble::Damaged, {}};
      case SQLITE_CANTOPEN:
        // Open for reading only, it could not make its side files (the folder is read-only).
        if (readOnly) return {StoreTrouble::ReadOnly, {}};
        return fromErrno(err, message);
      case SQLITE_IOERR: return fromErrno(err, message);
      default: return {StoreTrouble::Failed, message};
    }
  }

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
  bool readOnly_ = false;
};

}  // namespace

std::unique_ptr<StoreBackend> openStoreBackend(const std::string& path, StoreStatus& status) {
  auto backend = std::make_unique<SqliteBackend>(path);
  status = backend->connect();
  if (status.trouble == StoreTrouble::NotAStore) return nullptr;
  if (status.trouble != StoreTrouble::Damaged) return backend;
  std::string aside;
  if (StoreStatus moved = moveAside(path, aside); !moved.ok()) {
    status.detail = "cannot be moved aside (" + describe(moved) + ")";
    return nullptr;
  }
  status.detail = "moved aside to \"" + aside + "\"";
  backend->connect();  // a fresh store; trouble with it is reported when it is written
  return backend;
}

// $XDG_DATA_HOME/nail-salon/store.db (or ~/.local/share/...).
std::string defaultStorePath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::string base = xdg && *xdg ? xdg : std::string(home ? home : ".") + "/.local/share";
  return base + "/nail-salon/store.db";
}

}  // namespace engine
