#pragma once
// Controller of "LoadingScene", the only way from one scene to another: it fills a bar
// for five seconds, asks for an ad at 80 % when the destination calls for one, then
// loads the scene that SceneNumber names.
#include "platform/component.h"
#include "platform/ref.h"
#include "platform/ui.h"

namespace salon {

class LoadingScene : public engine::Component {
 public:
  engine::Ref<engine::Image> LoadingBar;
  float LoadingTime = 0.2f;  // bar lengths per second
  bool barFilled = false;
  engine::Ref<engine::Text> percentageText;
  bool interstitialLoaded = false;

  static inline int SceneNumber = 0;  // written by the leaving scene
  static inline int loadNumber = 0;   // passes whose bar reached the end

  // The scene that a number leads to; null for a number with no scene.
  static const char* sceneFor(int sceneNumber);

  void onStart() override;
  void onFrame() override;

  void describe(engine::Describer& d) override;
  static void describeStatics(engine::Describer& d);

 private:
  void requestAd();
  void goToNextScene();
};

}  // namespace salon
