#pragma once
// The game state shared by every scene: one object for the whole process.
#include <cstddef>

#include <glm/glm.hpp>

#include "platform/engine.h"

namespace salon {

class GameManager {
 public:
  static GameManager& Instance();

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

  // The 0-based list index of the chosen hand. handSelection is 0 until a hand button
  // is pressed, and a scene may hold fewer hands than the selection offers, so every
  // reader goes through here: an invalid choice logs an error naming `where` and falls
  // back to hand 1. Returns -1 (after an error line) only when there is no hand at all.
  int handIndex(engine::Log& log, size_t handCount, const char* where) const;

  void describe(engine::Describer& d);

 private:
  GameManager() = default;
};

}  // namespace salon
