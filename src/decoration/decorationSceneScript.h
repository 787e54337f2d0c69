#pragma once
// Controller of "decorationScene": zoom onto a nail, paint it, decorate it, frame the hand.
// One class; its operations are spread over several .cpp files by concern.
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "flow/PointingHint.h"
#include "platform/component.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/sequence.h"
#include "platform/tween.h"

namespace salon {

class decorationSceneScript : public engine::Component, public HintSource {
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
  std::vector<engine::Sprite> brushes;  // the brush's picture per colour: its tip shows the colour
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
  void describe(engine::Describer& d) override;
  // The pointing hand's gesture for the stage at hand (decorationSceneScript_hint.cpp).
  std::optional<Gesture> hint() override;
  // How many of the nail at work's stages (the colour, then each kind of item) are behind
  // it; none while no nail is at work.
  std::optional<int> stagesLeftBehind() const {
    return nailAtWork_ ? std::optional<int>(iterationNumber) : std::nullopt;
  }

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
  void EnableSpinForever(int intWaitSeconds);
  void PlaySound();

  // Background, photo frame, leaving.
  void bgChangeFun();
  void screenShotBtnFun();
  void goToNext();
  void goToNext_Scene();

  // The hand view placement of "zoomed_Object" and its zoom onto each nail.
  struct Placement {
    float x, y, scale, rotationZ;
  };
  static constexpr Placement kHandView{-1.0f, 0.23f, 1.0f, 0.0f};
  static constexpr Placement kNailZoom[5] = {
      {-10.1f, -7.5f, 5.058218f, 0.0f},   {-15.1f, -6.3f, 5.058218f, 10.052f}, {-18.6f, -2.8f, 5.058218f, 10.052f},
      {-16.8f, 0.4f, 5.058218f, 10.052f}, {-7.9f, 5.42f, 5.058218f, 10.052f},
  };
  // Below this world y lie the panels and buttons: the spin stands still there.
  static constexpr float kPanelStripTop = -2.19f;
  static constexpr const char* kColoursPanel = "colorsPanel";
  static constexpr float kPanelOpenY = -275.0f;
  static constexpr float kPanelClosedY = -400.0f;

 private:
  // Sequences started by the operations above.
  engine::TimedSequence intro();
  engine::TimedSequence selection(int nailNumber);
  engine::TimedSequence colourPanel();
  engine::TimedSequence stage();
  engine::TimedSequence returnToHandView();
  engine::TimedSequence spinForeverAfter(int intWaitSeconds);
  engine::TimedSequence photoFrame();
  engine::TimedSequence leaveForTitle();
  engine::TimedSequence leaveForHandSelection();
  engine::TimedSequence lookAtJewel(int nail, int look);

  // The six kinds of decoration item, in panel order. The apply operations try an item of
  // a kind on; the stage step, leaving the kind's panel, makes the choice pending final.
  using ItemList = std::vector<engine::Ref<engine::Object>>;
  struct ItemKind {
    ItemList decorationSceneScript::*list;
    int decorationSceneScript::*number;  // the item last put on, counted from 1
    const char* tag;                      // what a final item of the kind carries
    const char* listName;
    const char* panel;
    // Expressions and diamonds: tagged when chosen, copied when chosen twice in a row.
    bool finalAtOnce;
    // Diamonds: the list item keeps its own scale on the nail (a copy takes the nail's).
    bool keepsItemScale;
    // Expressions: leaving the panel forgets currentMaskNumber and switches off every
    // collider of the tag (copies included), not those of the list.
    bool leavesByTag;
  };
  enum ItemKindId { animals, patterns, expressions, stickers, diamonds, tattoos, kItemKindCount };
  static const ItemKind kItemKinds[kItemKindCount];

  void apply(ItemKindId kind, int n);
  void tryOn(const ItemKind& kind, int n);
  void putOnFinal(const ItemKind& kind, int n);
  // Leaving a kind's panel: its colliders off, then the choice pending made final.
  void leaveKind(const ItemKind& kind);

  void scaleTo(const std::string& name, float scale, double time, engine::EaseCurve ease);
  void moveLocalY(const std::string& name, float y, double time, engine::EaseCurve ease);
  void placeZoomedObject(const Placement& p);
  void play(const engine::Ref<engine::AudioSource>& sound);
  void playCallout(int index);
  void collidersOffByTag(const std::string& tag);
  void itemCollidersOffByTag();
  void giveRemainingNailsBack();
  // The nail at work is done: counted once, and the view no longer belongs to it.
  void finishNail();
  // The whole nail in the colour made final, on its colour layer.
  void polishWholeNail(engine::Object* layer, const engine::Sprite* colour);
  // Next and hand take no press while a change of stage or view runs.
  void holdStageButtons();
  void openFinalMode();
  glm::vec3 pointerWorld();

  // The nail being worked on, from its selection until a return or the last stage leaves it.
  std::optional<int> nailAtWork_;
  // How long a jewel chosen on a zoomed nail is shown on the whole hand (the move there included).
  static constexpr double kJewelLookSeconds = 2.2;
  int jewelLooks_ = 0;  // the latest jewel's look is the one that zooms back
};

}  // namespace salon
