/*
 * Turns contacts between a tool and the hand's spots into progress, and ends a step when that
 * progress is complete. Trigger entries change the alpha of polish and foam or the fill of a shine
 * bar; the frame steps read those same values back, so the pictures themselves hold the progress.
 * GameManager::selectedTool decides which step is tested, and the remover and soap steps share
 * polishSpotCounter, which each sets back to 0 when it ends.
 */
#include "washing/colliderScript.h"

#include <array>
#include <string>

#include "flow/GameManager.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/scene_query.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "washing/Drag.h"
#include "washing/washingHandScript.h"

namespace salon {

using namespace engine;

SALON_COMPONENT(colliderScript);

namespace {
constexpr int kSpotThreshold = 5;
constexpr int kFoamThreshold = 68;

// The shine bar and the sparkle of each nail, "spot_1" to "spot_5".
constexpr std::array<const char*, 5> kSpots{"spot_1", "spot_2", "spot_3", "spot_4", "spot_5"};
constexpr std::array<const char*, 5> kBars{"Image", "Image (1)", "Image (2)", "Image (3)", "Image (4)"};
constexpr std::array<const char*, 5> kSparkles{"raiserParticles", "raiserParticles (1)", "raiserParticles (2)",
                                               "raiserParticles (3)", "raiserParticles (4)"};

void destroyDrag(Engine& e, Object& tool) {
  if (Drag* drag = tool.get<Drag>()) e.destroy(*drag);
}
}  // namespace

void colliderScript::onTriggerEnter(BoxCollider& other) {
  const SceneQuery scene(*this);
  Object& spot = other.object();
  const std::string& self = object().name();
  if (self == "spirit_cotton" && spot.tag() == "polishSpots") {
    // One entry takes 0.1 off, so polish at alpha 1 needs about ten entries.
    if (auto* polish = scene.part<SpriteRenderer>(&spot)) polish->color = Color::white(polish->alpha() - 0.1f);
  }
  if (self == "soap" && spot.tag() == "soapMask") {
    if (auto* foam = scene.part<SpriteRenderer>(&spot)) foam->color = Color::white(foam->alpha() + 0.1f);
  }
  if (self == "shinner") {
    for (size_t k = 0; k < kSpots.size(); ++k) {
      // The same index links the three lists: "spot_3" is k = 2, which empties "Image (2)" and
      // plays "raiserParticles (2)".
      if (spot.name() != kSpots[k]) continue;
      if (auto* bar = scene.part<Image>(kBars[k])) bar->setFillAmount(bar->fillAmount() - 0.1f);
      scene.playParticles(kSparkles[k]);
    }
  }
}

void colliderScript::onTriggerLeave(BoxCollider& other) {
  // Entry goes by the spot's name but leaving goes by its tag, so a nail spot needs both for its
  // sparkle to stop.
  if (object().name() != "shinner" || other.object().tag() != "polishSpots") return;
  const SceneQuery scene(*this);
  for (const char* sparkle : kSparkles) scene.stopParticles(sparkle);
}

void colliderScript::onFrame() {
  removerStep();
  soapStep();
  shinerStep();
}

void colliderScript::removerStep() {
  auto& gm = GameManager::Instance();
  if (gm.selectedTool != 1) return;
  const SceneQuery scene(*this);
  const std::vector<Object*> spots = engine().findWithTag("polishSpots");
  // Five clear spots in a row end the step. With four clear and the last one at alpha 0.1, the
  // counter finishes the frame at 0. It is kept between frames, so a run at the end of one goes on
  // in the next.
  for (Object* spot : spots) {
    auto* polish = scene.part<SpriteRenderer>(spot);
    if (!polish) continue;
    if (polish->alpha() <= 0)
      gm.polishSpotCounter += 1;
    else
      gm.polishSpotCounter = 0;
  }
  if (gm.polishSpotCounter < kSpotThreshold) return;
  // The colliders stay off during the nail cutting; washingHandScript::cut turns them on again for
  // the shiner.
  for (Object* spot : spots) scene.setCollider(spot, false);
  scene.playParticles("afterSpirit_P");
  gm.polishSpotCounter = 0;
  gm.selectedTool = 0;
  if (Object* pad = scene.object("spirit_cotton")) {
    destroyDrag(engine(), *pad);
    engine().tweens().start(*pad, moveTo(7.36f, {}, {}, 0.5, EaseCurve::easeInElastic));
  }
  scene.setButton("nailCutter", true);
}

void colliderScript::soapStep() {
  auto& gm = GameManager::Instance();
  if (gm.selectedTool != 2) return;
  const SceneQuery scene(*this);
  for (Object* spot : engine().findWithTag("soapMask")) {
    auto* foam = scene.part<SpriteRenderer>(spot);
    if (!foam) continue;
    // Foam counts as thick enough from 0.5 up: a spot that starts at alpha 0 takes about five
    // entries of the soap.
    if (foam->alpha() >= 0.5f)
      gm.polishSpotCounter += 1;
    else
      gm.polishSpotCounter = 0;
  }
  engine().log().info("Value: " + std::to_string(gm.polishSpotCounter));
  if (gm.polishSpotCounter < kFoamThreshold) return;
  scene.stopSound("soapSound");
  scene.playParticles("soap_P");
  scene.stopParticles("soaping_P");
  gm.polishSpotCounter = 0;
  gm.selectedTool = 0;
  if (Object* soap = scene.object("soap")) {
    destroyDrag(engine(), *soap);
    engine().tweens().start(*soap, moveTo(7.36f, {}, {}, 0.5, EaseCurve::easeInElastic));
  }
  scene.setButton("shower_tool", true);
  scene.setRenderer("soap_tool", true);
  if (washingHandScript* controller = washingHandScript::instance.get()) {
    // The entry number counts from 1, as in washingHandScript::playCallout, so this is the third
    // callout.
    if (auto* callout = scene.entry(controller->washingSceneCallouts, 3, "washingHandScript.washingSceneCallouts"))
      scene.play(*callout, "washingSceneCallouts entry");
  } else {
    scene.error("no washing scene controller for the callout");
  }
}

void colliderScript::shinerStep() {
  if (GameManager::Instance().selectedTool != 5) return;
  const SceneQuery scene(*this);
  for (const char* name : kBars) {
    auto* bar = scene.part<Image>(name);
    // A single bar that is missing or still above 0 keeps the step from ending.
    if (!bar || bar->fillAmount() > 0) return;
  }
  // selectedTool stays 5 here, so refilling the last bar is what makes the test above fail on the
  // next frame. Without it the whole ending would run again every frame.
  if (auto* last = scene.part<Image>(kBars.back())) {
    last->setEnabled(false);
    last->setFillAmount(1);
  }
  if (Object* shiner = scene.object("shinner")) destroyDrag(engine(), *shiner);
  scene.playParticles("afterShower_P");
  scene.setRenderer("shinner_tool", true);
  scene.tween("shinner", moveTo(10.18f, {}, {}, 0.5, EaseCurve::linear));
  scene.tween("nextBtn", moveTo(3.77f, {}, {}, 1.0, EaseCurve::easeOutElastic));
}

}  // namespace salon
