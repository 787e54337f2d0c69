#pragma once
// Controller of "handWashingScene": shows the chosen hand, runs the tool buttons'
// sequences, switches from the cleaning half to the washing half behind an in-scene
// loading screen, and leaves for the decoration scene.
#include <string>
#include <vector>

#include "flow/PointingHint.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/sequence.h"
#include "platform/ui.h"

namespace salon {

class washingHandScript : public engine::Component, public HintSource {
 public:
  // Editor-set, in declared order.
  engine::Ref<engine::Object> washingHand;
  engine::Ref<engine::Object> cleaningHand;
  std::vector<engine::Sprite> handsSelection_Washing;
  std::vector<engine::Sprite> handsSelection_Cleaning;
  std::vector<engine::Ref<engine::Object>> washingTools;
  engine::Ref<engine::Object> virtualLoadingScene;
  engine::Ref<engine::Object> loadingAnimation;
  engine::Ref<engine::Object> cleaningHandScene;
  engine::Ref<engine::Object> washingHandScene;
  engine::Ref<engine::AudioSource> clickButton;
  engine::Ref<engine::AudioSource> particleSound;
  engine::Ref<engine::AudioSource> nailCutterSound;
  engine::Ref<engine::AudioSource> dryingSound;
  engine::Ref<engine::AudioSource> spiritSound;
  // The controller of the current washing scene; the scene's tools reach its sounds here.
  static inline engine::Ref<washingHandScript> instance;
  std::vector<engine::Ref<engine::AudioSource>> washingSceneCallouts;
  engine::Sprite spiritCotton;

 private:
  int cuttedNailCount = 0;

 public:
  std::vector<engine::Ref<engine::Image>> shiningLevelBars;

  // Where the cutter stands over each nail, in cutting order (world x, y).
  static constexpr float cutterStations[5][2] = {
      {2.18f, 0.48f}, {3.35f, -0.47f}, {3.89f, -1.14f}, {3.58f, -1.72f}, {1.62f, -2.39f}};

  int cutCount() const { return cuttedNailCount; }

  void onCreate() override;
  void onStart() override;
  void describe(engine::Describer& d) override;
  // The gesture of the tool in hand (washingHandScript_hint.cpp); a button's step is its glow's.
  std::optional<Gesture> hint() override;

 private:
  // Button operations; each runs as a sequence.
  void toolKitFun(int toolNumber);
  void nailCutterBtn();
  void goToNextScene();
  void goToNext();

  engine::TimedSequence intro();
  engine::TimedSequence toolKit(int toolNumber);
  engine::TimedSequence slideInToBeTaken(std::string name, float x);
  engine::TimedSequence polishRemover();
  engine::TimedSequence cut();
  engine::TimedSequence switchHalves();
  engine::TimedSequence leave();

  // Plays washingSceneCallouts[index]; an error line when the list has no such entry.
  void playCallout(int index);
};

}  // namespace salon
