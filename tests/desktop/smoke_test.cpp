// The real program in a real (virtual) X display: screenshots of the showcase scene
// must show what the scene holds, a script drives the window, a click reaches the game
// and is heard, and without a display the program says what to do instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "desktop_support.h"

using namespace desktop_test;

namespace {

const Rgb kBackground = rgbOf(0.99f, 0.93f, 0.96f);

std::vector<std::string> showcase(std::vector<std::string> more = {}) {
  std::vector<std::string> argv = {SALON_NAIL_SALON, "--scenes", testDataDir() + "/scenes", "--scene", "showcase",
                                   "--store", ":memory:"};
  argv.insert(argv.end(), more.begin(), more.end());
  return argv;
}

int countNot(const Shot& s, glm::vec2 centre, float halfWorld, Rgb c, int tolerance) {
  const glm::vec2 lo = px(centre.x - halfWorld, centre.y + halfWorld), hi = px(centre.x + halfWorld, centre.y - halfWorld);
  const int all = static_cast<int>((hi.x - lo.x) * (hi.y - lo.y));
  return all - s.count(static_cast<int>(lo.x), static_cast<int>(lo.y), static_cast<int>(hi.x), static_cast<int>(hi.y),
                       c, tolerance);
}

// What the showcase scene must look like at any time (the animated bottle and the
// particles aside).
void checkShowcase(const Shot& s, const std::string& label) {
  SCOPED_TRACE(label);
  ASSERT_EQ(s.w, 1200);
  ASSERT_EQ(s.h, 800);
  EXPECT_GT(s.distinctColours(), 500u) << "hardly anything drawn";
  EXPECT_LE(s.at(px(-1, 3)).distance(kBackground), 2) << s.at(px(-1, 3));

  // The striped square is clipped to the round mask (radius 1.5 around -4.5, 1).
  for (glm::vec2 d : {glm::vec2(0, 0), glm::vec2(1.2f, 0), glm::vec2(0, -1.2f), glm::vec2(-0.8f, 0.8f)})
    EXPECT_GT(s.at(px(-4.5f + d.x, 1 + d.y)).distance(kBackground), 40) << "inside the mask at " << d.x << "," << d.y;
  for (glm::vec2 d : {glm::vec2(1.6f, 1.6f), glm::vec2(-1.6f, -1.6f), glm::vec2(1.6f, -1.6f)})
    EXPECT_LE(s.at(px(-4.5f + d.x, 1 + d.y)).distance(kBackground), 3) << "outside the mask at " << d.x << "," << d.y;
  // The mint tile has a star-shaped hole.
  EXPECT_LE(s.at(px(-4.5f, -2.5f)).distance(kBackground), 3) << s.at(px(-4.5f, -2.5f));
  EXPECT_LE(s.at(px(-3.5f, -2.5f)).distance(rgbOf(0.45f, 0.85f, 0.7f)), 3);
  // The red tile (order 2) lies over the blue one (order 1) although it comes first.
  EXPECT_LE(s.at(px(0, 1)).distance(rgbOf(0.95f, 0.25f, 0.3f)), 3) << s.at(px(0, 1));
  // The tile turned 60 degrees about y is half as wide.
  EXPECT_LE(s.at(px(0.3f, -2.5f)).distance(rgbOf(1, 0.6f, 0.15f)), 3);
  EXPECT_LE(s.at(px(0.7f, -2.5f)).distance(kBackground), 3);
  // The bar is filled to 0.6: from -6.5 to -2.9.
  EXPECT_LE(s.at(px(-3.2f, -4.3f)).distance(rgbOf(0.95f, 0.35f, 0.6f)), 3) << s.at(px(-3.2f, -4.3f));
  EXPECT_LE(s.at(px(-2.6f, -4.3f)).distance(rgbOf(0.8f, 0.75f, 0.82f)), 3) << s.at(px(-2.6f, -4.3f));
  // Three quarters of the dial, clockwise from twelve: its top-left quarter is empty.
  EXPECT_LE(s.at(px(1.2f, -3.8f)).distance(kBackground), 3);
  EXPECT_LE(s.at(px(1.8f, -3.8f)).distance(rgbOf(0.2f, 0.7f, 0.75f)), 3);
  EXPECT_LE(s.at(px(1.2f, -4.4f)).distance(rgbOf(0.2f, 0.7f, 0.75f)), 3);
  // The locked button is dimmed, the play button is not.
  const Rgb play = s.at(px(3.55f, -4.2f)), locked = s.at(px(5.65f, -4.2f));
  EXPECT_LE(play.distance(rgbOf(0.55f, 0.35f, 0.85f)), 3) << play;
  EXPECT_GT(locked.distance(play), 25) << locked;
  // The title's letters, in its colour, and a colour emoji.
  EXPECT_GT(countNot(s, {0, 4.3f}, 0.5f, kBackground, 8), 800);
  const glm::vec2 tl = px(-6, 4.8f), br = px(6, 3.8f);
  EXPECT_GT(s.count(static_cast<int>(tl.x), static_cast<int>(tl.y), static_cast<int>(br.x), static_cast<int>(br.y),
                    rgbOf(0.45f, 0.2f, 0.55f), 10),
            800);
  EXPECT_GT(countNot(s, {6.2f, 3.2f}, 0.7f, kBackground, 30), 1000);
  // Sparkles around (5, -2.2).
  EXPECT_GT(countNot(s, {5, -2.2f}, 1.4f, kBackground, 20), 300);
}

class UnderXvfb : public XvfbSuite {
 protected:
  std::map<std::string, std::string> env(std::map<std::string, std::string> more = {}) const {
    more.try_emplace("SDL_AUDIODRIVER", "dummy");
    return onDisplay(std::move(more));
  }
  // The scene `name` (written to `json` in a folder of its own) drawn at its start and
  // a second later, when its still sprites come from kept pictures: the pixels that differ.
  int differingOverASecond(const std::string& name, const std::string& json) const {
    const std::string dir = workDir() + "/" + name + "-scenes";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/" + name + ".json") << json;
    const std::string first = workDir() + "/" + name + "-first.png", later = workDir() + "/" + name + "-later.png",
                      script = workDir() + "/" + name + "-script.txt";
    std::ofstream(script) << "start " << name << "\nscreenshot " << first << "\nwait 1\nscreenshot " << later << "\n";
    const Ran r = run({SALON_NAIL_SALON, "--scenes", dir, "--store", ":memory:", "--script", script}, env());
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    const Shot a = loadPng(first), b = loadPng(later);
    if (a.empty() || a.w != b.w || a.h != b.h) {
      ADD_FAILURE() << "no pictures to compare: " << first << ", " << later;
      return -1;
    }
    EXPECT_GT(a.distinctColours(), 100u) << first;
    return a.differing(b, 8);
  }
};

}  // namespace

TEST_F(UnderXvfb, ScreenshotsShowTheShowcaseAndWhatMoved) {
  const std::string early = workDir() + "/showcase-0.25.png", late = workDir() + "/showcase-1.00.png";
  for (const auto& [file, at] : {std::pair{early, "0.25"}, {late, "1.0"}}) {
    std::filesystem::remove(file);
    const Ran r = run(showcase({"--screenshot", file, "--at", at}), env());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("opengl renderer"), std::string::npos) << r.err;
  }
  const Shot a = loadPng(early), b = loadPng(late);
  checkShowcase(a, "at 0.25 s");
  checkShowcase(b, "at 1.0 s");
  // The bottle sways from x 3.1 to x 5 between the two; the masked tiles stay put.
  auto differing = [&](glm::vec2 from, glm::vec2 to) {
    const glm::vec2 lo = px(from.x, to.y), hi = px(to.x, from.y);
    int n = 0;
    for (int y = static_cast<int>(lo.y); y < hi.y; ++y)
      for (int x = static_cast<int>(lo.x); x < hi.x; ++x) n += a.at(x, y).distance(b.at(x, y)) > 30;
    return n;
  };
  EXPECT_GT(differing({2.2f, -0.2f}, {5.8f, 2.3f}), 4000);
  EXPECT_EQ(differing({-6.5f, -4}, {-2.5f, 2.8f}), 0);
  // Where the bottle is at each time.
  EXPECT_GT(countNot(a, {3.1f, 1}, 0.3f, kBackground, 10), 2000);
  EXPECT_LE(a.at(px(5, 0.8f)).distance(kBackground), 3);
  EXPECT_GT(countNot(b, {5, 1.1f}, 0.3f, kBackground, 10), 2000);
}

TEST_F(UnderXvfb, AScriptDrivesTheWindowAndItsScreenshotLine) {
  const std::string shot = workDir() + "/script-shot.png", script = workDir() + "/showcase-script.txt";
  std::filesystem::remove(shot);
  {
    std::ofstream out(script);
    out << "start showcase\n"
           "wait 0.5\n"
           "screenshot "
        << shot
        << "\n"
           "press \"play button\"\n"
           "expect \"play button\".playing true\n";
  }
  const Ran r = run({SALON_NAIL_SALON, "--scenes", testDataDir() + "/scenes", "--store", ":memory:", "--script", script},
                    env());
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  checkShowcase(loadPng(shot), "script screenshot");

  // A failing line fails the run, with the line in the message.
  {
    std::ofstream out(script);
    out << "start showcase\nwait 0.1\nexpect \"locked button\".interactable true\n";
  }
  const Ran bad = run({SALON_NAIL_SALON, "--scenes", testDataDir() + "/scenes", "--store", ":memory:", "--script",
                       script},
                      env());
  EXPECT_EQ(bad.exitCode, 1) << bad.out << bad.err;
  EXPECT_NE(bad.err.find("line 3"), std::string::npos) << bad.err;
}

TEST_F(UnderXvfb, AClickOnAButtonIsHeard) {
  const std::string xdotool = findProgram("xdotool");
  if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
  const std::string sound = workDir() + "/click-sound.raw", log = workDir() + "/click-run.log";
  std::filesystem::remove(sound);
  Child game;
  ASSERT_TRUE(game.start(showcase({"--seconds", "5"}),
                         env({{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", sound}}), log));
  // The window shows up after the first frame.
  const Ran found = run({xdotool, "search", "--sync", "--onlyvisible", "--name", "^Nail Salon$"}, env(), 20);
  ASSERT_EQ(found.exitCode, 0) << found.err;
  const std::string window = found.out.substr(0, found.out.find('\n'));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // sound opens after the first frame
  // The play button's left end, in window pixels (away from its label).
  const glm::vec2 at = px(3.7f, -4.2f);
  const Ran click = run({xdotool, "mousemove", "--window", window, std::to_string(static_cast<int>(at.x)),
                         std::to_string(static_cast<int>(at.y)), "click", "1"},
                        env());
  ASSERT_EQ(click.exitCode, 0) << click.err;
  ASSERT_EQ(game.wait(30), 0) << "see " << log;
  std::ifstream in(sound, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int loud = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const int16_t s = static_cast<int16_t>((static_cast<uint8_t>(bytes[i + 1]) << 8) | static_cast<uint8_t>(bytes[i]));
    if (std::abs(s) > 1000) ++loud;
  }
  EXPECT_GT(bytes.size(), 100000u) << "the sound device was not written";
  EXPECT_GT(loud, 50) << "the click was not heard";
}

TEST_F(UnderXvfb, TheBenchOptionCountsWhatItDrew) {
  const Ran r = run(showcase({"--bench-frames", "40", "--bench-sprites", "300"}), env(), 120);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto number = [&](const std::string& key) {
    const size_t at = r.out.find(key + "=");
    return at == std::string::npos ? -1 : std::stoi(r.out.substr(at + key.size() + 1));
  };
  EXPECT_GE(number("sprites"), 300) << r.out;
  EXPECT_EQ(number("kept_runs"), 1) << r.out;  // the still copies come from one kept picture
  EXPECT_NE(r.out.find("frame_ms"), std::string::npos) << r.out;
}

TEST_F(UnderXvfb, TheBenchMakesAGridOfDotsInsideAMaskFinerAndTimesAStroke) {
  // Three dots in a row inside a round mask: with --bench-dots 4 the grid is twice as fine
  // both ways (each dot and three copies), with 16 four times.
  const std::string dir = workDir() + "/dots-scenes", script = workDir() + "/dots-script.txt";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/dots.json") << R"({"objects": [
      {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "background": [1, 1, 1, 1]}]},
      {"id": "round", "name": "round", "components": [{"type": "SpriteMask", "sprite": "showcase/circle", "size": [4, 4]}]},
      {"id": "grid", "name": "grid", "children": [
        {"id": "d1", "position": [-0.5, 0, 0], "components": [{"type": "SpriteRenderer", "sprite": "showcase/tile",
         "size": [0.2, 0.2], "maskInteraction": "insideMask", "mask": {"ref": "round"}}]},
        {"id": "d2", "position": [0, 0, 0], "components": [{"type": "SpriteRenderer", "sprite": "showcase/tile",
         "size": [0.2, 0.2], "maskInteraction": "insideMask", "mask": {"ref": "round"}}]},
        {"id": "d3", "position": [0.5, 0, 0], "components": [{"type": "SpriteRenderer", "sprite": "showcase/tile",
         "size": [0.2, 0.2], "maskInteraction": "insideMask", "mask": {"ref": "round"}}]}]}]})";
  // The pointer held: the timed frames are a stroke.
  std::ofstream(script) << "start dots\ndown 0 0\nwait 0.1\n";
  struct Case {
    const char* dots;
    int sprites;
  };
  for (const Case& c : {Case{"1", 3}, Case{"4", 12}, Case{"16", 48}}) {
    SCOPED_TRACE(c.dots);
    const Ran r = run({SALON_NAIL_SALON, "--scenes", dir, "--store", ":memory:", "--script", script, "--bench-frames",
                       "20", "--bench-dots", c.dots},
                      env());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("sprites=" + std::to_string(c.sprites) + " "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bench: stroke frames=19 "), std::string::npos) << r.out;
  }
}

TEST_F(UnderXvfb, ATimedVisitNamesItsSlowestFramesSlowestFirstWithWhatTheGameWasDoing) {
  const std::string script = workDir() + "/timed-visit.txt";
  std::ofstream(script) << "start showcase\nwait 0.2\ndown 3 -4\nwait 0.1\nup\nwait 0.3\n";
  const Ran r = run(showcase({"--autoplay", "--script", script, "--bench-frames", "1000"}), env(), 120);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("bench: visit frames="), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" p99="), std::string::npos) << r.out;
  std::vector<double> worst;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("bench: worst ", 0) != 0) continue;
    EXPECT_NE(line.find("scene=showcase"), std::string::npos) << line;
    EXPECT_NE(line.find("pointer=\""), std::string::npos) << line;
    worst.push_back(std::stod(line.substr(line.find("ms=") + 3)));
  }
  ASSERT_EQ(worst.size(), 5u) << r.out;
  EXPECT_TRUE(std::is_sorted(worst.rbegin(), worst.rend())) << r.out;
}

TEST_F(UnderXvfb, AKeptPictureOfStillSpritesLooksLikeTheSpritesThemselves) {
  // Forty overlapping half-transparent tiles that never move: drawn one by one in the
  // first frame, from a kept (premultiplied, on OpenGL) picture a second later.
  std::ostringstream scene;
  scene << "{\"objects\": [{\"id\": \"cam\", \"name\": \"Main Camera\", \"tag\": \"MainCamera\", "
           "\"position\": [0, 0, -10], \"components\": [{\"type\": \"Camera\", \"background\": [1, 1, 1, 1]}]}";
  const char* colours[] = {"[0.9, 0.2, 0.3, 0.7]", "[0.2, 0.5, 0.9, 0.7]", "[0.3, 0.8, 0.3, 0.7]",
                           "[0.9, 0.8, 0.1, 0.7]", "[0.6, 0.2, 0.8, 0.7]"};
  for (int i = 0; i < 40; ++i)
    scene << ", {\"id\": \"t" << i << "\", \"position\": [" << -6 + (i % 10) * 1.3 << ", " << -3 + (i / 10) * 1.8
          << ", 0], \"rotation\": [0, 0, " << i * 23 % 90 << "], \"components\": [{\"type\": \"SpriteRenderer\", "
          << "\"sprite\": \"showcase/" << (i % 3 ? "tile" : "star") << "\", \"size\": [2, 2], \"color\": "
          << colours[i % 5] << "}]}";
  scene << "]}";
  const int differing = differingOverASecond("still", scene.str());
  EXPECT_GE(differing, 0);
  EXPECT_LE(differing, 600);
}

TEST_F(UnderXvfb, AStillPictureOverTheWholeViewIsKeptWithTheBackgroundColourInIt) {
  // A half-transparent picture over all of a pink view, a bottle over most of it: the
  // pair becomes one kept picture that replaces the view, so the pink must be in it.
  const std::string scene = R"({"objects": [
      {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "background": [1, 0.6, 0.8, 1]}]},
      {"id": "bg", "name": "bg", "components": [{"type": "SpriteRenderer", "sprite": "showcase/stripes",
       "size": [15, 10], "color": [1, 1, 1, 0.5]}]},
      {"id": "bottle", "name": "bottle", "position": [-1, 0, 0], "components": [{"type": "SpriteRenderer",
       "sprite": "showcase/bottle", "size": [12, 8], "order": 1, "color": [1, 1, 1, 0.9]}]}]})";
  const int differing = differingOverASecond("base", scene);
  EXPECT_GE(differing, 0);
  EXPECT_LE(differing, 600);

  const std::string dir = workDir() + "/base-scenes";
  const Ran bench =
      run({SALON_NAIL_SALON, "--scenes", dir, "--store", ":memory:", "--scene", "base", "--bench-frames", "40"}, env());
  ASSERT_EQ(bench.exitCode, 0) << bench.err;
  EXPECT_NE(bench.out.find("kept_runs=1"), std::string::npos) << bench.out;
}

TEST(WithoutADisplay, TheWindowRefusesAndNamesTheWaysThatWork) {
  const Ran r = run(showcase(), {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}, 30);
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--screenshot"), std::string::npos) << r.err;
}

TEST(WithoutADisplay, AScreenshotIsStillDrawnOffscreen) {
  const std::string file = workDir() + "/offscreen.png";
  std::filesystem::remove(file);
  const Ran r = run(showcase({"--screenshot", file, "--at", "1"}),
                    {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}, 60);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("software renderer"), std::string::npos) << r.err;
  checkShowcase(loadPng(file), "offscreen");
}
