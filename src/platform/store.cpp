/*
 * Keeps integers under string keys, with a map of unsaved changes in front of the storage backend.
 * A set or delete enters the map first and is written at once if nothing else is waiting; after a
 * failure it stays there and step() retries the whole map as one batch. Reads consult the map
 * before the backend, so they see changes that are not stored yet. Without a backend the map is
 * the whole store.
 */
#include "platform/store.h"

#include <vector>

#include "platform/log.h"

namespace engine {

namespace {

// A frame never waits for a lock; at exit a moment's wait costs no frame.
constexpr std::chrono::milliseconds kNoWait{0};
constexpr std::chrono::milliseconds kExitLockWait{2000};

constexpr const char* kKeeping = "keeping changes in memory until it can be written";

std::string counted(size_t n) { return std::to_string(n) + (n == 1 ? " change" : " changes"); }

}  // namespace

Store::Store(const std::string& path, Log& log) : path_(path), log_(log) {
  if (path.empty()) return;
  StoreStatus status;
  backend_ = openStoreBackend(path, status);
  const std::string name = "store \"" + path_ + "\"";
  switch (status.trouble) {
    case StoreTrouble::None: return;
    // Logged directly rather than through report(): backend_ is null here, so no later read or
    // write can repeat the trouble.
    case StoreTrouble::NotAStore:
      log_.error(name + " is not a store (" + status.detail + "); keeping values in memory, the path is left alone");
      return;
    case StoreTrouble::Damaged:
      if (backend_) log_.error(name + " is damaged; " + status.detail + ", starting a fresh store");
      else log_.error(name + " is damaged and " + status.detail + "; keeping values in memory");
      return;
    // Going through report() records the trouble, so a first write that fails for the same reason
    // logs nothing more.
    case StoreTrouble::ReadOnly: report(status, "written", kKeeping); return;  // open for reading
    default: report(status, "opened", kKeeping); return;
  }
}

Store::~Store() {
  if (!backend_ || unsaved_.empty()) return;
  const size_t count = unsaved_.size();
  // save() does not look at retryWritesAt_, so this try is made even during the pause after a
  // failure.
  const StoreStatus status = save(kExitLockWait);
  if (!status.ok())
    log_.error("store \"" + path_ + "\" still cannot be written (" + describe(status) + "); " + counted(count) + " lost");
}

StoredInt Store::readInt(const std::string& key) {
  // An entry without a value is a pending delete: it must answer Nothing here, as the backend may
  // still hold the old value.
  if (auto it = unsaved_.find(key); it != unsaved_.end())
    return it->second ? StoredInt{StoredInt::Found::Integer, *it->second} : StoredInt{};
  if (!backend_ || now_ < retryReadsAt_) return {};
  StoredInt value;
  if (const StoreStatus status = backend_->readStored(key, value); !status.ok()) {
    // Pauses reads as well: after a failure at game time 10, keys outside the map read as not set
    // until 12, without touching the storage.
    retryReadsAt_ = now_ + kRetrySeconds;
    report(status, "read", "its values read as not set until it can be");
    return {};
  }
  return value;
}

int Store::getInt(const std::string& key, int fallback) {
  const StoredInt stored = readInt(key);
  return stored.found == StoredInt::Found::Integer ? stored.value : fallback;
}

// True also for a value that is not an integer, for which getInt() returns the fallback.
bool Store::hasKey(const std::string& key) { return readInt(key).found != StoredInt::Found::Nothing; }

void Store::setInt(const std::string& key, int value) { change(key, value); }

void Store::deleteKey(const std::string& key) { change(key, std::nullopt); }

void Store::change(const std::string& key, std::optional<int> value) {
  // Changes already waiting mean trouble: this one waits with them for the next try.
  const bool waiting = !unsaved_.empty();
  // `waiting` has to be taken before this insertion, which always leaves the map non-empty. A
  // later change to the same key replaces the earlier one, so setting 5 and then 7 while waiting
  // writes only 7.
  unsaved_[key] = value;
  if (backend_ && !waiting) save(kNoWait);
}

void Store::step(double now) {
  // The only place the store's time moves, so both retry pauses are measured from the latest step.
  now_ = now;
  if (backend_ && !unsaved_.empty() && now_ >= retryWritesAt_) save(kNoWait);
}

void Store::afterDelayedCalls() { step(log_.clock().now()); }

// Needs a non-null backend_, which each caller checks. The write is all or nothing, so on failure
// the whole map is kept for the next try.
StoreStatus Store::save(std::chrono::milliseconds lockWait) {
  std::vector<StoreChange> changes;
  changes.reserve(unsaved_.size());
  for (const auto& [key, value] : unsaved_) changes.push_back({key, value});
  const StoreStatus status = backend_->write(changes, lockWait);
  if (!status.ok()) {
    retryWritesAt_ = now_ + kRetrySeconds;
    report(status, "written", kKeeping);
    return status;
  }
  if (reported_ != StoreTrouble::None)
    log_.info("store \"" + path_ + "\" can be written again; " + counted(changes.size()) + " saved");
  reported_ = StoreTrouble::None;
  // A successful write shows that the storage answers again, so a pause on reads ends early.
  retryReadsAt_ = now_;
  unsaved_.clear();
  return status;
}

// One line per trouble: the same trouble again says nothing new.
void Store::report(const StoreStatus& status, const char* cannotBe, const char* meanwhile) {
  // Only the latest trouble is remembered: busy, full, then busy again gives three lines.
  if (status.trouble == reported_) return;
  reported_ = status.trouble;
  log_.error("store \"" + path_ + "\" cannot be " + cannotBe + " (" + describe(status) + "); " + meanwhile);
}

std::string describe(const StoreStatus& status) {
  switch (status.trouble) {
    case StoreTrouble::Full: return "disk full";
    case StoreTrouble::ReadOnly: return "read-only";
    case StoreTrouble::Denied: return "permission denied";
    case StoreTrouble::Busy: return "locked by another program";
    case StoreTrouble::Damaged: return "damaged";
    // These have no fixed wording and use the backend's detail, which may be empty.
    case StoreTrouble::None:
    case StoreTrouble::NotAStore:
    case StoreTrouble::Failed: break;
  }
  return status.detail;
}

std::string Store::defaultPath() { return defaultStorePath(); }

}  // namespace engine
