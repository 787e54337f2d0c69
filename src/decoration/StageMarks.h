#pragma once
// A row of small marks, one per stage of the nail at work, filled as each stage is left
// behind; the stage at hand's mark is a little bigger. Hidden while no nail is at work.
// It reads the decoration controller's stage, so the controller never draws it.
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/values.h"

namespace salon {

class StageMarks : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Object>> marks;  // in stage order
  engine::Sprite toCome;
  engine::Sprite done;
  static constexpr float kCurrentScale = 1.3f;

  void onFrame() override;
  void describe(engine::Describer& d) override;

 private:
  void showRow(bool shown);
};

}  // namespace salon
