/*
 * Runs the washing scene from its buttons: a button method starts a timed sequence that waits
 * between tweens, sounds and particles, and several sequences can be under way at once. A tool
 * button stores its number in GameManager::selectedTool, which colliderScript and Drag read every
 * frame to judge the remover, soap, shower and shiner steps. The nail cutter counts its own cuts
 * here, and the dryer's step ends in Drag's release. The two next buttons switch from the cleaning
 * half to the washing half and leave the scene.
 */
#include "washing/washingHandScript.h"

#include <string>

#include "ads/DravikAds.h"
#include "flow/GameManager.h"
#include "flow/LoadingScene.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene_query.h"
#include "platform/tween.h"
#include "washing/Drag.h"

namespace salon {

using namespace engine;

SALON_COMPONENT(washingHandScript);
SALON_STATICS_RESET(washingHandScript, [] { washingHandScript::instance.reset(); });

namespace {

void showHand(const SceneQuery& scene, const Ref<Object>& hand, const std::vector<Sprite>& pictures,
              const char* list) {
  // A negative index leaves the hand as it is. The index is used below without another check, so
  // handIndex must keep it under pictures.size().
  const int index = GameManager::Instance().handIndex(scene.engine().log(), pictures.size(), list);
  if (index < 0) return;
  if (!hand) {
    scene.error(std::string("no hand object for ") + list);
    return;
  }
  if (auto* r = scene.part<SpriteRenderer>(hand.get())) r->sprite = pictures[static_cast<size_t>(index)];
}

// Disables the sprite toolkit button of a tool and hides its picture.
void retireButton(const SceneQuery& scene, const std::string& name) {
  Object* o = scene.object(name);
  scene.setButton(o, false);
  if (auto* r = scene.part<SpriteRenderer>(o)) r->setEnabled(false);
}

// Starts a tool's slide in along x; returns where it comes to rest (the slide keeps y and z).
glm::vec3 slideIn(Object& tool, float x, double seconds, EaseCurve curve) {
  tool.engine().tweens().start(tool, moveTo(x, {}, {}, seconds, curve));
  // The transform cannot give the end place while the slide is still to run, so only y and z are
  // taken from it. A tool at (9, 2, 0) sent to x 0.29 rests at (0.29, 2, 0).
  glm::vec3 rest = tool.transform().position();
  rest.x = x;
  return rest;
}

}  // namespace

void washingHandScript::describe(Describer& d) {
  Component::describe(d);
  d.field("washingHand", washingHand)
      .field("cleaningHand", cleaningHand)
      .field("handsSelection_Washing", handsSelection_Washing)
      .field("handsSelection_Cleaning", handsSelection_Cleaning)
      .field("washingTools", washingTools)
      .field("virtualLoadingScene", virtualLoadingScene)
      .field("loadingAnimation", loadingAnimation)
      .field("cleaningHandScene", cleaningHandScene)
      .field("washingHandScene", washingHandScene)
      .field("clickButton", clickButton)
      .field("particleSound", particleSound)
      .field("nailCutterSound", nailCutterSound)
      .field("dryingSound", dryingSound)
      .field("spiritSound", spiritSound)
      .field("washingSceneCallouts", washingSceneCallouts)
      .field("spiritCotton", spiritCotton)
      .field("cuttedNailCount", cuttedNailCount)
      .field("shiningLevelBars", shiningLevelBars);
  d.op("toolKitFun", &washingHandScript::toolKitFun)
      .op("nailCutterBtn", &washingHandScript::nailCutterBtn)
      .op("goToNextScene", &washingHandScript::goToNextScene)
      .op("goToNext", &washingHandScript::goToNext);
}

void washingHandScript::onCreate() {
  const SceneQuery scene(*this);
  showHand(scene, washingHand, handsSelection_Washing, "washingHandScript.handsSelection_Washing");
  showHand(scene, cleaningHand, handsSelection_Cleaning, "washingHandScript.handsSelection_Cleaning");
  auto& gm = GameManager::Instance();
  gm.dryerFlag = false;
  instance = this;
  // With no tool selected, the counting steps of Drag and colliderScript stay idle until a tool
  // button is pressed.
  gm.polishSpotCounter = 0;
  gm.selectedTool = 0;
}

void washingHandScript::onStart() { start(intro()); }

TimedSequence washingHandScript::intro() {
  const SceneQuery scene(*this);
  scene.setCameraAspect(1.5f);
  co_await seconds(0.5);
  if (DravikAds::instance)
    DravikAds::instance->Hide_Banner();
  else
    scene.error("no ad facade to hide the banner");
}

void washingHandScript::playCallout(int index) {
  const SceneQuery scene(*this);
  // Callers count from 0 and the entry number from 1: playCallout(5) asks for entry 6.
  if (auto* callout = scene.entry(washingSceneCallouts, index + 1, "washingSceneCallouts"))
    scene.play(*callout, "washingSceneCallouts entry");
}

// Tool buttons.

void washingHandScript::toolKitFun(int toolNumber) { start(toolKit(toolNumber)); }

TimedSequence washingHandScript::toolKit(int toolNumber) {
  const SceneQuery scene(*this);
  // Set before the tool has slid in, so the frame steps test this tool's work from now on. A
  // number outside 1 to 6 is stored too, but only plays the click.
  GameManager::Instance().selectedTool = toolNumber;
  scene.play(clickButton, "clickButton");
  switch (toolNumber) {
    case 1:
      start(polishRemover());
      break;
    case 2:
      scene.playParticles("Hit_03 (1)");
      retireButton(scene, "soap_tool");
      start(slideInToBeTaken("soap", 0.29f));
      break;
    case 3:
      retireButton(scene, "shower_tool");
      scene.playParticles("Hit_03 (2)");
      start(slideInToBeTaken("shower", 3.62f));
      break;
    case 4:
      retireButton(scene, "nailCutter");
      scene.playParticles("Hit_03 (3)");
      scene.tween("nailCutterHandle",
                  moveTo(cutterStations[0][0], cutterStations[0][1], {}, 0.5, EaseCurve::linear));
      break;
    case 5:
      retireButton(scene, "shinner_tool");
      scene.playParticles("Hit_03 (4)");
      if (Object* shiner = scene.object("shinner")) {
        const glm::vec3 rest = slideIn(*shiner, 0.18f, 0.5, EaseCurve::linear);
        shiner->add<Drag>().restAt(rest);  // can be picked up while it still slides in
      }
      // shinerStep already tests the bars during this wait, so they must hold a fill above 0
      // before they are shown.
      co_await seconds(0.6);
      for (auto& bar : shiningLevelBars)
        if (bar) bar->setEnabled(true);
      break;
    case 6:
      retireButton(scene, "dryer_tool");
      scene.playParticles("Hit_03 (5)");
      // The dryer carries its drag from the scene, and can be taken while it slides in.
      if (Object* dryer = scene.object("dryer")) {
        const glm::vec3 rest = slideIn(*dryer, 6.35f, 0.5, EaseCurve::easeOutElastic);
        if (Drag* drag = scene.part<Drag>(dryer)) drag->restAt(rest);
      }
      break;
    default:
      break;
  }
}

// The soap and the shower slide in and can be taken 0.7 s later.
TimedSequence washingHandScript::slideInToBeTaken(std::string name, float x) {
  // Held as a Ref and tested again after the wait, because the tool may be gone by then. The 0.7 s
  // wait outlasts the 0.5 s slide, so the Drag is added to a tool at rest.
  const Ref<Object> tool = SceneQuery(*this).object(name);
  if (!tool) co_return;
  const glm::vec3 rest = slideIn(*tool, x, 0.5, EaseCurve::easeOutElastic);
  co_await seconds(0.7);
  if (tool) tool->add<Drag>().restAt(rest);
}

// The remover bottle soaks the cotton, then the soaked pad becomes draggable.
TimedSequence washingHandScript::polishRemover() {
  // Each wait covers the tween before it: 0.7 s for the slide, 1.0 for the tilt, about 1 for the
  // pouring and 1.0 for tilting back. The pad can therefore be taken about 3.7 s after the
  // sequence starts.
  const SceneQuery scene(*this);
  retireButton(scene, "nailSpirit");
  scene.playParticles("Hit_03");
  scene.tween("cotton", moveTo(0.15f, {}, {}, 0.5, EaseCurve::easeOutElastic));
  scene.tween("nailRemover", moveTo(1.36f, {}, {}, 0.5, EaseCurve::easeOutElastic));
  co_await seconds(0.7);
  scene.tween("nailRemover", rotateTo({}, {}, 68.87f, 1.0, EaseCurve::linear));
  co_await seconds(1.0);
  scene.playParticles("spiritParticles");
  scene.play(spiritSound, "spiritSound");
  // Single precision on purpose: 20 steps, the last at alpha 0.95.
  float i = 0;
  do {
    // The pad fades in while the cotton is still shown; the cotton is hidden only once the pad is
    // nearly opaque.
    if (auto* pad = scene.part<SpriteRenderer>("spirit_cotton")) pad->color = Color::white(i);
    co_await seconds(0.05);
    i += 0.05f;
  } while (!(i > 1));
  scene.setRenderer("cotton", false);
  scene.stopParticles("spiritParticles");
  scene.tween("nailRemover", rotateTo({}, {}, 0.0f, 1.0, EaseCurve::linear));
  co_await seconds(1.0);
  scene.tween("nailRemover", moveTo(7.36f, {}, {}, 0.5, EaseCurve::easeInElastic));
  if (Object* pad = scene.object("spirit_cotton")) pad->add<Drag>().restAt(pad->transform().position());
  co_await seconds(0.6);
  // Only the picture comes back; the button stays disabled since retireButton.
  scene.setRenderer("nailSpirit", true);
  scene.play(particleSound, "particleSound");
}

// The nail cutter: one press, one cut, then on to the next nail.

void washingHandScript::nailCutterBtn() { start(cut()); }

TimedSequence washingHandScript::cut() {
  const SceneQuery scene(*this);
  scene.playParticles("starParticles");
  // The button stays off until the end of the sequence, so a second press cannot start another cut
  // while cuttedNailCount still has its old value.
  scene.setButton("nailCutterHandle", false);
  scene.setRenderer("nailCutterHandle", false);
  co_await seconds(0.5);
  scene.setRenderer("nailCutterHandle", true);
  scene.play(nailCutterSound, "nailCutterSound");
  scene.playParticles("nailParticels");
  co_await seconds(0.5);
  // The count is that of the cuts finished before this one: at 0 the handle goes to station 1, at
  // 3 to station 4, and at 4, the fifth cut, it slides out and the shiner is unlocked.
  if (cuttedNailCount >= 0 && cuttedNailCount < 4) {
    const auto& next = cutterStations[cuttedNailCount + 1];
    scene.tween("nailCutterHandle", moveTo(next[0], next[1], {}, 1.0, EaseCurve::linear));
  } else if (cuttedNailCount == 4) {
    scene.tween("nailCutterHandle", moveTo(8.7f, {}, {}, 0.5, EaseCurve::easeInElastic));
    scene.playParticles("afterSpirit_P");
    scene.setButton("shinner_tool", true);
    playCallout(5);
    scene.play(particleSound, "particleSound");
    // The remover step switched these off when it ended, and the shiner needs them for its
    // contacts.
    for (Object* spot : engine().findWithTag("polishSpots")) scene.setCollider(spot, true);
    co_await seconds(0.6);
    scene.setRenderer("nailCutter", true);
  }
  ++cuttedNailCount;
  // Longer than the 1.0 s move, so the handle has reached the next nail before it can be pressed
  // again.
  co_await seconds(1.1);
  scene.setButton("nailCutterHandle", true);
}

// The two next buttons.

void washingHandScript::goToNextScene() { start(switchHalves()); }

TimedSequence washingHandScript::switchHalves() {
  const SceneQuery scene(*this);
  if (Object* next = scene.object("nextBtn")) next->setActive(false);
  scene.play(clickButton, "clickButton");
  Animator* animator = loadingAnimation ? loadingAnimation->get<Animator>() : nullptr;
  // Without an animator the switch still runs to its end; only the animation is left out.
  if (!animator) scene.error("loadingAnimation has no animator");
  if (virtualLoadingScene) virtualLoadingScene->setActive(true);
  if (animator) animator->setEnabled(true);
  co_await seconds(2.5);
  co_await seconds(1.3);
  if (animator) animator->setEnabled(false);
  if (virtualLoadingScene) virtualLoadingScene->setActive(false);
  // The loading picture has been up for 3.8 s in all. There is no wait between hiding it and
  // exchanging the halves, so these changes happen in one go.
  if (cleaningHandScene) cleaningHandScene->setActive(false);
  if (washingHandScene) washingHandScene->setActive(true);
  scene.setButton("soap_tool", true);
}

void washingHandScript::goToNext() { start(leave()); }

TimedSequence washingHandScript::leave() {
  SceneQuery(*this).play(clickButton, "clickButton");
  // Gives the click 0.3 s before the scene change is asked for.
  co_await seconds(0.3);
  engine().loadScene("LoadingScene");
  LoadingScene::SceneNumber = 3;
}

}  // namespace salon
