#pragma once
// The unlock that both kinds of locked item share: one integer under the item's scene
// object name in the engine's store, 1 for unlocked, and the rewarded video that sets it.
#include <functional>
#include <string>

namespace engine {
class Engine;
}

namespace salon {

// Whether the item named `key` is unlocked: only a stored integer 1 is. A stored value
// that is not a 32-bit integer leaves the item locked and is logged as a bad value.
bool storedUnlock(engine::Engine& engine, const std::string& key);

// Shows the video network's `placement` for the item named `key`. The result is logged
// and a video watched to its end is stored under `key` even when the item is gone by
// then, so that it comes unlocked on its next creation; `unlockItem` runs after the store
// (it must check that the item still exists).
void showUnlockVideo(engine::Engine& engine, const std::string& placement, const std::string& key,
                     std::function<void()> unlockItem);

}  // namespace salon
