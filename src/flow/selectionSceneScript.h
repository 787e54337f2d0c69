#pragma once
// Controller of "selectionScene": two sliding panels of hand buttons; a hand pressed is
// stored in the game state and the play goes on to the washing scene.
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/sequence.h"

namespace salon {

class selectionSceneScript : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Object>> myButtons;  // element 0: first panel, 1: second
  engine::Ref<engine::AudioSource> scrollingSound;
  engine::Ref<engine::AudioSource> clickSound;
  bool flag = false;

  static inline engine::Ref<selectionSceneScript> instance;

  void onCreate() override;
  void onStart() override;

  void selectionBtnsFun(int selection);
  void nextBtnFun();
  void backBtnFun();

  void describe(engine::Describer& d) override;

 private:
  engine::TimedSequence intro();
  // The slide both arrows share: `out` leaves for outX, `in` comes to the middle.
  void slide(size_t out, float outX, size_t in);
  // Dims and disables one arrow, lights and enables the other.
  void swapArrows(const char* off, const char* on);
};

}  // namespace salon
