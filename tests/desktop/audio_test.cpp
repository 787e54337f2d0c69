// Sound: opening with a fallback to silence, and following the engine's audio sources
// (new plays, stops, loops, volume, sources that go away), down to the mixed output.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <SDL.h>
#include <SDL_mixer.h>

#include "app/desktop/audio.h"
#include "flow/BgSoundScript.h"
#include "flow/SoundSwitch.h"
#include "desktop_support.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/store.h"
#include "support/frame.h"

using salon::desktop::Audio;
using testing_support::kFrame;

namespace {

// Forces SDL's audio driver for one test.
struct AudioDriver {
  explicit AudioDriver(const char* name) { SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, name, SDL_HINT_OVERRIDE); }
  ~AudioDriver() { SDL_ResetHint(SDL_HINT_AUDIODRIVER); }
};

engine::AudioSource& source(engine::Engine& e, const std::string& clip, bool loop = false) {
  auto& a = e.create("speaker " + clip).add<engine::AudioSource>();
  a.clip.name = clip;
  a.loop = loop;
  return a;
}

// Volumes (0..128) of the channels playing now.
std::vector<int> playingVolumes() {
  std::vector<int> v;
  for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
    if (Mix_Playing(ch)) v.push_back(Mix_Volume(ch, -1));
  return v;
}

}  // namespace

TEST(Audio, WithoutAUsableDeviceItPlaysSilentlyAndSaysSoOnce) {
  AudioDriver broken("no-such-audio-driver");
  engine::Engine e;
  Audio audio(e.assets());
  testing::internal::CaptureStderr();
  ASSERT_TRUE(audio.open());
  EXPECT_TRUE(audio.open());  // again: nothing more to say
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(audio.silent());
  EXPECT_EQ(audio.driver(), "dummy");
  EXPECT_NE(said.find("playing silently"), std::string::npos) << said;
  EXPECT_EQ(said.find("playing silently"), said.rfind("playing silently")) << said;
  // Sounds still start and stop on the dummy device.
  auto& a = source(e, "water", true);
  a.play();
  audio.update(e.world());
  EXPECT_EQ(audio.started(), 1u);
  EXPECT_EQ(audio.playingChannels(), 1);
}

TEST(Audio, FollowsPlayStopLoopAndVolume) {
  AudioDriver dummy("dummy");
  engine::Engine e;
  Audio audio(e.assets());
  ASSERT_TRUE(audio.open());
  auto& water = source(e, "water", true);
  audio.update(e.world());
  EXPECT_EQ(audio.started(), 0u);  // not played yet

  water.volume = 0.5f;
  water.play();
  water.play();  // twice before a frame: one sound
  audio.update(e.world());
  audio.update(e.world());
  EXPECT_EQ(audio.started(), 1u);
  EXPECT_EQ(playingVolumes(), std::vector<int>{MIX_MAX_VOLUME / 2});

  water.volume = 0.25f;  // follows the source while playing
  audio.update(e.world());
  EXPECT_EQ(playingVolumes(), std::vector<int>{MIX_MAX_VOLUME / 4});

  water.play();  // again: starts over on one channel
  audio.update(e.world());
  EXPECT_EQ(audio.started(), 2u);
  EXPECT_EQ(audio.playingChannels(), 1);

  water.stop();
  audio.update(e.world());
  EXPECT_EQ(audio.playingChannels(), 0);
}

// A sound that ran its length frees its channel for the next; when its source goes away
// later, the sound now on that channel is another source's and plays on.
TEST(Audio, ASourceGoneAfterItsSoundRanOutLeavesTheNextSoundOnItsChannel) {
  AudioDriver dummy("dummy");
  engine::Engine e;
  Audio audio(e.assets());
  ASSERT_TRUE(audio.open());
  auto& pop = source(e, "pop");
  pop.play();
  audio.update(e.world());
  ASSERT_EQ(audio.playingChannels(), 1);
  const int popChannel = [] {
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
      if (Mix_Playing(ch)) return ch;
    return -1;
  }();
  e.step(e.assets().clipSeconds("pop") + 0.1);
  for (int i = 0; i < 200 && Mix_Playing(popChannel); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(Mix_Playing(popChannel), 0) << "the dummy device did not play the pop out";
  audio.update(e.world());

  auto& water = source(e, "water", true);
  water.play();
  audio.update(e.world());
  ASSERT_EQ(Mix_Playing(popChannel), 1) << "the mixer gave the next sound another channel";
  e.destroy(pop.object());
  audio.update(e.world());
  EXPECT_EQ(audio.playingChannels(), 1) << "the pop's going away cut the water";
}

TEST(Audio, StopCutsALongSoundAndAGoneSourceTakesItsSoundAlong) {
  AudioDriver dummy("dummy");
  engine::Engine e;
  Audio audio(e.assets());
  ASSERT_TRUE(audio.open());
  auto& music = source(e, "dryer");  // 1.5 s, not looping
  music.play();
  audio.update(e.world());
  ASSERT_EQ(audio.playingChannels(), 1);
  e.step(1.0);
  audio.update(e.world());
  EXPECT_EQ(audio.playingChannels(), 1);  // still within its length
  music.stop();
  audio.update(e.world());
  EXPECT_EQ(audio.playingChannels(), 0);

  auto& water = source(e, "water", true);
  water.play();
  auto& click = source(e, "click");
  click.clip.name.clear();  // a source without a clip plays nothing
  click.play();
  audio.update(e.world());
  EXPECT_EQ(audio.playingChannels(), 1);
  e.destroy(water.object());
  audio.update(e.world());
  EXPECT_EQ(audio.playingChannels(), 0);
}

TEST(Audio, TheMixedSoundReachesTheDevice) {
  // The disk driver writes what would be heard to a file (signed 16-bit samples).
  const std::string file = desktop_test::workDir() + "/audio-out.raw";
  std::remove(file.c_str());
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  AudioDriver disk("disk");
  {
    engine::Engine e;
    Audio audio(e.assets());
    ASSERT_TRUE(audio.open());
    ASSERT_EQ(audio.driver(), "disk");
    auto& pop = source(e, "pop");
    pop.volume = 1;
    pop.play();
    audio.update(e.world());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  unsetenv("SDL_DISKAUDIOFILE");
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 4000u);
  int loud = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const int16_t s = static_cast<int16_t>((static_cast<uint8_t>(bytes[i + 1]) << 8) | static_cast<uint8_t>(bytes[i]));
    if (std::abs(s) > 2000) ++loud;
  }
  EXPECT_GT(loud, 200) << "the pop did not reach the output";
}

// The tunes are Ogg Vorbis, a minute or more each: streamed as the mixer's music (never
// decoded whole in a frame), one at a time, held with the rest while the game is paused.
TEST(Audio, TheGameTunesStreamAndPlay) {
  AudioDriver dummy("dummy");
  engine::Engine e;
  ASSERT_TRUE(e.loadSceneNow("LoadingScene"));
  e.step(1.0 / 60);
  const auto* music = salon::BgSoundScript::instance.get();
  ASSERT_TRUE(music);
  ASSERT_FALSE(music->tunes.empty());
  Audio audio(e.assets());
  ASSERT_TRUE(audio.open());
  if (auto* own = music->object().get<engine::AudioSource>()) own->stop();  // one tune at a time here
  audio.update(e.world());
  const size_t keptBefore = audio.keptBytes();
  for (const engine::AudioClip& tune : music->tunes) {
    Mix_Music* file = Mix_LoadMUS(e.assets().clipPath(tune.name).c_str());
    ASSERT_TRUE(file) << tune.name << ": " << Mix_GetError();
    EXPECT_GE(Mix_MusicDuration(file), 60) << tune.name;
    EXPECT_LT(Mix_MusicDuration(file), 120) << tune.name;
    Mix_FreeMusic(file);

    auto& a = source(e, tune.name, true);
    a.play();
    audio.update(e.world());
    EXPECT_EQ(audio.streaming(), tune.name);
    EXPECT_EQ(Mix_PlayingMusic(), 1) << tune.name << " does not play";
    EXPECT_EQ(audio.playingChannels(), 1);
    EXPECT_EQ(audio.keptBytes(), keptBefore) << tune.name << " was decoded whole";
    audio.pause(true);
    EXPECT_EQ(Mix_PausedMusic(), 1) << tune.name;
    audio.pause(false);
    EXPECT_EQ(Mix_PausedMusic(), 0) << tune.name;
    a.stop();
    audio.update(e.world());
    EXPECT_EQ(audio.playingChannels(), 0) << tune.name;
  }
  // A short sound is kept for its next play.
  auto& click = source(e, "click");
  click.play();
  audio.update(e.world());
  click.stop();
  audio.update(e.world());
  EXPECT_GT(audio.keptBytes(), keptBefore);
}

// The grown-ups' switch on the title: from the next frame the mixer plays every sound of
// the game at volume 0, the music that runs across scenes and a click started while off
// alike, and gives them back their volumes when it is switched on again.
TEST(Audio, TheSoundSwitchSilencesMusicAndSoundsFromTheNextFrame) {
  AudioDriver dummy("dummy");
  // The volumes of the sounds playing and of the tune streaming as the mixer's music.
  auto heard = [] {
    std::vector<int> v = playingVolumes();
    if (Mix_PlayingMusic()) v.push_back(Mix_VolumeMusic(-1));
    std::sort(v.begin(), v.end());
    return v;
  };
  desktop_test::Offscreen view;
  ASSERT_TRUE(view.ok);
  view.frontend.openAudio();
  ASSERT_TRUE(view.frontend.audio());
  ASSERT_TRUE(view.engine.loadSceneNow("LoadingScene"));  // the music starts with it
  view.step(2);
  EXPECT_EQ(heard(), std::vector<int>{MIX_MAX_VOLUME / 2});

  view.step(static_cast<int>(5.2 / kFrame));  // on to the title, the music kept
  ASSERT_EQ(view.engine.sceneName(), "mainScene");
  auto* switcher = view.engine.find("soundBtn")->get<salon::SoundSwitch>();
  ASSERT_TRUE(switcher);
  switcher->toggle();
  EXPECT_EQ(view.engine.store().getInt(salon::kSoundOffKey), 1);
  EXPECT_EQ(heard(), std::vector<int>{MIX_MAX_VOLUME / 2}) << "not before the next frame";
  view.step(1);
  EXPECT_EQ(heard(), std::vector<int>{0});

  view.engine.find("playBtnSound")->get<engine::AudioSource>()->play();
  view.step(1);
  EXPECT_EQ(heard(), (std::vector<int>{0, 0})) << "a sound started while off is silent too";

  switcher->toggle();
  EXPECT_EQ(view.engine.store().getInt(salon::kSoundOffKey), 0);
  view.step(1);
  EXPECT_EQ(heard(), (std::vector<int>{MIX_MAX_VOLUME / 2, MIX_MAX_VOLUME}));
}
