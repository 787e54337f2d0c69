// The hand button: the current nail is finished, back to the hand view.
#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "platform/scene_query.h"

namespace salon {

using engine::EaseCurve;

void decorationSceneScript::resetPositionFun() { start(returnToHandView()); }

engine::TimedSequence decorationSceneScript::returnToHandView() {
  // Only a nail that was zoomed onto can be finished: a late press in the hand view counts none.
  if (!nailAtWork_) co_return;
  const engine::SceneQuery scene(*this);
  GameManager& game = GameManager::Instance();
  finishNail();
  scene.setButton("thickBtnBtn", false);
  currentMaskNumber = 0;
  itemCollidersOffByTag();
  play(clickingSound);
  if (isDone) {
    // No colour chosen yet (0): there is nothing to make final on the nail.
    if (game.nailSelectedColor != 0)
      polishWholeNail(scene.target(coloredNails, game.selectedNailNumber, "coloredNails"),
                      scene.entry(nailsCollection, game.nailSelectedColor, "nailsCollection"));
    isDone = false;
  }
  collidersOffByTag("lip");
  startRotateFlag = false;
  holdStageButtons();
  iterationNumber = 0;
  scaleTo("nextBtn", 0, 0.5, EaseCurve::easeOutElastic);
  scene.setButton("zoomInBtn", false);
  scene.setButton("zoomDownBtn", false);
  moveLocalY(kColoursPanel, kPanelClosedY, 0.5, EaseCurve::linear);
  for (const ItemKind& kind : kItemKinds) moveLocalY(kind.panel, kPanelClosedY, 0.5, EaseCurve::linear);
  // Parked and hidden, the brush takes no press until a colour arms it again.
  scene.setCollider("brush_red", false);
  placeZoomedObject(kHandView);
  game.paintingFlag = false;
  if (engine::Object* brush = scene.object("brush_red")) brush->transform().setLocalPosition({4.32f, 0.62f, 0});
  co_await engine::seconds(1.1);

  // The view is back on the hand; the next button is shrunk away by now.
  scene.setButton("nextBtn", true);
  giveRemainingNailsBack();
  if (count >= 5) openFinalMode();
  scene.playParticles("afterSpirit_P (5)");
}

void decorationSceneScript::polishWholeNail(engine::Object* layer, const engine::Sprite* colour) {
  if (!layer || !colour) return;
  const engine::SceneQuery scene(*this);
  // The mask clips the dots beneath; a mask draws nothing, so the layer's picture shows the polish.
  if (auto* mask = scene.part<engine::SpriteMask>(layer)) mask->sprite = *colour;
  if (auto* picture = scene.part<engine::SpriteRenderer>(layer)) picture->sprite = *colour;
}

}  // namespace salon
