#pragma once
// A press on the object asks FinalScene to leave an eating mark where it landed.
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "flow/FinalScene.h"
#include "platform/component.h"

namespace salon {

class EatScript : public engine::Component {
 public:
  // A list of parameterless callbacks, called in the order they subscribed.
  class Event {
   public:
    int subscribe(std::function<void()> fn);
    void unsubscribe(int id);
    bool empty() const { return subscribers_.empty(); }
    void raise() const;

   private:
    std::vector<std::pair<int, std::function<void()>>> subscribers_;
    int next_ = 1;
  };

  glm::vec3 screenPoint{0, 0, 0};  // depth of the pressed point; never written
  glm::vec3 offset{0, 0, 0};       // world point of the last press
  Event ActionDownEvent;            // raised after each press
  Event ActionMoveEvent;            // never raised
  Event ActionUpEvent;              // never raised
  int i = 0;                        // never used
  std::unique_ptr<FinalScene> fsScript;  // on no object; only AddMask is used

  EatScript() = default;
  // A copy gets its own FinalScene when it is created, and no subscribers.
  EatScript(const EatScript& other);

  void onCreate() override;
  void onPointerPress() override;
  void describe(engine::Describer& d) override;
};

}  // namespace salon
