/*
 * Keeps the one game state that the scenes share. It is built on the first call of Instance and
 * lives until a reset or the end of the process. A reference taken before a reset must not be used
 * after it.
 */
#include "flow/GameManager.h"

#include <memory>
#include <string>

#include "platform/registry.h"

namespace salon {

namespace {
// Owns the one game state until the process ends.
std::unique_ptr<GameManager>& holder() {
  static std::unique_ptr<GameManager> state;
  return state;
}
}  // namespace

GameManager& GameManager::Instance() {
  std::unique_ptr<GameManager>& state = holder();
  if (!state) state.reset(new GameManager());
  return *state;
}

// Turns the hand number, counted from 1, into an index: with five hands, 3 gives 2, while 0 or 6
// is logged and gives 0. An empty list gives -1, which the caller must check before indexing.
int GameManager::handIndex(engine::Log& log, size_t handCount, const char* where) const {
  const std::string place = where ? where : "?";
  if (handCount == 0) {
    log.error(place + ": no hand sprites to choose from (handSelection " + std::to_string(handSelection) + ")");
    return -1;
  }
  if (handSelection < 1 || static_cast<size_t>(handSelection) > handCount) {
    log.error(place + ": handSelection " + std::to_string(handSelection) + " is not a hand (1 to " +
              std::to_string(handCount) + "); using hand 1");
    return 0;
  }
  return handSelection - 1;
}

void GameManager::describe(engine::Describer& d) {
  d.field("is_old_position", is_old_position)
      .field("polishSpotCounter", polishSpotCounter)
      .field("selectedTool", selectedTool)
      .field("paintingFlag", paintingFlag)
      .field("selectedNailNumber", selectedNailNumber)
      .field("counter", counter)
      .field("nailSelectedColor", nailSelectedColor)
      .field("zoomedObject", zoomedObject)
      .field("handSelection", handSelection)
      .field("dryerFlag", dryerFlag);
}

SALON_STATICS(GameManager, [](engine::Describer& d) { GameManager::Instance().describe(d); });
SALON_STATICS_RESET(GameManager, [] {
  holder().reset();  // the next Instance() starts from the values of creation
  GameManager::myMenuInstance = nullptr;
});

}  // namespace salon
