// The next button: one stage of the panel row per press.
#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "platform/collider.h"

namespace salon {

using engine::EaseCurve;

namespace {

struct PanelStage {
  const char* closes;
  const char* opens;
};
// Stages 0 to 5: the panel that closes and the one that opens.
constexpr PanelStage kStages[6] = {
    {"colorsPanel", "Animal_Masks_Panel"},         {"Animal_Masks_Panel", "Pattern_Masks_Panel"},
    {"Pattern_Masks_Panel", "Expressions_Masks_Panel"}, {"Expressions_Masks_Panel", "Stickers_Masks_Panel"},
    {"Stickers_Masks_Panel", "Diamonds_Masks_Panel"}, {"Diamonds_Masks_Panel", "tatoos_Masks_Panel"},
};

}  // namespace

void decorationSceneScript::showNextGrid() { start(stage()); }

engine::TimedSequence decorationSceneScript::stage() {
  const int stageNumber = iterationNumber;
  engine().log().info("Iteration_Number: " + std::to_string(stageNumber));
  setButton("handBtn", true);
  play(clickingSound);
  setButton("zoomInBtn", true);
  setButton("zoomDownBtn", true);
  collidersOffByTag("lip");

  if (stageNumber >= 0 && stageNumber <= 5) {
    // What the closing panel lets go of, and the choice it makes final.
    auto collidersOff = [this](std::vector<engine::Ref<engine::Object>>& list) {
      for (auto& item : list) setCollider(item.get(), false);
    };
    auto finalIfChosen = [this](std::vector<engine::Ref<engine::Object>>& list, int number, const char* listName,
                                const char* tag) {
      if (!isDone) return;
      makeFinal(list, number, listName, tag);
      isDone = false;
    };
    switch (stageNumber) {
      case 0:
        setCollider("brush_red", false);
        break;
      case 1:
        collidersOff(animalMasks);
        finalIfChosen(animalMasks, animalMaskNumber, "animalMasks", "animalMask");
        break;
      case 2:
        collidersOff(patternMasks);
        finalIfChosen(patternMasks, patternMaskNumber, "patternMasks", "patternMask");
        break;
      case 3:
        currentMaskNumber = 0;
        collidersOffByTag("expressionMask");
        finalIfChosen(expressionMasks, expressionMaskNumber, "expressionMasks", "expressionMask");
        break;
      case 4:
        collidersOff(stickersMasks);
        finalIfChosen(stickersMasks, stickerMaskNumber, "stickersMasks", "stickerMask");
        break;
      case 5:
        collidersOff(diamondsMasks);
        finalIfChosen(diamondsMasks, diamondMaskNumber, "diamondsMasks", "diamondMask");
        break;
    }
    moveLocalY(kStages[stageNumber].closes, kPanelClosedY, 0.5, EaseCurve::linear);
    moveLocalY(kStages[stageNumber].opens, kPanelOpenY, 0.5, EaseCurve::linear);
    if (stageNumber == 0) isDone = false;
    co_await engine::seconds(1);
    playCallout(6);
  } else if (stageNumber == 6) {
    engine().log().info("COUNT = " + std::to_string(count));
    setButton("thickBtnBtn", false);
    currentMaskNumber = 0;
    setButton("handBtn", false);
    setButton("zoomInBtn", false);
    setButton("zoomDownBtn", false);
    iterationNumber = -1;
    ++count;
    scaleTo("nextBtn", 0, 1.0, EaseCurve::easeOutElastic);
    setCollider("brush_red", false);
    for (auto& item : tatoosMasks) setCollider(item.get(), false);
    if (isDone) {
      makeFinal(tatoosMasks, tatoosMaskNumber, "tatoosMasks", "tatoosMask");
      isDone = false;
    }
    moveLocalY("tatoos_Masks_Panel", kPanelClosedY, 0.5, EaseCurve::easeInElastic);
    placeZoomedObject(kHandView);
    co_await engine::seconds(1.1);
    giveRemainingNailsBack();
    itemCollidersOffByTag();
  }

  ++iterationNumber;
  startRotateFlag = false;
  co_await engine::seconds(0.8);
  playParticle("afterShower_P");
  if (count >= 5) openFinalMode();
}

}  // namespace salon
