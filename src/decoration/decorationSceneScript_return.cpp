// The hand button: the current nail is finished, back to the hand view.
#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "platform/scene_query.h"

namespace salon {

using engine::EaseCurve;

void decorationSceneScript::resetPositionFun() { start(returnToHandView()); }

engine::TimedSequence decorationSceneScript::returnToHandView() {
  const engine::SceneQuery scene(*this);
  GameManager& game = GameManager::Instance();
  engine().log().info("COUNT = " + std::to_string(count));
  ++count;
  scene.setButton("thickBtnBtn", false);
  currentMaskNumber = 0;
  itemCollidersOffByTag();
  play(clickingSound);
  if (isDone) {
    // No colour chosen yet (0): there is nothing to make final on the nail.
    if (game.nailSelectedColor != 0) {
      engine::Object* nail = scene.target(coloredNails, game.selectedNailNumber, "coloredNails");
      const engine::Sprite* colour = scene.entry(nailsCollection, game.nailSelectedColor, "nailsCollection");
      if (nail && colour)
        if (auto* mask = scene.part<engine::SpriteMask>(nail)) mask->sprite = *colour;
    }
    isDone = false;
  }
  collidersOffByTag("lip");
  startRotateFlag = false;
  scene.setButton("handBtn", false);
  iterationNumber = 0;
  scaleTo("nextBtn", 0, 0.5, EaseCurve::easeOutElastic);
  scene.setButton("zoomInBtn", false);
  scene.setButton("zoomDownBtn", false);
  moveLocalY(kColoursPanel, kPanelClosedY, 0.5, EaseCurve::linear);
  for (const ItemKind& kind : kItemKinds) moveLocalY(kind.panel, kPanelClosedY, 0.5, EaseCurve::linear);
  scene.setCollider("brush_red", true);
  placeZoomedObject(kHandView);
  game.paintingFlag = false;
  if (engine::Object* brush = scene.object("brush_red")) brush->transform().setLocalPosition({4.32f, 0.62f, 0});
  co_await engine::seconds(1.1);

  giveRemainingNailsBack();
  if (count >= 5) openFinalMode();
  scene.playParticles("afterSpirit_P (5)");
}

}  // namespace salon
