#pragma once
// The small sign that the photo of the framed hand was kept: it springs up in place,
// stays a moment and shrinks away, once for every photo the front end keeps. A photo that
// could not be kept shows nothing.
#include <cstdint>

#include "platform/component.h"
#include "platform/sequence.h"

namespace salon {

class PhotoKeptSign : public engine::Component {
 public:
  static constexpr double kShownSeconds = 2.0;

  void onCreate() override;
  void onFrame() override;
  void describe(engine::Describer& d) override { Component::describe(d); }

 private:
  engine::TimedSequence show();
  uint64_t seen_ = 0;  // the photos kept before this scene, or already shown
};

}  // namespace salon
