/*
 * Picks one picture and its link by a single index when the scene starts, then lets the player
 * follow the link or dismiss the popup. onStart fills gameLinks and sets activeNumber; clickOnLink
 * later uses that number on gameLinks, so pictures and links must keep the same order. Both
 * buttons end in closePopup.
 */
#include "ads/CrossPromotions.h"

#include "flow/ParentalGate.h"
#include "platform/engine.h"
#include "platform/pointer.h"
#include "platform/registry.h"
#include "platform/scene_query.h"

namespace salon {

void CrossPromotions::onStart() {
  if (!engine().pointer().eventSystemActive()) {
    if (eventTemplate) {
      engine::Object& events = engine().instantiate(*eventTemplate);
      events.setActive(true);  // the template itself waits inactive in the scene
    } else {
      engine().log().error("CrossPromotions: the scene has no UI event system and no eventTemplate to make one");
    }
  }
  gameLinks = engine().assets().linkBook().promotedGames();
  // A configuration without pictures, or with fewer links than pictures, shows nothing.
  if (dialogues.empty() || gameLinks.size() < dialogues.size()) {
    engine().log().error("CrossPromotions: " + std::to_string(dialogues.size()) + " promotion pictures and " +
                         std::to_string(gameLinks.size()) +
                         " game links; every picture needs its link and at least one is needed: no popup");
    // Back to "none shown" so that clickOnLink opens nothing; the popup is closed as well, since
    // the scene may have left it active.
    activeNumber = -1;
    closePopup();
    return;
  }
  // The range comes from the pictures, not the links: with 3 pictures and 5 links, the last link
  // never comes up.
  activeNumber = engine().random().range(0, static_cast<int>(dialogues.size()));
  if (!promotionObject) {
    engine().log().error("CrossPromotions: no promotionObject to show the promotion in");
    return;
  }
  if (auto* image = engine::SceneQuery(*this).part<engine::Image>(promotionObject.get()))
    image->sprite = dialogues[static_cast<size_t>(activeNumber)];
  promotionObject->setActive(true);
}

void CrossPromotions::clickOnLink() {
  // Tested again because activeNumber is still -1 when onStart found no usable configuration; the
  // popup closes in either case.
  if (activeNumber >= 0 && static_cast<size_t>(activeNumber) < gameLinks.size())
    openLinkOut(*this, gameLinks[static_cast<size_t>(activeNumber)]);
  else
    engine().log().error("CrossPromotions.clickOnLink: no promotion is shown");
  closePopup();
}

void CrossPromotions::CloseAds() { closePopup(); }

void CrossPromotions::closePopup() {
  if (promotionObject) promotionObject->setActive(false);
  if (PromoCanvas) PromoCanvas->object().setActive(false);
}

void CrossPromotions::describe(engine::Describer& d) {
  Component::describe(d);
  d.field("promotionObject", promotionObject)
      .field("dialogues", dialogues)
      .field("gameLinks", gameLinks)
      .field("activeNumber", activeNumber)
      .field("eventTemplate", eventTemplate)
      .field("PromoCanvas", PromoCanvas);
  d.op("clickOnLink", &CrossPromotions::clickOnLink).op("CloseAds", &CrossPromotions::CloseAds);
}

SALON_COMPONENT(CrossPromotions);

}  // namespace salon
