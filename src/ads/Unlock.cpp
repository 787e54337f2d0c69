/*
 * Turns a rewarded video's result into a lasting unlock and reads that unlock back. Only a
 * finished video gets past the result check; it is then written to the store and, after that,
 * reported to the item through its callback.
 */
#include "ads/Unlock.h"

#include "platform/ads/ad_networks.h"
#include "platform/ads/video.h"
#include "platform/engine.h"
#include "platform/store.h"

namespace salon {

namespace {

// The log line of a rewarded video's result; true when it unlocks (watched to its end).
bool unlocks(engine::Engine& engine, engine::ShowResult result) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // newly added result.
  switch (result) {
    case engine::ShowResult::Failed:
      engine.log().error("---------------------------------Video failed to show-------------------------------------");
      return false;
    case engine::ShowResult::Skipped:
      engine.log().warning(
          "------------------------Video was skipped - Do NOT reward the player-------------------------------");
      return false;
    case engine::ShowResult::Finished:
      engine.log().info(
          "-----------------------------Video completed - Offer a reward to the player-----------------------");
      return true;
  }
  return false;  // any other value: nothing
}

}  // namespace

bool storedUnlock(engine::Engine& engine, const std::string& key) {
  using Found = engine::StoredInt::Found;
  const engine::StoredInt read = engine.store().readInt(key);
  if (read.found == Found::NotAnInteger || read.found == Found::OutOfRange)
    engine.log().error("unlock of \"" + key + "\": the stored value is " +
                       (read.found == Found::NotAnInteger ? "not an integer" : "out of range") +
                       ", so the item stays locked");
  // A stored 1 gives true; 0, 2 or a missing entry gives false without a log line.
  return read.found == Found::Integer && read.value == 1;
}

void showUnlockVideo(engine::Engine& engine, const std::string& placement, const std::string& key,
                     std::function<void()> unlockItem) {
  // The engine outlives the result: its networks deliver only while they exist.
  engine.adNetworks().video().show(placement, [&engine, key, unlockItem = std::move(unlockItem)](engine::ShowResult r) {
    if (!unlocks(engine, r)) return;
    // Stored first, so the unlock is kept even if the callback finds its item gone.
    engine.store().setInt(key, 1);
    unlockItem();
  });
}

}  // namespace salon
