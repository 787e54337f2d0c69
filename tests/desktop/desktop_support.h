#pragma once
// Shared by the desktop tests: pictures read back from the renderer or from PNG files,
// an offscreen front end around an engine, and child processes (the program, Xvfb).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "app/desktop/frontend.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/frame.h"

namespace desktop_test {

using testing_support::kFrame;

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
  int distance(Rgb o) const { return std::max({std::abs(r - o.r), std::abs(g - o.g), std::abs(b - o.b)}); }
  friend std::ostream& operator<<(std::ostream& os, Rgb c) {
    return os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
  }
};

inline Rgb rgbOf(float r, float g, float b) {
  return {static_cast<int>(r * 255 + 0.5f), static_cast<int>(g * 255 + 0.5f), static_cast<int>(b * 255 + 0.5f)};
}

// A picture of w x h opaque pixels.
struct Shot {
  int w = 0, h = 0;
  std::vector<uint32_t> argb;
  bool empty() const { return w <= 0 || h <= 0; }
  Rgb at(int x, int y) const {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    const uint32_t p = argb[static_cast<size_t>(y) * w + x];
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
  }
  Rgb at(glm::vec2 p) const { return at(static_cast<int>(p.x), static_cast<int>(p.y)); }
  // How many pixels of the rectangle are within `tolerance` of `c`.
  int count(int x0, int y0, int x1, int y1, Rgb c, int tolerance) const;
  size_t distinctColours() const;
  // How many pixels are more than `tolerance` from those of `other` (of the same size).
  int differing(const Shot& other, int tolerance) const;
};

// The renderer's current viewport, read back.
Shot readBack(SDL_Renderer* renderer);
// A PNG file (empty when it cannot be read).
Shot loadPng(const std::string& path);
// Writes a picture (to look at when a test fails); false when it cannot.
bool savePng(const Shot& shot, const std::string& path);

// World (or canvas) units of a camera at the origin with half-height 5 to pixels of a
// 1200 x 800 view.
inline glm::vec2 px(float x, float y, glm::vec2 view = {1200, 800}) {
  return {(x + 7.5f) / 15 * view.x, (5 - y) / 10 * view.y};
}

// An engine with an offscreen front end (software renderer), a main camera at the
// origin and nothing else; objects are added by the test.
struct Offscreen {
  engine::Engine engine;
  salon::desktop::Frontend frontend{engine};
  engine::Camera* camera = nullptr;
  bool ok = false;

  explicit Offscreen(int w = 1200, int h = 800);
  engine::Object& sprite(const std::string& name, const std::string& picture, glm::vec2 at, glm::vec2 size,
                         engine::Color color = {1, 1, 1, 1}, int order = 0);
  engine::Object& canvas();
  Shot draw();  // one frame drawn and read back (no engine step)
  void step(int frames = 1, double dt = kFrame);
};

// A finished child process.
struct Ran {
  int exitCode = -1;  // -1: did not finish in time (killed)
  std::string out, err;
};

// Runs `argv` with `env` added to (or, with an empty value, removed from) this
// process's environment, for at most `timeoutSeconds`.
Ran run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
        double timeoutSeconds = 60);

// A child started in the background; ended (SIGTERM, then waited for) by its owner.
class Child {
 public:
  Child() = default;
  ~Child() { stop(); }
  Child(const Child&) = delete;
  // Output goes to `logFile` (else nowhere); open descriptors without close-on-exec are inherited.
  bool start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
             const std::string& logFile = {});
  // Waits up to `timeoutSeconds` for it to end on its own; its exit code, or -1.
  int wait(double timeoutSeconds);
  void stop();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// Full path of a program in PATH, or empty.
std::string findProgram(const std::string& name);

// An Xvfb server for the life of a test suite.
class Xvfb {
 public:
  // Starts one; false (with `why`) when Xvfb is missing or does not come up.
  bool start(std::string& why);
  const std::string& display() const { return display_; }

 private:
  Child server_;
  std::string display_;
};

// Tests of a suite on one virtual display, started for the suite; they skip without one.
class XvfbSuite : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  // The environment of the program run as a child on that display, `more` on top.
  static std::map<std::string, std::string> onDisplay(std::map<std::string, std::string> more);
  static Xvfb* server_;
  static std::string why_;
};

std::string workDir();  // a scratch folder under the build folder
// A session bus address that is not there. Without one SDL's video start forks a D-Bus
// launch, and in the sanitizer build the forked copy can hang on an allocator lock a
// worker thread held; an address that fails does so at once.
std::string noSessionBus();
std::string testDataDir();

}  // namespace desktop_test
