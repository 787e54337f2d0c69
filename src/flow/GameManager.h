#pragma once
// The game state shared by every scene: one object for the whole process.
#include <glm/glm.hpp>

#include "platform/engine.h"

namespace salon {

class GameManager {
 public:
  static GameManager& Instance();
  // Back to the values of creation: only for tests that run many games in one process.
  static void resetForTests();

  static inline GameManager* myMenuInstance = nullptr;  // declared, never used by the game
  void storeMenuInstance() { myMenuInstance = this; }

  glm::vec3 is_old_position{0, 0, 0};
  int polishSpotCounter = 0;
  int selectedTool = 0;
  bool paintingFlag = false;
  int selectedNailNumber = 0;
  int counter = 0;
  int nailSelectedColor = 0;
  engine::Ref<engine::Object> zoomedObject;
  int handSelection = 0;
  bool dryerFlag = false;

  void describe(engine::Describer& d);

 private:
  GameManager() = default;
  static GameManager* instance;
};

}  // namespace salon
