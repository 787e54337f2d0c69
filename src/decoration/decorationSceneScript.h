#pragma once
// Controller of "decorationScene": zoom onto a nail, paint it, decorate it, frame the hand.
// One class; its operations are spread over several .cpp files by concern.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/sequence.h"

namespace salon {

class decorationSceneScript : public engine::Component {
 public:
  // Editor-set configuration and run state, in declared order.
  engine::Ref<engine::AudioSource> screenShotSound;
  std::vector<engine::Ref<engine::AudioSource>> decorationSceneCallouts;
  engine::Ref<engine::Object> zoomedObject;
  std::vector<engine::Sprite> hands;
  engine::Ref<engine::Object> handSelected;
  engine::Ref<engine::AudioSource> awesomeSound;
  engine::Ref<engine::AudioSource> clickingSound;
  std::vector<engine::Sprite> nailsDotCollection;
  std::vector<engine::Sprite> nailsCollection;
  std::vector<engine::Ref<engine::Object>> nails_WITH_Mask;
  std::vector<engine::Ref<engine::Object>> animalMasks;
  std::vector<engine::Ref<engine::Object>> patternMasks;
  std::vector<engine::Ref<engine::Object>> expressionMasks;
  std::vector<engine::Ref<engine::Object>> stickersMasks;
  std::vector<engine::Ref<engine::Object>> diamondsMasks;
  std::vector<engine::Ref<engine::Object>> tatoosMasks;
  std::vector<engine::Ref<engine::Object>> jewelery;
  static inline engine::Ref<decorationSceneScript> instance;
  std::vector<engine::Sprite> backGrounds;
  std::vector<engine::Ref<engine::Object>> IndicatorLists;
  std::vector<engine::Ref<engine::ParticleSystem>> IndicatorParticles;
  std::vector<engine::Ref<engine::Object>> nailButtons;
  std::vector<engine::Ref<engine::Object>> clones;
  std::vector<engine::Ref<engine::Object>> coloredNails;
  int count = 0;
  int iterationNumber = 0;
  float glPlFltDeltaLimit = 0;
  float glPlFltDeltaReduce = 0;
  int glPlIntLapsBeforeStopping = 0;

 private:
  bool glPlBoolCanRotate_ = false;

 public:
  bool glPlBoolCanRotate() const { return glPlBoolCanRotate_; }
  void glPlBoolCanRotate(bool value) { glPlBoolCanRotate_ = value; }

  engine::AudioClip glPlSpinSound;
  float glPrFltDeltaRotation = 0;
  float glPrFltPreviousRotation = 0;
  float glPrFltCurrentRotation = 0;
  int glPrIntCurrentLaps = 0;
  float glPrFloatRotation = 0;
  float glPrFltQuarterRotation = 0;
  bool boolCountRotations = false;
  std::vector<engine::Ref<engine::Object>> maskColliders;
  engine::Ref<engine::Object> objectToBeRotated;
  int animalMaskNumber = 0;
  int patternMaskNumber = 0;
  int expressionMaskNumber = 0;
  int stickerMaskNumber = 0;
  int diamondMaskNumber = 0;
  int tatoosMaskNumber = 0;
  int bgIndex = 0;
  bool startRotateFlag = false;
  bool againClickFlag = false;
  int currentMaskNumber = 0;
  bool isDone = false;
  engine::Ref<engine::Object> maskk;

  // Engine hooks: creation, the intro, the frame step.
  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void onDestroy() override;
  void describe(engine::Describer& d) override;

  // Nail selection and zoom.
  void nailSelectedFun(int nailNumber);
  void zoomInFun();
  void zoomDownFun();
  void stopZoomingFun();

  // Polish colours.
  void applyColorFun();
  void nailPoslishSelected(int colorNumber);

  // Panels.
  void showNextGrid();

  // Items.
  void applyJewelery(int number);
  void applyAnimalMask(int number);
  void applyPatters(int number);
  void applyExpressions(int number);
  void applyStickers(int number);
  void applyDiamonds(int number);
  void applyTatoos(int number);

  // Return to the hand view.
  void resetPositionFun();

  // Spin.
  void RotateThis();
  void CountRotations();
  static float angleBetweenPoints(glm::vec2 a, glm::vec2 b);
  void EnableSpinForever();
  void PlaySound();

  // Background, photo frame, leaving.
  void bgChangeFun();
  void screenShotBtnFun();
  void goToNext();
  void goToNext_Scene();
};

}  // namespace salon
