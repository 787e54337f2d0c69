#pragma once
// Keeps the background music playing across scene loads, and gives each part of the game
// its own tune. The music is the audio source on the same object.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/values.h"

namespace salon {

class BgSoundScript : public engine::Component {
 public:
  static inline engine::Ref<BgSoundScript> instance;  // the music object that is kept

  // Scene data: entering tuneScenes[i] changes the tune to tunes[i]; any other scene (the
  // loading screen between two) keeps the tune that plays.
  std::vector<std::string> tuneScenes;
  std::vector<engine::AudioClip> tunes;

  // The scene that holds the music is loaded again on every pass, so a later music
  // object removes itself at once: one tune, never two on top of each other.
  void onCreate() override;
  void onStart() override;
  void onFrame() override;

  void describe(engine::Describer& d) override;

 private:
  void changeTuneFor(const std::string& scene);
  std::string sceneHeard_;
};

}  // namespace salon
