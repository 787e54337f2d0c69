// Creation, intro, frame step, and the small helpers the other files share.
#include "decoration/decorationSceneScript.h"

#include <cmath>

#include "flow/GameManager.h"
#include "platform/camera.h"
#include "platform/registry.h"
#include "platform/scene_query.h"

namespace salon {

using engine::EaseCurve;

// The rows stand in the order of ItemKindId, from animals at 0 to tattoos at 5, so a change of
// order must be made in both places. The member pointers let shared code reach the list and the
// last number of any kind without a case for each.
const decorationSceneScript::ItemKind decorationSceneScript::kItemKinds[kItemKindCount] = {
    // list, number, tag, list name, panel, final at once, keeps item scale, leaves by tag
    {&decorationSceneScript::animalMasks, &decorationSceneScript::animalMaskNumber, "animalMask", "animalMasks",
     "Animal_Masks_Panel", false, false, false},
    {&decorationSceneScript::patternMasks, &decorationSceneScript::patternMaskNumber, "patternMask", "patternMasks",
     "Pattern_Masks_Panel", false, false, false},
    {&decorationSceneScript::expressionMasks, &decorationSceneScript::expressionMaskNumber, "expressionMask",
     "expressionMasks", "Expressions_Masks_Panel", true, false, true},
    {&decorationSceneScript::stickersMasks, &decorationSceneScript::stickerMaskNumber, "stickerMask", "stickersMasks",
     "Stickers_Masks_Panel", false, false, false},
    {&decorationSceneScript::diamondsMasks, &decorationSceneScript::diamondMaskNumber, "diamondMask", "diamondsMasks",
     "Diamonds_Masks_Panel", true, true, false},
    {&decorationSceneScript::tatoosMasks, &decorationSceneScript::tatoosMaskNumber, "tatoosMask", "tatoosMasks",
     "tatoos_Masks_Panel", false, false, false},
};

// Puts the chosen hand's picture on handSelected and clears the run state. An index that is
// negative or past the end of hands leaves the picture as it was, while a missing object or
// renderer is logged.
void decorationSceneScript::onCreate() {
  const int hand = GameManager::Instance().handIndex(engine().log(), hands.size(), "decorationSceneScript.hands");
  if (hand >= 0 && static_cast<size_t>(hand) < hands.size()) {
    engine::SpriteRenderer* renderer = handSelected ? handSelected->get<engine::SpriteRenderer>() : nullptr;
    if (renderer)
      renderer->sprite = hands[hand];
    else
      engine().log().error("decorationSceneScript: handSelected has no sprite renderer");
  }
  // Set at creation because other components reach the controller through it, Mask_Script as early
  // as its onStart.
  instance = this;
  isDone = false;
  startRotateFlag = false;
  againClickFlag = false;
  currentMaskNumber = 0;
}

void decorationSceneScript::onStart() { start(intro()); }

// Resets the spin and game state before the first wait, then brings in the three tool buttons at
// 0.5 s and speaks the callout at 1.5 s.
engine::TimedSequence decorationSceneScript::intro() {
  // The lap count starts from the configured number of laps.
  glPrIntCurrentLaps = glPlIntLapsBeforeStopping;
  glPrFloatRotation = 0;
  glPlBoolCanRotate(true);
  boolCountRotations = true;
  GameManager& game = GameManager::Instance();
  game.counter = 0;
  engine::SceneQuery(*this).setCameraAspect(1.5f);
  // Painting stays off until nailPoslishSelected turns it on with a colour.
  game.paintingFlag = false;
  bgIndex = 0;
  co_await engine::seconds(0.5);
  for (const char* name : {"bgBtn", "thickBtnBtn", "handBtn"}) scaleTo(name, 1, 1.0, EaseCurve::easeOutElastic);
  co_await engine::seconds(1);
  playCallout(8);
}

void decorationSceneScript::onFrame() {
  const glm::vec3 world = pointerWorld();
  // The comparison is strict so that the point pointerWorld gives without a camera, exactly on
  // kPanelStripTop, never turns anything. The rotation comes first, so the laps are counted after
  // this frame's turn.
  if (world.y > kPanelStripTop && startRotateFlag) {
    RotateThis();
    CountRotations();
  }
}

// Sums the size of the turns, whatever their direction, and drops 90 when the sum reaches it: 80
// and a turn of -15 make 95, kept as 5. One subtraction is enough as long as a single turn is no
// larger than 90.
void decorationSceneScript::PlaySound() {
  float sum = glPrFltQuarterRotation + std::fabs(glPrFltDeltaRotation);
  if (sum >= 90) sum -= 90;
  glPrFltQuarterRotation = sum;
}

glm::vec3 decorationSceneScript::pointerWorld() {
  // Asked every frame: the intro has already said once that there is no camera.
  engine::Camera* camera = engine().mainCamera();
  if (!camera) return glm::vec3(0, kPanelStripTop, 0);  // no camera: as if in the panel strip
  return camera->screenToWorld(engine().input().pointerScreen, 0);
}

// Gives x and y the same target, so the named object keeps its proportions if it had equal scales;
// z is passed empty.
void decorationSceneScript::scaleTo(const std::string& name, float scale, double time, EaseCurve ease) {
  engine::SceneQuery(*this).tween(name, engine::scaleTo(scale, scale, {}, time, ease));
}

// The target is in the parent's space, as the panel heights are: the colours panel opens at
// kPanelOpenY, -275. Without the local flag that number would not be read as a local height.
void decorationSceneScript::moveLocalY(const std::string& name, float y, double time, EaseCurve ease) {
  engine::TweenSpec spec = engine::moveTo({}, y, {}, time, ease);
  spec.local = true;
  engine::SceneQuery(*this).tween(name, spec);
}

// Move, scale and turn start together and last one second each, so they arrive together. The
// tweens are linear, which keeps the three in step on the way. It serves kHandView and the
// kNailZoom entries alike.
void decorationSceneScript::placeZoomedObject(const Placement& p) {
  engine::Object* o = engine::SceneQuery(*this).object("zoomed_Object");
  if (!o) return;
  engine::Tweens& tweens = engine().tweens();
  tweens.start(*o, engine::moveTo(p.x, p.y, {}, 1.0, EaseCurve::linear));
  tweens.start(*o, engine::scaleTo(p.scale, p.scale, {}, 1.0, EaseCurve::linear));
  tweens.start(*o, engine::rotateTo({}, {}, p.rotationZ, 1.0, EaseCurve::linear));
}

void decorationSceneScript::play(const engine::Ref<engine::AudioSource>& sound) {
  if (sound) sound->play();
}

// Callers count callouts from 0 and the lookup is given one more, so playCallout(8) asks for entry
// 9. When the lookup yields nothing, no sound is played.
void decorationSceneScript::playCallout(int index) {
  const engine::SceneQuery scene(*this);
  if (auto* callout = scene.entry(decorationSceneCallouts, index + 1, "decorationSceneCallouts")) play(*callout);
}

// Goes by tag rather than by list, so objects that carry the tag without being in a kind's list
// are covered too.
void decorationSceneScript::collidersOffByTag(const std::string& tag) {
  const engine::SceneQuery scene(*this);
  for (engine::Object* o : engine().findWithTag(tag)) scene.setCollider(o, false);
}

void decorationSceneScript::itemCollidersOffByTag() {
  for (const ItemKind& kind : kItemKinds) collidersOffByTag(kind.tag);
}

// Makes the nails selectable again after one has been worked on. An entry named "item" is passed
// over in all three lists, so that name is what keeps a nail from being offered again. Each list
// is checked by its own names, so the lists need not match in length or order.
void decorationSceneScript::giveRemainingNailsBack() {
  const engine::SceneQuery scene(*this);
  for (auto& button : nailButtons)
    if (button && button->name() != "item") {
      scene.setButton(button.get(), true);
      scene.setCollider(button.get(), true);
    }
  for (auto& indicator : IndicatorLists)
    if (indicator && indicator->name() != "item") indicator->setActive(true);
  for (auto& particles : IndicatorParticles)
    if (particles && particles->object().name() != "item") particles->play();
}

// The log shows the count before it goes up, so the first nail finished logs 0. Clearing
// nailAtWork_ makes stagesLeftBehind return nothing, which hides the row of stage marks. Call it
// once per nail, or the count runs ahead.
void decorationSceneScript::finishNail() {
  engine().log().info("COUNT = " + std::to_string(count));
  ++count;
  nailAtWork_.reset();
}

// This only switches the buttons off; whoever calls it must see that they come back on, as
// colourPanel does for handBtn.
void decorationSceneScript::holdStageButtons() {
  const engine::SceneQuery scene(*this);
  scene.setButton("nextBtn", false);
  scene.setButton("handBtn", false);
}

// Swaps the working tools for the ways out: the tool buttons shrink away in 0.1 s while home,
// another hand and the camera grow in over a second.
void decorationSceneScript::openFinalMode() {
  const engine::SceneQuery scene(*this);
  for (const char* name : {"bgBtn", "thickBtnBtn", "handBtn", "zoomInBtn", "zoomDownBtn"})
    scaleTo(name, 0, 0.1, EaseCurve::easeOutElastic);
  play(awesomeSound);
  // Scaling changes only the size, so the zoom buttons are also switched off here.
  scene.setButton("zoomInBtn", false);
  scene.setButton("zoomDownBtn", false);
  scaleTo("homeBtn", 1, 1.0, EaseCurve::easeOutElastic);
  // A second way out: another hand, through the hand selection.
  scaleTo("anotherHandBtn", 1, 1.0, EaseCurve::easeOutElastic);
  scene.playParticles("afterShower_P");
  // The camera button's full size is 0.55, not 1 as for the others.
  scaleTo("cameraBtn", 0.55f, 1.0, EaseCurve::easeInOutElastic);
}

void decorationSceneScript::describe(engine::Describer& d) {
  Component::describe(d);
  // The names are strings apart from the members: "glPlBoolCanRotate" stands for the private
  // glPlBoolCanRotate_, because the plain name belongs to its accessors. The nail at work and the
  // jewel look counter are not described here.
  d.field("screenShotSound", screenShotSound)
      .field("decorationSceneCallouts", decorationSceneCallouts)
      .field("zoomedObject", zoomedObject)
      .field("hands", hands)
      .field("handSelected", handSelected)
      .field("awesomeSound", awesomeSound)
      .field("clickingSound", clickingSound)
      .field("nailsDotCollection", nailsDotCollection)
      .field("nailsCollection", nailsCollection)
      .field("brushes", brushes)
      .field("nails_WITH_Mask", nails_WITH_Mask)
      .field("animalMasks", animalMasks)
      .field("patternMasks", patternMasks)
      .field("expressionMasks", expressionMasks)
      .field("stickersMasks", stickersMasks)
      .field("diamondsMasks", diamondsMasks)
      .field("tatoosMasks", tatoosMasks)
      .field("jewelery", jewelery)
      .field("backGrounds", backGrounds)
      .field("IndicatorLists", IndicatorLists)
      .field("IndicatorParticles", IndicatorParticles)
      .field("nailButtons", nailButtons)
      .field("clones", clones)
      .field("coloredNails", coloredNails)
      .field("count", count)
      .field("iterationNumber", iterationNumber)
      .field("glPlFltDeltaLimit", glPlFltDeltaLimit)
      .field("glPlFltDeltaReduce", glPlFltDeltaReduce)
      .field("glPlIntLapsBeforeStopping", glPlIntLapsBeforeStopping)
      .field("glPlBoolCanRotate", glPlBoolCanRotate_)
      .field("glPlSpinSound", glPlSpinSound)
      .field("glPrFltDeltaRotation", glPrFltDeltaRotation)
      .field("glPrFltPreviousRotation", glPrFltPreviousRotation)
      .field("glPrFltCurrentRotation", glPrFltCurrentRotation)
      .field("glPrIntCurrentLaps", glPrIntCurrentLaps)
      .field("glPrFloatRotation", glPrFloatRotation)
      .field("glPrFltQuarterRotation", glPrFltQuarterRotation)
      .field("boolCountRotations", boolCountRotations)
      .field("maskColliders", maskColliders)
      .field("objectToBeRotated", objectToBeRotated)
      .field("animalMaskNumber", animalMaskNumber)
      .field("patternMaskNumber", patternMaskNumber)
      .field("expressionMaskNumber", expressionMaskNumber)
      .field("stickerMaskNumber", stickerMaskNumber)
      .field("diamondMaskNumber", diamondMaskNumber)
      .field("tatoosMaskNumber", tatoosMaskNumber)
      .field("bgIndex", bgIndex)
      .field("startRotateFlag", startRotateFlag)
      .field("againClickFlag", againClickFlag)
      .field("currentMaskNumber", currentMaskNumber)
      .field("isDone", isDone)
      .field("maskk", maskk);
  // Operations are registered under their own strings, so renaming a method does not change the
  // name it is registered by.
  d.op("nailSelectedFun", &decorationSceneScript::nailSelectedFun)
      .op("zoomInFun", &decorationSceneScript::zoomInFun)
      .op("zoomDownFun", &decorationSceneScript::zoomDownFun)
      .op("stopZoomingFun", &decorationSceneScript::stopZoomingFun)
      .op("applyColorFun", &decorationSceneScript::applyColorFun)
      .op("nailPoslishSelected", &decorationSceneScript::nailPoslishSelected)
      .op("showNextGrid", &decorationSceneScript::showNextGrid)
      .op("applyJewelery", &decorationSceneScript::applyJewelery)
      .op("applyAnimalMask", &decorationSceneScript::applyAnimalMask)
      .op("applyPatters", &decorationSceneScript::applyPatters)
      .op("applyExpressions", &decorationSceneScript::applyExpressions)
      .op("applyStickers", &decorationSceneScript::applyStickers)
      .op("applyDiamonds", &decorationSceneScript::applyDiamonds)
      .op("applyTatoos", &decorationSceneScript::applyTatoos)
      .op("resetPositionFun", &decorationSceneScript::resetPositionFun)
      .op("RotateThis", &decorationSceneScript::RotateThis)
      .op("CountRotations", &decorationSceneScript::CountRotations)
      .op("EnableSpinForever", &decorationSceneScript::EnableSpinForever)
      .op("PlaySound", &decorationSceneScript::PlaySound)
      .op("bgChangeFun", &decorationSceneScript::bgChangeFun)
      .op("screenShotBtnFun", &decorationSceneScript::screenShotBtnFun)
      .op("goToNext", &decorationSceneScript::goToNext)
      .op("goToNext_Scene", &decorationSceneScript::goToNext_Scene);
}

SALON_COMPONENT(decorationSceneScript);
// The instance is static and so does not end with the component; this clears it, and onCreate of
// the next controller sets it again.
SALON_STATICS_RESET(decorationSceneScript, [] { decorationSceneScript::instance.reset(); });

}  // namespace salon
