#pragma once
// How a sprite button shows what a press on it would do: dimmed while a press would do
// nothing, a slow glow behind it while it answers, and a done mark once a step's button
// has answered and stopped. It reads only the button's own switches (its SpriteButton and
// BoxCollider, which the scene's controller turns on and off), so no controller names it
// and every front end shows it through the sprites' colour, alpha and scale.
#include <glm/glm.hpp>

#include "platform/collider.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/values.h"

namespace engine {
class SpriteRenderer;
}

namespace salon {

// Whether a press on the object now would fire its sprite button: the object is active, its
// SpriteButton and BoxCollider are on. The one test of a button's looks and of the hint.
bool answersPress(const engine::Object& button);
bool answersPress(const engine::Object& button, const engine::SpriteButton* press, const engine::BoxCollider* box);

class PressCue : public engine::Component {
 public:
  enum class Look { dimmed, answers, done };

  // A picture behind the button that swells while the button answers; null: the button
  // never glows (it answers, but is not the way on).
  engine::Ref<engine::Object> glow;
  // Shown once the button has answered and stopped (a step done), while its picture is
  // drawn; null: no done look.
  engine::Ref<engine::Object> doneMark;

  static constexpr float kDimmedAlpha = 0.5f;  // of the button's own alpha
  static constexpr double kGlowSeconds = 1.6;  // one slow swell and back
  static constexpr float kGlowGrowth = 0.18f;  // of the glow's own scale, at the swell's top
  static constexpr float kGlowLow = 0.6f, kGlowHigh = 1.0f;  // the glow's alpha

  bool answers() const { return answersPress(object(), button_.get(), box_.get()); }
  Look look() const { return look_; }

  void onCreate() override;
  void onFrame() override;
  void describe(engine::Describer& d) override;

 private:
  void show(Look look);
  void swell();

  // The button's own parts, found once: every button's cue asks them every frame.
  engine::Ref<engine::SpriteButton> button_;
  engine::Ref<engine::BoxCollider> box_;
  engine::Ref<engine::SpriteRenderer> picture_;
  engine::Color colour_;       // the button's colour when it answers
  glm::vec3 glowScale_{1};
  engine::Color glowColour_;
  bool hasAnswered_ = false;
  double glowSince_ = 0;
  Look look_ = Look::answers;
};

}  // namespace salon
