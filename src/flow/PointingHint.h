#pragma once
// A hand that shows the gesture of the step at hand after a while without a useful touch
// (one that reached a button that answers or a tool to take), and goes at the first touch. The scene's controller says which gesture (a HintSource); when
// it names none, the hand taps the button that glows (its PressCue). The hand is a UI
// picture that takes no pointer, placed on whichever side of its path hides no press.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/values.h"

namespace engine {
class BoxCollider;
}

namespace salon {

struct Gesture {
  enum class Kind { tap, rub, hold };
  Kind kind = Kind::tap;
  // tap: the button; rub and hold: the tool the finger takes (null: the finger itself).
  engine::Object* target = nullptr;
  glm::vec2 to{0};     // rub and hold: where the tool goes (world), the middle of the strokes
  float reach = 0.5f;  // rub: half a stroke (world units)
};

class HintSource {
 public:
  virtual ~HintSource() = default;
  // The gesture of the step at hand when it is a tool's; none: the glowing button's tap.
  virtual std::optional<Gesture> hint() = 0;
};

class PointingHint : public engine::Component {
 public:
  engine::Ref<engine::Object> source;  // the object of the scene's controller
  float waitSeconds = 4;               // without a useful touch before the hand shows
  // The hand four ways, in Pose order: pointing up with its body right of the fingertip,
  // up with it on the left, then the same two pointing down.
  std::vector<engine::Sprite> hands;
  // What the hand shows now: "none", "tap", "rub" or "hold" (read by scenarios).
  std::string showing = "none";
  std::string pointsAt;  // the name of what the gesture starts on ("" for the finger alone)

  // Where the fingertip sits in the picture pointing up with its body on the right, from
  // its centre, in units of its size; the other pictures are this one mirrored.
  static constexpr glm::vec2 kTipRight{-0.35f, 0.48f};
  enum Pose { upRight, upLeft, downRight, downLeft, kPoses };
  // Between a tapped button's box and the picture's edge nearest it.
  static constexpr float kClearance = 0.04f;
  static constexpr float kTapTravel = 0.22f;    // the tap's approach
  static constexpr double kTapSeconds = 1.0;
  static constexpr double kTravelSeconds = 0.8;  // from the tool to where it works
  static constexpr double kWorkSeconds = 2.0;    // rubbing or holding
  static constexpr double kStrokeSeconds = 0.5;  // one stroke and back
  static constexpr double kFadeSeconds = 0.25;
  static constexpr glm::vec2 kCanvasHalf{7.5f, 5};  // the canvas is the view

  void onCreate() override;
  void onFrame() override;
  void describe(engine::Describer& d) override;

 private:
  struct Placement {
    Pose pose = upRight;
    glm::vec2 tipShift{0};  // taps: from the button's centre to the fingertip at rest (canvas)
  };
  std::optional<Gesture> currentGesture();
  // The fingertip (canvas) and the hand's alpha at `t` seconds into the gesture.
  glm::vec2 tipAt(const Gesture& g, const Placement& p, double t, float& alpha) const;
  double cycleSeconds(const Gesture& g) const;
  std::optional<Placement> place(const Gesture& g) const;
  // The hand's rectangle (canvas: min, max) with its fingertip at `tip`.
  std::array<glm::vec2, 2> bodyAt(glm::vec2 tip, Pose pose) const;
  bool hidesAPress(const std::array<glm::vec2, 2>& body) const;
  static bool inView(const std::array<glm::vec2, 2>& body);
  glm::vec2 toCanvas(glm::vec2 world) const;
  // A collider's box as the view shows it: its bounding rectangle on the canvas.
  std::array<glm::vec2, 2> canvasBox(const engine::BoxCollider& box) const;
  engine::Object* whatAPressReaches(glm::vec2 screen) const;
  glm::vec2 pictureSize() const;
  // The centre and half size of what a gesture starts on (canvas).
  bool startBox(const Gesture& g, glm::vec2& centre, glm::vec2& half) const;
  void hide();

  double idleSince_ = 0;  // the last frame of a useful gesture
  bool usefulGesture_ = false;
  double gestureSince_ = 0;
  std::optional<Gesture> gesture_;
  std::optional<Placement> placement_;
};

}  // namespace salon
