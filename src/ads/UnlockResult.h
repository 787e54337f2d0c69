#pragma once
// What both kinds of locked item do with a rewarded video's result: the log line, and
// whether the item is to be unlocked (only a video watched to its end unlocks).
#include "platform/ads/ad_types.h"
#include "platform/engine.h"

namespace salon {

inline bool unlockAfter(engine::Engine& engine, engine::ShowResult result) {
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

}  // namespace salon
