// The hand button: the current nail is finished, back to the hand view.
#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "platform/collider.h"

namespace salon {

using engine::EaseCurve;

void decorationSceneScript::resetPositionFun() { start(returnToHandView()); }

engine::TimedSequence decorationSceneScript::returnToHandView() {
  GameManager& game = GameManager::Instance();
  engine().log().info("COUNT = " + std::to_string(count));
  ++count;
  setButton("thickBtnBtn", false);
  currentMaskNumber = 0;
  itemCollidersOffByTag();
  play(clickingSound);
  if (isDone) {
    // No colour chosen yet (0): there is nothing to make final on the nail.
    if (game.nailSelectedColor != 0) {
      engine::Ref<engine::Object>* nail = entry(coloredNails, game.selectedNailNumber, "coloredNails");
      const engine::Sprite* colour = entry(nailsCollection, game.nailSelectedColor, "nailsCollection");
      if (nail && *nail && colour) {
        if (auto* mask = (*nail)->get<engine::SpriteMask>())
          mask->sprite = *colour;
        else
          engine().log().error("decorationSceneScript: coloredNails entry " +
                               std::to_string(game.selectedNailNumber - 1) + " has no sprite mask");
      }
    }
    isDone = false;
  }
  collidersOffByTag("lip");
  startRotateFlag = false;
  setButton("handBtn", false);
  iterationNumber = 0;
  scaleTo("nextBtn", 0, 0.5, EaseCurve::easeOutElastic);
  setButton("zoomInBtn", false);
  setButton("zoomDownBtn", false);
  for (const char* panel : {"colorsPanel", "Animal_Masks_Panel", "Pattern_Masks_Panel", "Expressions_Masks_Panel",
                            "Stickers_Masks_Panel", "Diamonds_Masks_Panel", "tatoos_Masks_Panel"})
    moveLocalY(panel, kPanelClosedY, 0.5, EaseCurve::linear);
  setCollider("brush_red", true);
  placeZoomedObject(kHandView);
  game.paintingFlag = false;
  if (engine::Object* brush = named("brush_red")) brush->transform().setLocalPosition({4.32f, 0.62f, 0});
  co_await engine::seconds(1.1);

  giveRemainingNailsBack();
  if (count >= 5) openFinalMode();
  playParticle("afterSpirit_P (5)");
}

}  // namespace salon
