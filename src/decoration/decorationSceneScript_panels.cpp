// The next button: one stage of the panel row per press.
#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "platform/scene_query.h"

namespace salon {

using engine::EaseCurve;

void decorationSceneScript::showNextGrid() { start(stage()); }

void decorationSceneScript::leaveKind(const ItemKind& kind) {
  const engine::SceneQuery scene(*this);
  if (kind.leavesByTag) {
    currentMaskNumber = 0;
    collidersOffByTag(kind.tag);
  } else {
    for (auto& item : this->*kind.list) scene.setCollider(item.get(), false);
  }
  if (!isDone) return;
  if (engine::Object* item = scene.target(this->*kind.list, this->*kind.number, kind.listName)) item->setTag(kind.tag);
  isDone = false;
}

// Stage 0 leaves the colours for the first kind of item, stages 1 to 5 each kind for the
// next; stage 6 leaves the last kind and brings the hand view back.
engine::TimedSequence decorationSceneScript::stage() {
  const engine::SceneQuery scene(*this);
  const int stageNumber = iterationNumber;
  engine().log().info("Iteration_Number: " + std::to_string(stageNumber));
  // A second press before the stage has changed would run it twice, or leave the nail
  // half-way through: next and hand wait for the tail below.
  holdStageButtons();
  play(clickingSound);
  scene.setButton("zoomInBtn", true);
  scene.setButton("zoomDownBtn", true);
  collidersOffByTag("lip");

  if (stageNumber >= 0 && stageNumber < kItemKindCount) {
    const char* closing = kColoursPanel;
    if (stageNumber == 0) {
      scene.setCollider("brush_red", false);
    } else {
      const ItemKind& left = kItemKinds[stageNumber - 1];
      leaveKind(left);
      closing = left.panel;
    }
    moveLocalY(closing, kPanelClosedY, 0.5, EaseCurve::linear);
    moveLocalY(kItemKinds[stageNumber].panel, kPanelOpenY, 0.5, EaseCurve::linear);
    if (stageNumber == 0) isDone = false;
    co_await engine::seconds(1);
    playCallout(6);
  } else if (stageNumber == kItemKindCount) {
    finishNail();
    scene.setButton("thickBtnBtn", false);
    currentMaskNumber = 0;
    scene.setButton("zoomInBtn", false);
    scene.setButton("zoomDownBtn", false);
    iterationNumber = -1;
    scaleTo("nextBtn", 0, 1.0, EaseCurve::easeOutElastic);
    scene.setCollider("brush_red", false);
    const ItemKind& last = kItemKinds[kItemKindCount - 1];
    leaveKind(last);
    moveLocalY(last.panel, kPanelClosedY, 0.5, EaseCurve::easeInElastic);
    placeZoomedObject(kHandView);
    co_await engine::seconds(1.1);
    giveRemainingNailsBack();
    itemCollidersOffByTag();
  }

  ++iterationNumber;
  startRotateFlag = false;
  // The stage has changed: next answers again, and hand too unless the nail is finished.
  scene.setButton("nextBtn", true);
  if (stageNumber != kItemKindCount) scene.setButton("handBtn", true);
  co_await engine::seconds(0.8);
  scene.playParticles("afterShower_P");
  if (count >= 5) openFinalMode();
}

}  // namespace salon
