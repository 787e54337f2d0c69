#pragma once
// A decoration item the player can move with the pointer once it is on the nail.
#include <functional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"

namespace salon {

// A notification without arguments: subscribers are called in the order they subscribed.
class ItemNotification {
 public:
  int subscribe(std::function<void()> fn) {
    subscribers_.emplace_back(next_, std::move(fn));
    return next_++;
  }
  void unsubscribe(int id) {
    std::erase_if(subscribers_, [id](const auto& s) { return s.first == id; });
  }
  void raise() const {
    // A copy, so that a subscriber may unsubscribe while being told.
    auto current = subscribers_;
    for (auto& [id, fn] : current) fn();
  }

 private:
  std::vector<std::pair<int, std::function<void()>>> subscribers_;
  int next_ = 1;
};

class Drag_Texture : public engine::Component {
 public:
  void onPointerPress() override;
  void onPointerDrag() override;
  void onPointerRelease() override;
  void describe(engine::Describer& d) override;

  int subscribeActionDown(std::function<void()> fn) { return ActionDownEvent.subscribe(std::move(fn)); }
  void unsubscribeActionDown(int id) { ActionDownEvent.unsubscribe(id); }
  int subscribeActionMove(std::function<void()> fn) { return ActionMoveEvent.subscribe(std::move(fn)); }
  void unsubscribeActionMove(int id) { ActionMoveEvent.unsubscribe(id); }
  int subscribeActionUp(std::function<void()> fn) { return ActionUpEvent.subscribe(std::move(fn)); }
  void unsubscribeActionUp(int id) { ActionUpEvent.unsubscribe(id); }

 private:
  glm::vec3 pointerWorldPoint() const;
  // An expression item becomes the one the spin and the zoom buttons act on.
  void takeOverIfExpression();

  glm::vec3 screenPoint{0};
  glm::vec3 offset{0};
  ItemNotification ActionDownEvent;
  ItemNotification ActionMoveEvent;
  ItemNotification ActionUpEvent;
};

}  // namespace salon
