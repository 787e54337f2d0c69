#pragma once
// Keeps the background music playing across scene loads. The music is the audio
// source on the same object.
#include "platform/component.h"
#include "platform/ref.h"

namespace salon {

class BgSoundScript : public engine::Component {
 public:
  static inline engine::Ref<BgSoundScript> instance;  // the music object that is kept

  // The scene that holds the music is loaded again on every pass, so a later music
  // object removes itself at once: one tune, never two on top of each other.
  void onCreate() override;
  void onStart() override;

  void describe(engine::Describer& d) override { Component::describe(d); }
};

}  // namespace salon
