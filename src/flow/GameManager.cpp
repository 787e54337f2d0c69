#include "flow/GameManager.h"

#include <memory>
#include <string>

#include "platform/registry.h"

namespace salon {

GameManager* GameManager::instance = nullptr;

namespace {
// Owns the one game state until the process ends.
std::unique_ptr<GameManager>& holder() {
  static std::unique_ptr<GameManager> state;
  return state;
}
}  // namespace

GameManager& GameManager::Instance() {
  if (!instance) {
    holder().reset(new GameManager());
    instance = holder().get();
  }
  return *instance;
}

void GameManager::resetForTests() {
  holder().reset();
  instance = nullptr;
  myMenuInstance = nullptr;
}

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

}  // namespace salon
