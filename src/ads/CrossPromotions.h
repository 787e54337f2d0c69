#pragma once
// A popup for another of our games when its scene starts: a random promotion picture,
// a button that opens that game's link (behind the parental gate) and one that closes the
// popup. The links are the "promoted_games" of config/links.json, in the order of the pictures.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/ui.h"
#include "platform/values.h"

namespace salon {

class CrossPromotions : public engine::Component {
 public:
  engine::Ref<engine::Object> promotionObject;  // the popup, with a UI Image for the picture
  std::vector<engine::Sprite> dialogues;        // one picture per promoted game
  std::vector<std::string> gameLinks;           // the same games' links, from the links file at the start
  engine::Ref<engine::Object> eventTemplate;    // a UI event system, copied when the scene has none
  engine::Ref<engine::Canvas> PromoCanvas;

  void onStart() override;
  void clickOnLink();
  void CloseAds();

  int shown() const { return activeNumber; }
  void describe(engine::Describer& d) override;

 private:
  void closePopup();
  int activeNumber = -1;  // -1: no promotion shown
};

}  // namespace salon
