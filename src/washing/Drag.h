#pragma once
// Picking a tool up with the pointer and putting it back where it was on release,
// with the effects of the tool it sits on (chosen by the object's name): the soap's
// foam, the shower's rinse and completion, the dryer, and the decoration scene's brush.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/sequence.h"

namespace salon {

class Drag : public engine::Component {
 public:
  // A notification without arguments: subscribers are called in subscription order.
  class Notification {
   public:
    int subscribe(std::function<void()> fn) {
      subscribers_.emplace_back(next_, std::move(fn));
      return next_++;
    }
    void unsubscribe(int id) {
      std::erase_if(subscribers_, [id](auto& s) { return s.first == id; });
    }
    void raise() {
      // A subscriber may unsubscribe while being called.
      auto copy = subscribers_;
      for (auto& s : copy) s.second();
    }

   private:
    std::vector<std::pair<int, std::function<void()>>> subscribers_;
    int next_ = 1;
  };

  int subscribeActionDown(std::function<void()> fn) { return ActionDownEvent.subscribe(std::move(fn)); }
  void unsubscribeActionDown(int id) { ActionDownEvent.unsubscribe(id); }
  int subscribeActionMove(std::function<void()> fn) { return ActionMoveEvent.subscribe(std::move(fn)); }
  void unsubscribeActionMove(int id) { ActionMoveEvent.unsubscribe(id); }
  int subscribeActionUp(std::function<void()> fn) { return ActionUpEvent.subscribe(std::move(fn)); }
  void unsubscribeActionUp(int id) { ActionUpEvent.unsubscribe(id); }

  // Where the tool lies when nobody holds it; its tool sequence says so. A release whose
  // press point a child could not see or reach (off screen, or under a picture drawn over
  // the tool) puts the tool here instead. A tool never told goes back to its press point.
  void restAt(glm::vec3 place) { restingPlace_ = place; }
  std::optional<glm::vec3> restingPlace() const { return restingPlace_; }

  void onPointerPress() override;
  void onPointerDrag() override;
  void onPointerRelease() override;
  void onFrame() override;
  void describe(engine::Describer& d) override;

 private:
  engine::TimedSequence press();
  // The pointer's world point: the main camera's conversion at depth screenPoint.z.
  bool pointerWorld(glm::vec3& out) const;
  // decorationSceneScript.maskColliders[selectedNailNumber - 1]'s collider, checked.
  void setBrushMaskCollider(bool enabled);
  void paintingModeStep();
  void rinseCount();
  // Where a release puts the tool that was pressed at `pressedAt`.
  glm::vec3 putDownPlace(glm::vec3 pressedAt) const;

  glm::vec3 screenPoint{0};
  glm::vec3 offset{0};
  Notification ActionDownEvent;
  Notification ActionMoveEvent;
  Notification ActionUpEvent;
  // This component took the press of the gesture under way: a drag added under a finger
  // that was already down follows nothing and lets nothing go.
  bool held_ = false;
  std::optional<glm::vec3> restingPlace_;
};

}  // namespace salon
