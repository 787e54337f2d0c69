// The polish colours: the panel comes in, a colour arms the brush.
#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "platform/scene_query.h"

namespace salon {

using engine::EaseCurve;

void decorationSceneScript::applyColorFun() { start(colourPanel()); }

// Opens the panel and gives handBtn back at once, then speaks a second callout a second later.
engine::TimedSequence decorationSceneScript::colourPanel() {
  const engine::SceneQuery scene(*this);
  playCallout(5);
  play(clickingSound);
  scene.setButton("thickBtnBtn", false);
  moveLocalY(kColoursPanel, kPanelOpenY, 0.5, EaseCurve::easeOutElastic);
  scaleTo("nextBtn", 1, 1.0, EaseCurve::easeOutElastic);
  scene.setButton("handBtn", true);
  co_await engine::seconds(1);
  // The controller is looked up afresh after the wait, so if none is current by then the callout
  // is simply left out.
  if (decorationSceneScript* current = instance.get()) current->playCallout(2);
}

void decorationSceneScript::nailPoslishSelected(int colorNumber) {
  const engine::SceneQuery scene(*this);
  playCallout(7);
  play(clickingSound);
  GameManager& game = GameManager::Instance();
  // Mask_Script reads this number when a dot enters its trigger, which is how the choice reaches
  // dots already on the nail.
  game.nailSelectedColor = colorNumber;
  scene.setCollider("brush_red", true);
  if (const engine::Sprite* look = scene.entry(brushes, colorNumber, "brushes"))
    if (auto* r = scene.part<engine::SpriteRenderer>("brush_red")) r->sprite = *look;
  game.paintingFlag = true;
  if (const engine::Sprite* dot = scene.entry(nailsDotCollection, colorNumber, "nailsDotCollection")) {
    // The source dot is recoloured as well, so copies made from it later start in this colour.
    if (maskk) {
      if (auto* r = maskk->get<engine::SpriteRenderer>()) r->sprite = *dot;
      if (auto* m = maskk->get<engine::SpriteMask>()) m->sprite = *dot;
    }
  }
  scene.setButton("handBtn", false);
  isDone = true;
}

}  // namespace salon
