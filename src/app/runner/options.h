#pragma once
// Command-line options shared by the headless runner and the desktop front end.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace salon::app {

// Bounds that keep a run finite: the game time of a run, of a wait or move, or of the moment
// a picture is taken, and the length of a frame.
constexpr double kLongestSeconds = 3600;
constexpr double kShortestFrame = 0.001;
constexpr double kLongestFrame = 10;

struct Options {
  bool help = false;
  bool headless = false;
  bool autoplay = false;       // --autoplay: plays a visit by itself (--script, else the shipped one)
  std::string shots;          // --shots DIR (autoplay): a picture of every scene
  std::string photos;         // --photos DIR: where the photos the game takes are kept (headless: none without it)
  std::string script;         // --script FILE
  std::string scene;          // --scene NAME (default: LoadingScene)
  std::string store;          // --store PATH (default: the user's data directory; ":memory:": none)
  bool freshStore = false;    // --fresh-store: delete the store file first
  uint64_t seed = 1;          // --seed N
  double dt = 1.0 / 60;       // --dt SECONDS (headless)
  std::optional<double> runFor;  // --seconds N: headless run length without a script
  std::string screenshot;     // --screenshot FILE
  double screenshotAt = 0;    // --at SECONDS
  std::string dataDir;        // --data DIR
  std::string adsSettings;    // --ads FILE: the test ad networks' settings (default: DATA/config/ads.json)
  std::vector<std::string> sceneDirs;  // --scenes DIR: searched for scene files before DIR/scenes
  int benchFrames = 0;        // --bench-frames N (desktop): time N drawn frames and report
  int benchSprites = 0;       // --bench-sprites N: with that many extra copies of the scene's sprites
  int benchDots = 1;          // --bench-dots K: every grid of sprites inside a mask K times as fine
};

std::string parseOptions(const std::vector<std::string>& args, Options& out);
// The visit that --autoplay plays without --script: DATA/autoplay/visit.txt.
std::string shippedVisit(const Options& options);
const char* usage();

}  // namespace salon::app
