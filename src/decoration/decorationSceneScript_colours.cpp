// The polish colours: the panel comes in, a colour arms the brush.
#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "platform/collider.h"

namespace salon {

using engine::EaseCurve;

void decorationSceneScript::applyColorFun() { start(colourPanel()); }

engine::TimedSequence decorationSceneScript::colourPanel() {
  playCallout(5);
  play(clickingSound);
  setButton("thickBtnBtn", false);
  moveLocalY("colorsPanel", kPanelOpenY, 0.5, EaseCurve::easeOutElastic);
  scaleTo("nextBtn", 1, 1.0, EaseCurve::easeOutElastic);
  setButton("handBtn", true);
  co_await engine::seconds(1);
  if (decorationSceneScript* current = instance.get()) current->playCallout(2);
}

void decorationSceneScript::nailPoslishSelected(int colorNumber) {
  playCallout(7);
  play(clickingSound);
  GameManager& game = GameManager::Instance();
  game.nailSelectedColor = colorNumber;
  setCollider("brush_red", true);
  game.paintingFlag = true;
  if (const engine::Sprite* dot = entry(nailsDotCollection, colorNumber, "nailsDotCollection")) {
    if (maskk) {
      if (auto* r = maskk->get<engine::SpriteRenderer>()) r->sprite = *dot;
      if (auto* m = maskk->get<engine::SpriteMask>()) m->sprite = *dot;
    }
  }
  setButton("handBtn", false);
  isDone = true;
}

}  // namespace salon
