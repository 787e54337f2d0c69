// The sound cues the page plays from: starts, stops and volumes as the sources ask, and the
// engine's sound switch heard from the next update, by the sounds already playing and by new ones.
#include <gtest/gtest.h>

#include <vector>

#include "app/desktop/sound_cues.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace {

using salon::desktop::SoundCue;

std::vector<SoundCue> next(salon::desktop::SoundCues& cues, engine::Engine& e) {
  std::vector<SoundCue> out;
  cues.update(e.world(), e.assets(), out);
  return out;
}

TEST(SoundCues, TheSoundSwitchSilencesPlayingAndNewSoundsAndGivesTheirVolumeBack) {
  engine::Engine e;
  salon::desktop::SoundCues cues;
  auto& music = e.create("music").add<engine::AudioSource>();
  music.clip.name = "water";
  music.loop = true;
  music.volume = 0.5f;
  music.play();
  auto cued = next(cues, e);
  ASSERT_EQ(cued.size(), 1u);
  EXPECT_EQ(cued[0].kind, SoundCue::Kind::start);
  EXPECT_FLOAT_EQ(cued[0].volume, 0.5f);

  e.setSoundOn(false);
  cued = next(cues, e);
  ASSERT_EQ(cued.size(), 1u);
  EXPECT_EQ(cued[0].kind, SoundCue::Kind::volume);
  EXPECT_FLOAT_EQ(cued[0].volume, 0);

  auto& pop = e.create("pop").add<engine::AudioSource>();
  pop.clip.name = "pop";
  pop.play();
  cued = next(cues, e);
  ASSERT_EQ(cued.size(), 1u);
  EXPECT_EQ(cued[0].kind, SoundCue::Kind::start);
  EXPECT_FLOAT_EQ(cued[0].volume, 0) << "a sound started while off is silent too";

  e.setSoundOn(true);
  cued = next(cues, e);
  bool musicBack = false;
  for (const SoundCue& c : cued)
    if (c.kind == SoundCue::Kind::volume && c.volume == 0.5f) musicBack = true;
  EXPECT_TRUE(musicBack);
}

}  // namespace
