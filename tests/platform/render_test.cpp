// Sprites, particles, sounds and animators: their state as the game and the tests see it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "platform/codecs.h"
#include "platform/engine.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/scene_file.h"
#include "support/frame.h"
#include "support/log_capture.h"
#include "support/temp_data.h"

using namespace engine;
using testing_support::TempData;

namespace {

using testing_support::kFrame;

// A silent WAV file of `seconds`, optionally with an extra chunk before the samples.
void writeWav(const std::string& path, double seconds, uint32_t rate, uint16_t channels, uint16_t bits,
              bool extraChunk = false) {
  // Bytes for one sample of every channel: 2 channels at 16 bits make 4. A quarter second at 44100
  // Hz is 11025 such blocks, 44100 bytes of data.
  const uint32_t blockAlign = channels * bits / 8;
  const uint32_t dataSize = static_cast<uint32_t>(seconds * rate) * blockAlign;
  std::string out;
  // WAV numbers are stored lowest byte first. Writing them by shifts gives the same file whatever
  // the byte order of the machine.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
  };
  // The chunk has an odd size of 5, so a padding byte follows that its size does not count: 8 + 5
  // + 1 = 14 bytes in the file. A reader that forgets the padding misses the "data" chunk. The
  // size is built with an explicit length because a plain literal would end at its first zero
  // byte.
  const std::string extra = extraChunk ? std::string("LIST") + std::string("\x05\0\0\0", 4) + "INFOx" + '\0' : "";
  out += "RIFF";
  // The RIFF size covers everything after itself: 4 for "WAVE", 24 for the format chunk with its
  // header, the extra chunk, 8 for the data header, and the samples. The half second clip gives 4
  // + 24 + 0 + 8 + 4000 = 4036.
  u32(static_cast<uint32_t>(4 + 24 + extra.size() + 8 + dataSize));
  out += "WAVEfmt ";
  // The length of a plain PCM format chunk, followed by format tag 1 for PCM. The six fields after
  // the length must add up to these 16 bytes.
  u32(16);
  u16(1);
  u16(channels);
  u32(rate);
  u32(rate * blockAlign);
  u16(static_cast<uint16_t>(blockAlign));
  u16(bits);
  out += extra;
  out += "data";
  u32(dataSize);
  out += std::string(dataSize, '\0');
  // The stream is a temporary, so the file is flushed and closed at the end of this statement and
  // can be read right away.
  std::ofstream(path, std::ios::binary) << out;
}

// Sound files for the tests: two good ones in different formats and one that is broken. Declare it
// before the engine or assets that use its folder, so that it is destroyed after them.
struct SoundData {
  TempData data;
  SoundData() {
    writeWav(data.file("assets/sounds/half.wav"), 0.5, 8000, 1, 8);
    writeWav(data.file("assets/sounds/quarter.wav"), 0.25, 44100, 2, 16, true);
    // Carries the RIFF and WAVE marks where they belong but no usable chunk after them, so a
    // reader gets past the first check and must fail later.
    data.write("assets/sounds/broken.wav", "RIFF....WAVEnot a chunk");
  }
  EngineConfig config() const {
    EngineConfig c;
    c.dataDir = data.path();
    return c;
  }
};

// Steps n frames of fixed length. At 1/60 s each, 30 frames make half a second, and the frame
// counts below are chosen on that basis.
void frames(Engine& e, int n) {
  for (int i = 0; i < n; ++i) e.step(kFrame);
}

}  // namespace

TEST(ClipLength, ReadFromTheWavHeader) {
  SoundData d;
  Assets assets(d.data.path());
  struct Case {
    const char* clip;
    double seconds;
  };
  // A clip that cannot be measured and one that does not exist both count as 1 second. wavSeconds
  // itself reports the failure as a negative number, so the fallback is made in clipSeconds.
  for (const Case& k : {Case{"half", 0.5}, Case{"quarter", 0.25}, Case{"broken", 1}, Case{"missing", 1}})
    EXPECT_NEAR(assets.clipSeconds(k.clip), k.seconds, 1e-4) << k.clip;
  EXPECT_LT(Assets::wavSeconds(d.data.file("assets/sounds/broken.wav")), 0);
  // The game's own sounds all have a length of their own.
  Assets game(Assets::defaultDataDir());
  // A length of exactly 1 would look the same as the fallback, so the shipped sounds must differ
  // from it for their lengths to prove anything.
  for (const char* clip : {"click", "dryer", "foam"}) {
    const double s = Assets::wavSeconds(game.dataDir() + "/assets/sounds/" + clip + ".wav");
    EXPECT_GT(s, 0) << clip;
    EXPECT_NE(s, 1) << clip;
  }
}

TEST(AudioPlaying, EndsAfterTheClipLengthUnlessLooping) {
  SoundData d;
  Engine e(d.config());
  // The engine is already one frame old when the source starts. If the clip were timed from the
  // engine's start instead of from play(), it would be over at 29 frames, not 30.
  e.step(kFrame);
  auto& src = e.create("soapSound").add<AudioSource>();
  src.clip.name = "half";
  EXPECT_FALSE(src.playing());
  src.play();
  EXPECT_EQ(src.playCount(), 1u);
  frames(e, 29);
  EXPECT_TRUE(src.playing());
  frames(e, 1);  // 30 frames of 1/60 s make the half second
  EXPECT_FALSE(src.playing());

  src.loop = true;
  src.play();
  // Two seconds, four times the clip's length, so a source that ignored loop would have ended long
  // before.
  frames(e, 120);
  EXPECT_TRUE(src.playing());
  src.stop();
  EXPECT_FALSE(src.playing());

  src.loop = false;
  src.clip.name = "broken";  // unknown length counts as one second
  src.play();
  frames(e, 59);
  EXPECT_TRUE(src.playing());
  frames(e, 1);
  EXPECT_FALSE(src.playing());

  src.clip.name = "";
  src.play();
  EXPECT_FALSE(src.playing());  // nothing to play
}

TEST(AudioPlaying, PlayOnCreateAndBoundOperations) {
  SoundData d;
  Engine e(d.config());
  Object& o = e.create("music");
  // The object is inactive while its source is set up, so playOnCreate has to wait. The sound
  // starts when the object is activated.
  o.setActive(false);
  auto& src = o.add<AudioSource>();
  src.clip.name = "quarter";
  src.playOnCreate = true;
  EXPECT_FALSE(src.playing());
  o.setActive(true);
  EXPECT_TRUE(src.playing());
  EXPECT_EQ(invoke(src, "stop", std::nullopt), "");
  EXPECT_FALSE(src.playing());
  EXPECT_EQ(invoke(src, "play", std::nullopt), "");
  EXPECT_TRUE(src.playing());
  // One start came from playOnCreate and one from the bound "play"; stop adds nothing to the
  // count.
  EXPECT_EQ(src.playCount(), 2u);
}

TEST(Particles, PlayStopAndTheEndOfABurst) {
  Engine e;
  Object& o = e.create("afterShower_P");
  auto& p = o.add<ParticleSystem>();
  p.loop = false;
  // New particles appear for 0.5 s and the last of them live another 0.5 s, so the system counts
  // as playing for 1 s in all, or 60 frames.
  p.duration = 0.5f;
  p.lifetime = 0.5f;
  EXPECT_FALSE(p.playing());
  EXPECT_EQ(invoke(p, "play", std::nullopt), "");
  EXPECT_TRUE(p.playing());
  frames(e, 59);
  EXPECT_TRUE(p.playing());  // the last particles are still alive
  frames(e, 1);
  EXPECT_FALSE(p.playing());

  p.loop = true;
  p.play();
  frames(e, 200);
  EXPECT_TRUE(p.playing());
  // The time is that of the current run: 200 frames since the second play(), without the 60 frames
  // of the first.
  EXPECT_NEAR(p.playTime(), 200 * kFrame, 1e-6);
  EXPECT_EQ(invoke(p, "stop", std::nullopt), "");
  EXPECT_FALSE(p.playing());
  EXPECT_EQ(p.playCount(), 2u);

  Object& q = e.create("soaping_P");
  q.setActive(false);
  q.add<ParticleSystem>().playOnCreate = true;
  EXPECT_FALSE(q.get<ParticleSystem>()->playing());
  q.setActive(true);
  EXPECT_TRUE(q.get<ParticleSystem>()->playing());
}

// ---------------------------------------------------------------- animator

namespace {

// The two states animate different things: "pulse" has no position and "slide" no scale or alpha,
// so tests can see that a missing value is left alone. The keys of "slide" are listed latest first
// on purpose, to check that they are sorted.
const char* kAnimatedScene = R"json({"objects": [{"id": "btn", "name": "homeBtn", "position": [1, 2, 0], "components": [
  {"type": "SpriteRenderer", "color": [1, 1, 1, 1]},
  {"type": "Animator", "initialState": "pulse", "states": [
    {"name": "pulse", "loop": true, "keys": [
      {"time": 0, "scale": [1, 1, 1], "alpha": 1},
      {"time": 1, "scale": [2, 3, 1], "alpha": 0}]},
    {"name": "slide", "loop": false, "keys": [
      {"time": 0.5, "position": [4, 2, 0], "rotation": 90},
      {"time": 0, "position": [0, 2, 0], "rotation": 0}]}]}]}]})json";

// Loads the scene above and keeps plain pointers to its object and components. They stay owned by
// the engine's world.
struct Animated {
  Engine e;
  Object* o;
  Animator* anim;
  SpriteRenderer* sprite;
  Animated() {
    // Parsing gives roots that are not yet live; adopt below moves the root into the world. The
    // error is checked with EXPECT because the ASSERT macros return from the function and cannot
    // be used in a constructor.
    SceneFileResult r = parseSceneText(e.world(), e.assets(), "anim", kAnimatedScene);
    EXPECT_EQ(r.error, "");
    o = &e.world().adopt(std::move(r.roots[0]));
    anim = o->get<Animator>();
    sprite = o->get<SpriteRenderer>();
  }
};

}  // namespace

TEST(AnimatorStates, KeyframesAreInterpolatedAndLoop) {
  Animated a;
  EXPECT_EQ(a.anim->state(), "pulse");
  // Half of the one second between the keys: scale x goes from 1 to 2 and gives 1.5, y from 1 to 3
  // gives 2, and alpha from 1 to 0 gives 0.5.
  frames(a.e, 30);  // half way
  EXPECT_NEAR(a.o->transform().localScale().x, 1.5f, 1e-4);
  EXPECT_NEAR(a.o->transform().localScale().y, 2.0f, 1e-4);
  EXPECT_NEAR(a.sprite->alpha(), 0.5f, 1e-4);
  EXPECT_NEAR(a.o->transform().localPosition().x, 1, 1e-6);  // no position key: left alone
  frames(a.e, 45);  // 1.25 s: looped to a quarter
  EXPECT_NEAR(a.sprite->alpha(), 0.75f, 1e-3);
}

TEST(AnimatorStates, APlayedStateHoldsItsLastKeyAndResetReturnsToTheStart) {
  Animated a;
  frames(a.e, 30);
  a.anim->play("slide");  // keys given out of order are sorted by time
  EXPECT_NEAR(a.o->transform().localPosition().x, 0, 1e-5);  // applied at once
  // 15 frames are 0.25 s, half way to the key at 0.5 s: x is 2 of 4 and the rotation 45 of 90
  // degrees.
  frames(a.e, 15);
  EXPECT_NEAR(a.o->transform().localPosition().x, 2, 1e-4);
  EXPECT_NEAR(a.o->transform().localEulerAngles().z, 45, 1e-2);
  frames(a.e, 60);
  EXPECT_NEAR(a.o->transform().localPosition().x, 4, 1e-5);
  EXPECT_NEAR(a.o->transform().localEulerAngles().z, 90, 1e-2);
  // State time runs on after the last key while the pose is held: 15 + 60 frames are 1.25 s,
  // although the keys end at 0.5 s.
  EXPECT_NEAR(a.anim->stateTime(), 75 * kFrame, 1e-9);

  // Goes back to the initial state at time zero and applies its first key at once, as no frame is
  // stepped before the scale and alpha are checked. The 15 frames afterwards show that the state
  // plays on from there.
  EXPECT_EQ(invoke(*a.anim, "reset", std::nullopt), "");
  EXPECT_EQ(a.anim->state(), "pulse");
  EXPECT_EQ(a.anim->stateTime(), 0);
  EXPECT_NEAR(a.o->transform().localScale().x, 1, 1e-6);
  EXPECT_NEAR(a.sprite->alpha(), 1, 1e-6);
  frames(a.e, 15);
  EXPECT_NEAR(a.sprite->alpha(), 0.75f, 1e-4);
}

TEST(AnimatorStates, DisabledAnimatorsStandStillAndUnknownStatesAreReported) {
  Animated a;
  testing_support::LogCapture logs(a.e.log());
  a.anim->setEnabled(false);
  // An enabled "pulse" would have brought alpha down to 0.5 in this time.
  frames(a.e, 30);
  EXPECT_NEAR(a.sprite->alpha(), 1, 1e-6);
  a.anim->setEnabled(true);
  a.anim->play("spin");
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_EQ(logs.lines[0].level, LogLevel::Error);
  // If "pulse" were still running, 5 frames would lower alpha to about 0.917, well outside the
  // tolerance.
  frames(a.e, 5);  // no such state: nothing moves
  EXPECT_NEAR(a.sprite->alpha(), 1, 1e-6);
}

TEST(AnimationStateCodec, ChecksEveryValueAndRoundTrips) {
  Engine e;
  struct Case {
    const char* states;
    const char* complaint;
  };
  const std::vector<Case> bad{
      {R"json([{"loop": true, "keys": []}])json", "needs a \"name\""},
      {R"json([{"name": "a", "keys": [{"alpha": 1}]}])json", "needs a \"time\""},
      {R"json([{"name": "a", "keys": [{"time": -1}]}])json", "at least 0"},
      {R"json([{"name": "a", "keys": [{"time": 0, "colour": 1}]}])json", "unknown key \"colour\""},
      {R"json([{"name": "a", "keys": [{"time": 0, "position": [1, 2]}]}])json", "expected 3 numbers"},
      {R"json([{"name": "a", "speed": 2}])json", "unknown animation state key \"speed\""},
      {R"json([{"name": "a", "loop": "yes"}])json", "true or false"},
  };
  for (const Case& k : bad) {
    // The states are put into a whole scene text, so the complaint has to come through the loader
    // together with the name of the field it belongs to.
    const std::string text = std::string(R"json({"objects": [{"id": "x", "components": [{"type": "Animator", "states": )json") +
                             k.states + "}]}]}";
    SceneFileResult r = parseSceneText(e.world(), e.assets(), "anim", text);
    EXPECT_NE(r.error.find(k.complaint), std::string::npos) << k.states << " -> " << r.error;
    EXPECT_NE(r.error.find("\"states\""), std::string::npos) << r.error;
  }

  // The other direction: the animator's states are written out as text through the field's own
  // codec, then read into an empty list that must hold the same values.
  Animated a;
  Reflection refl = Reflection::of(*a.anim);
  const FieldRef* states = refl.field("states");
  ASSERT_NE(states, nullptr);
  const std::string text = states->codec->toText(states->field);
  std::vector<AnimationState> copy;
  // Finds no object, sprite or clip. Animation states hold plain values, so reading them must work
  // without any lookup.
  struct NoContext : ValueContext {
    Object* objectById(const std::string&) override { return nullptr; }
    Object* objectByName(const std::string&) override { return nullptr; }
    bool hasSprite(const std::string&) override { return false; }
    bool hasClip(const std::string&) override { return false; }
    std::string checkOperation(Object&, const std::string&, const std::string&) override { return ""; }
  } ctx;
  ASSERT_EQ(Codec<std::vector<AnimationState>>::codec.fromText(&copy, text, ctx), "") << text;
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_EQ(copy[1].name, "slide");
  EXPECT_FALSE(copy[1].loop);
  ASSERT_EQ(copy[1].keys.size(), 2u);
  // The key at 0.5 s comes second although the scene text lists it first. The copy therefore holds
  // the keys sorted by time.
  EXPECT_EQ(copy[1].keys[1].time, 0.5f);
  EXPECT_EQ(copy[1].keys[1].position, glm::vec3(4, 2, 0));
  // An alpha that was not given must stay absent and not turn into 0. In "pulse" 0 is a real
  // value, as the next line checks, and would make the sprite invisible.
  EXPECT_FALSE(copy[1].keys[1].alpha.has_value());
  EXPECT_EQ(copy[0].keys[1].alpha, 0.0f);
}

// ---------------------------------------------------------------- fields by name

TEST(RenderFields, SceneFilesSetEveryFieldByName) {
  // Supplies the clip "half", which the scene text names. Loading checks asset names, so an empty
  // data folder would make the parse fail.
  SoundData d;
  Engine e(d.config());
  const char* text = R"json({"objects": [
    {"id": "m", "name": "mask", "components": [{"type": "SpriteMask", "sprite": "dot", "size": [0.5, 0.6]}]},
    {"id": "s", "name": "spot_1", "components": [
      {"type": "SpriteRenderer", "sprite": "emoji:💅", "color": [1, 0, 0, 0.5], "order": 7, "size": [2, 3],
       "maskInteraction": "insideMask", "mask": {"ref": "m"}, "enabled": false},
      {"type": "ParticleSystem", "look": "bubble", "playOnCreate": true, "loop": false, "duration": 2, "rate": 5,
       "lifetime": 0.5, "speed": 3, "spread": 45, "direction": 270, "gravity": 9, "size": 0.1, "area": 0.4,
       "color": [0, 1, 0, 1]},
      {"type": "AudioSource", "clip": "half", "loop": true, "volume": 0.3, "playOnCreate": true}]}]})json";
  SceneFileResult r = parseSceneText(e.world(), e.assets(), "render", text);
  ASSERT_EQ(r.error, "");
  // The sprite's mask refers to an object in another root of the same text. Both roots are
  // adopted, so the reference can be compared with the live mask component.
  Object& mask = e.world().adopt(std::move(r.roots[0]));
  Object& o = e.world().adopt(std::move(r.roots[1]));
  auto* sr = o.get<SpriteRenderer>();
  EXPECT_EQ(sr->sprite.name, "emoji:💅");
  EXPECT_EQ(sr->color, (Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(sr->order, 7);
  EXPECT_EQ(sr->size, glm::vec2(2, 3));
  EXPECT_EQ(sr->maskInteraction, MaskInteraction::insideMask);
  EXPECT_EQ(sr->mask.get(), mask.get<SpriteMask>());
  EXPECT_FALSE(sr->enabled());
  EXPECT_EQ(mask.get<SpriteMask>()->size, glm::vec2(0.5f, 0.6f));
  auto* ps = o.get<ParticleSystem>();
  EXPECT_EQ(ps->look, ParticleLook::bubble);
  EXPECT_FALSE(ps->loop);
  EXPECT_EQ(ps->duration, 2);
  EXPECT_EQ(ps->rate, 5);
  EXPECT_EQ(ps->lifetime, 0.5f);
  EXPECT_EQ(ps->speed, 3);
  EXPECT_EQ(ps->spread, 45);
  EXPECT_EQ(ps->direction, 270);
  EXPECT_EQ(ps->gravity, 9);
  EXPECT_FLOAT_EQ(ps->size, 0.1f);
  EXPECT_FLOAT_EQ(ps->area, 0.4f);
  EXPECT_TRUE(ps->playing());  // playOnCreate, once the object is live
  auto* au = o.get<AudioSource>();
  EXPECT_EQ(au->clip.name, "half");
  EXPECT_TRUE(au->loop);
  EXPECT_FLOAT_EQ(au->volume, 0.3f);
  EXPECT_TRUE(au->playing());

  // Run state reads back by name too, as scripts see it.
  Reflection refl = Reflection::of(*ps);
  ASSERT_NE(refl.field("playing"), nullptr);
  EXPECT_EQ(refl.field("playing")->codec->toText(refl.field("playing")->field), "true");

  // An unknown clip name stops the load here, whereas clipSeconds quietly gives a missing clip one
  // second.
  SceneFileResult bad = parseSceneText(e.world(), e.assets(), "bad",
                                       R"json({"objects": [{"id": "x", "components": [{"type": "AudioSource", "clip": "nope"}]}]})json");
  EXPECT_NE(bad.error.find("unknown asset"), std::string::npos) << bad.error;
}
