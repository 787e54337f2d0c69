// The window in a player's hands: resized (the view stays letterboxed, the pointer and
// the picture follow), minimized or hidden and brought back (no game time passes, the
// first step after is a nominal one, the sounds wait), started without a sound device
// (silence and one line saying so) or without a display that answers (a clear message,
// no window nobody sees); and what only OpenGL draws: paint inside a mask going straight
// onto the kept picture of the view, from the first frame of a stroke, and the view
// kept between frames and drawn again only where it changed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

#include <SDL_mixer.h>

#include "app/desktop/frame_clock.h"
#include "desktop_support.h"
#include "screen_pixels.h"
#include "support/scoped_env.h"

using namespace desktop_test;
using salon::desktop::FrameClock;
using salon::desktop::ViewRect;

using testing_support::ScopedEnv;

namespace {

constexpr double kNominal = kFrame;  // the frame clock's step where nothing was measured
constexpr double kLongest = 0.25;
const Rgb kBars{28, 20, 34};
const Rgb kGreen{0, 255, 0};
const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};

std::vector<std::string> showcase(std::vector<std::string> more = {}) {
  std::vector<std::string> argv = {SALON_NAIL_SALON, "--scenes", testDataDir() + "/scenes", "--scene", "showcase",
                                   "--store", ":memory:"};
  argv.insert(argv.end(), more.begin(), more.end());
  return argv;
}


std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

// ---- The loop's clock, fed readings ----

TEST(FrameClock, TimeAwayIsNotPlayedAndNoStepIsALeap) {
  struct Reading {
    double now;
    bool showing;
    std::optional<double> step;  // none: the loop waits
  };
  struct Case {
    const char* name;
    double nominal;
    std::vector<Reading> readings;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"the first step is nominal, then the clock is followed",
       kNominal,
       {{100, true, kNominal}, {100.02, true, 0.02}, {100.05, true, 0.03}}},
      {"a stall is cut to the longest step", kNominal, {{0, true, kNominal}, {0.01, true, 0.01}, {7, true, kLongest}}},
      {"minimized for ten minutes: no step while away, a nominal one on coming back",
       kNominal,
       {{0, true, kNominal},
        {0.016, true, 0.016},
        {0.03, false, std::nullopt},
        {300, false, std::nullopt},
        {600, true, kNominal},
        {600.02, true, 0.02}}},
      {"away and back twice", kNominal,
       {{0, true, kNominal}, {1, false, std::nullopt}, {2, true, kNominal}, {3, false, std::nullopt},
        {50, true, kNominal}, {50.01, true, 0.01}}},
      {"away before the first step", kNominal, {{0, false, std::nullopt}, {9, true, kNominal}, {9.02, true, 0.02}}},
      {"a clock read twice at once or set back gives no time",
       kNominal,
       {{5, true, kNominal}, {5, true, 0}, {4, true, 0}, {4.01, true, 0.01}}},
      {"a broken reading gives the nominal step and is not kept",
       kNominal,
       {{1, true, kNominal}, {nan, true, kNominal}, {1.02, true, 0.02}}},
      {"a nominal step above the longest is cut to it", 2.0, {{0, true, kLongest}, {0.1, true, 0.1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameClock clock(c.nominal, kLongest);
    for (size_t i = 0; i < c.readings.size(); ++i) {
      const Reading& r = c.readings[i];
      const std::optional<double> step = clock.next(r.now, r.showing);
      ASSERT_EQ(step.has_value(), r.step.has_value()) << "reading " << i;
      if (step) {
        EXPECT_NEAR(*step, *r.step, 1e-9) << "reading " << i;
      }
    }
  }
}

// ---- A real window on a virtual display, in this process ----

namespace {

class WindowOnXvfb : public XvfbSuite {
 protected:
  // The game's own window (X11, SDL's OpenGL renderer on Mesa) around an engine with a
  // green camera background, a red tile in the middle and a blue one near the top left.
  struct Game {
    ScopedEnv display, wayland, video, cache, bus;
    engine::Engine engine;
    salon::desktop::Frontend frontend{engine};
    bool ok = false;
    std::string error;

    explicit Game(const std::string& on)
        : display("DISPLAY", on),
          wayland("WAYLAND_DISPLAY", std::nullopt),
          video("SDL_VIDEODRIVER", std::nullopt),
          cache("XDG_CACHE_HOME", SALON_DESKTOP_XDG_DIR "/xdg-cache"),
          bus("DBUS_SESSION_BUS_ADDRESS", noSessionBus()) {
      engine::Object& cam = engine.create("Main Camera");
      cam.setTag("MainCamera");
      cam.transform().setLocalPosition({0, 0, -10});
      auto& camera = cam.add<engine::Camera>();
      camera.halfHeight = 5;
      camera.aspect = 1.5f;
      camera.background = {0, 1, 0, 1};
      tile("middle", {0, 0}, {2, 2}, {1, 0, 0, 1});
      tile("corner", {-6, 3.5f}, {1, 1}, {0, 0, 1, 1});
      salon::desktop::WindowOptions o;
      o.vsync = false;
      ok = frontend.open(o, error);
      if (!ok) return;
      SDL_SetWindowPosition(window(), 0, 0);  // all of it on the screen, for the pointer
      pump();
    }
    engine::Object& tile(const std::string& name, glm::vec2 at, glm::vec2 size, engine::Color color, int order = 0) {
      engine::Object& o = engine.create(name);
      o.transform().setLocalPosition({at, 0});
      auto& s = o.add<engine::SpriteRenderer>();
      s.sprite.name = "showcase/tile";
      s.size = size;
      s.color = color;
      s.order = order;
      return o;
    }
    SDL_Window* window() { return frontend.window().sdlWindow(); }
    bool pump() { return frontend.pump(true); }
    void push(Uint8 windowEvent) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.windowID = SDL_GetWindowID(window());
      e.window.event = windowEvent;
      SDL_PushEvent(&e);
    }
    void button(Uint32 type, glm::ivec2 at) {
      SDL_Event e{};
      e.type = type;
      e.button.windowID = SDL_GetWindowID(window());
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = at.x;
      e.button.y = at.y;
      SDL_PushEvent(&e);
    }
    // The whole drawable: bars and view.
    Shot drawWhole() {
      frontend.drawSettled();
      SDL_RenderSetViewport(frontend.window().renderer(), nullptr);
      return readBack(frontend.window().renderer());
    }
  };

};

}  // namespace

TEST_F(WindowOnXvfb, AfterAResizeTheViewThePointerAndThePictureFollow) {
  Game g(server_->display());
  ASSERT_TRUE(g.ok) << g.error;
  struct Size {
    const char* name;
    int w, h;          // asked for
    int wantW, wantH;  // what the window becomes
  };
  const Size sizes[] = {
      {"wide: bars left and right", 1280, 600, 1280, 600},
      {"tall: bars above and below", 600, 1000, 600, 1000},
      {"uneven", 1001, 777, 1001, 777},
      {"below the smallest: held at 300 x 200", 120, 80, 300, 200},
      {"the smallest", 300, 200, 300, 200},
      {"back to the start", 1200, 800, 1200, 800},
      // Its pictures made already: the first frame is the only one drawn.
      {"the smallest again", 300, 200, 300, 200},
      {"the start again", 1200, 800, 1200, 800},
  };
  for (const Size& s : sizes) {
    SCOPED_TRACE(s.name);
    SDL_SetWindowSize(g.window(), s.w, s.h);
    // Read as the window's events, as a resize by the window manager arrives: nothing
    // has laid the view out for the new size before.
    g.frontend.window().pump(g.engine, true);
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(g.window(), &ww, &wh);
    SDL_GetRendererOutputSize(g.frontend.window().renderer(), &ow, &oh);
    ASSERT_EQ(glm::ivec2(ww, wh), glm::ivec2(s.wantW, s.wantH));
    ASSERT_EQ(glm::ivec2(ow, oh), glm::ivec2(ww, wh));  // no high-density screen under Xvfb

    // The largest 3:2 view, centred, with the engine told its size.
    const ViewRect v = g.frontend.window().view();
    EXPECT_LE(std::abs(v.w - 1.5 * v.h), 1.0) << v.w << " x " << v.h;
    EXPECT_TRUE(v.w == ow || v.h == oh) << v.w << " x " << v.h;
    EXPECT_LE(std::abs(2 * v.x + v.w - ow), 1) << v.x;
    EXPECT_LE(std::abs(2 * v.y + v.h - oh), 1) << v.y;
    EXPECT_EQ(g.engine.screenSize(), glm::vec2(v.w, v.h));

    // A press a quarter in from the view's left and three quarters down reaches the
    // engine there, in view pixels. The real pointer is moved to the same place, so that
    // whatever X reports of it agrees.
    const glm::ivec2 at{v.x + v.w / 4, v.y + 3 * v.h / 4};
    SDL_WarpMouseInWindow(g.window(), at.x, at.y);
    g.pump();
    g.button(SDL_MOUSEBUTTONDOWN, at);
    g.pump();
    g.engine.step(kNominal);
    EXPECT_TRUE(g.engine.input().pointerDown);
    EXPECT_NEAR(g.engine.input().pointerScreen.x, v.w / 4, 1.0);
    EXPECT_NEAR(g.engine.input().pointerScreen.y, 3 * v.h / 4, 1.0);
    g.button(SDL_MOUSEBUTTONUP, at);
    g.pump();
    g.engine.step(kNominal);
    EXPECT_TRUE(g.engine.input().pointerUp);

    // The first frame at the new size: every pixel painted, bars in the bar colour,
    // the view's background in its corners.
    g.frontend.draw();
    SDL_RenderSetViewport(g.frontend.window().renderer(), nullptr);
    const Shot first = readBack(g.frontend.window().renderer());
    ASSERT_EQ(glm::ivec2(first.w, first.h), glm::ivec2(ow, oh));
    const glm::vec2 view(v.w, v.h), offset(v.x, v.y);
    const int inView = first.count(v.x, v.y, v.x + v.w, v.y + v.h, kGreen, 2) +
                       first.count(v.x, v.y, v.x + v.w, v.y + v.h, kRed, 3) +
                       first.count(v.x, v.y, v.x + v.w, v.y + v.h, kBlue, 3);
    EXPECT_GT(inView, v.w * v.h * 95 / 100) << "the view is not all background and tiles";
    const int bars = first.count(0, 0, ow, oh, kBars, 0);
    EXPECT_EQ(bars, ow * oh - v.w * v.h) << "the bars are not all bar colour";
    EXPECT_LE(first.at(offset + glm::vec2(2, 2)).distance(kGreen), 2) << "the view's top left corner";
    EXPECT_LE(first.at(offset + view - glm::vec2(3, 3)).distance(kGreen), 2) << "the view's bottom right corner";

    // With every picture at its size: the tiles where they belong at the new scale.
    const Shot shot = g.drawWhole();
    EXPECT_LE(shot.at(offset + px(0, 0, view)).distance(kRed), 3) << "the middle tile";
    EXPECT_LE(shot.at(offset + px(0.8f, -0.8f, view)).distance(kRed), 3) << "the middle tile's corner";
    EXPECT_LE(shot.at(offset + px(1.2f, 0, view)).distance(kGreen), 2) << "beside the middle tile";
    EXPECT_LE(shot.at(offset + px(-6, 3.5f, view)).distance(kBlue), 3) << "the corner tile";
    EXPECT_LE(shot.at(offset + px(-6, 2.8f, view)).distance(kGreen), 2) << "below the corner tile";
    if (HasFailure()) {
      const std::string name = workDir() + "/resized-" + std::to_string(ow) + "x" + std::to_string(oh);
      savePng(first, name + "-first.png");
      savePng(shot, name + ".png");
    }
  }
}

TEST_F(WindowOnXvfb, PaintInsideAMaskOverTheKeptViewLooksAsItsOwnPictureWould) {
  Game g(server_->display());
  ASSERT_TRUE(g.ok) << g.error;
  // Under the paint: the green view with its tiles and two half-white veils over all of
  // it, held still: one kept picture of the whole view.
  for (const char* veil : {"veil", "second veil"}) g.tile(veil, {0, 0}, {15, 10}, {1, 1, 1, 0.5f});
  engine::Object& maskObject = g.engine.create("round");
  auto& mask = maskObject.add<engine::SpriteMask>();
  mask.sprite.name = "showcase/circle";
  mask.size = {4, 4};
  // The paint: a half-transparent blue bar across the round mask's edge and a red dot,
  // moving a little every frame as a brush at work.
  engine::Object& bar = g.tile("bar", {2, 0}, {3, 1}, {0, 0, 1, 0.6f}, 1);
  engine::Object& dot = g.tile("dot", {-1, 1}, {0.5f, 0.5f}, {1, 0, 0, 1}, 1);
  for (engine::Object* o : {&bar, &dot}) {
    auto* s = o->get<engine::SpriteRenderer>();
    s->maskInteraction = engine::MaskInteraction::insideMask;
    s->mask = &mask;
  }
  const auto& stats = g.frontend.scene().stats();
  const float drift = 0.002f;
  Shot moving;
  int frames = 0;
  for (; frames < 80 && stats.maskedOverBase == 0; ++frames) {
    dot.transform().setLocalPosition({-1 + drift * frames, 1, 0});
    moving = g.drawWhole();
  }
  ASSERT_EQ(stats.maskedOverBase, 1) << "a changing group over the kept view is drawn straight onto it";
  EXPECT_EQ(stats.maskedRebuilds, 0);
  EXPECT_LE(frames, 3 * salon::desktop::SceneDrawer::kStillFrames);

  // Held still, the group gets its own picture; the two ways must agree.
  Shot kept;
  for (int f = 0; f < 3 * salon::desktop::SceneDrawer::kStillFrames && stats.maskedRebuilds == 0; ++f) kept = g.drawWhole();
  ASSERT_EQ(stats.maskedRebuilds, 1);
  kept = g.drawWhole();
  EXPECT_EQ(stats.maskedOverBase, 0);
  ASSERT_EQ(glm::ivec2(kept.w, kept.h), glm::ivec2(moving.w, moving.h));
  EXPECT_EQ(kept.differing(moving, 3), 0);

  // And both show the paint inside the mask only, over the veiled view.
  const Rgb veiledGreen{191, 255, 191}, veiledRed{255, 191, 191};
  EXPECT_LE(moving.at(px(0, 0)).distance(veiledRed), 3) << "the middle tile, veiled";
  EXPECT_LE(moving.at(px(-1 + drift * (frames - 1), 1)).distance(kRed), 3) << "the dot";
  EXPECT_LE(moving.at(px(1.5f, 0)).distance({76, 102, 229}), 4) << "the bar over green, inside the mask";
  EXPECT_LE(moving.at(px(2.5f, 0)).distance(veiledGreen), 3) << "the bar beyond the mask's edge";
  EXPECT_LE(moving.at(px(-6, 3.5f)).distance({191, 191, 255}), 3) << "the corner tile, veiled";
  if (HasFailure()) {
    savePng(moving, workDir() + "/paint-moving.png");
    savePng(kept, workDir() + "/paint-kept.png");
  }
}

// A target is taken off the GL renderer's framebuffer before it goes (else its pixels
// stay allocated): whatever was current stays so, and a target of the same size, drawn
// through the same framebuffer, still shows what is drawn into it.
TEST_F(WindowOnXvfb, ARenderTargetDestroyedLeavesTheCurrentTargetViewportAndClipAsTheyWere) {
  Game g(server_->display());
  ASSERT_TRUE(g.ok) << g.error;
  SDL_Renderer* r = g.frontend.window().renderer();
  auto target = [&](int w, int h) {
    return SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  };
  auto fill = [&](Uint8 red, Uint8 green, Uint8 blue) {
    SDL_SetRenderDrawColor(r, red, green, blue, 255);
    SDL_RenderFillRect(r, nullptr);
  };
  SDL_Texture* gone = target(64, 64);
  SDL_Texture* sameSize = target(64, 64);
  SDL_Texture* other = target(32, 32);
  ASSERT_TRUE(gone && sameSize && other) << SDL_GetError();
  ASSERT_EQ(SDL_SetRenderTarget(r, gone), 0);
  fill(255, 255, 0);

  const SDL_Rect viewport{4, 4, 16, 16}, clip{2, 2, 8, 8};  // the clip within the viewport
  struct Case {
    const char* current;
    SDL_Texture* texture;
  };
  for (const Case& c : {Case{"another target", other}, Case{"the window", nullptr}}) {
    SCOPED_TRACE(c.current);
    ASSERT_EQ(SDL_SetRenderTarget(r, c.texture), 0);
    SDL_RenderSetViewport(r, &viewport);
    SDL_RenderSetClipRect(r, &clip);
    salon::desktop::destroyRenderTarget(r, gone);
    gone = nullptr;
    if (c.texture) gone = target(64, 64);  // for the next case
    EXPECT_EQ(SDL_GetRenderTarget(r), c.texture);
    SDL_Rect v{}, k{};
    SDL_RenderGetViewport(r, &v);
    SDL_RenderGetClipRect(r, &k);
    EXPECT_TRUE(SDL_RenderIsClipEnabled(r));
    EXPECT_EQ(glm::ivec4(v.x, v.y, v.w, v.h), glm::ivec4(4, 4, 16, 16));
    EXPECT_EQ(glm::ivec4(k.x, k.y, k.w, k.h), glm::ivec4(2, 2, 8, 8));
    SDL_RenderSetClipRect(r, nullptr);
    SDL_RenderSetViewport(r, nullptr);
  }

  // Drawn into, the other target shows only what was drawn: the clip held.
  ASSERT_EQ(SDL_SetRenderTarget(r, other), 0);
  fill(0, 0, 0);
  SDL_RenderSetViewport(r, &viewport);
  SDL_RenderSetClipRect(r, &clip);
  fill(255, 0, 0);
  SDL_RenderSetClipRect(r, nullptr);
  SDL_RenderSetViewport(r, nullptr);
  const Shot small = readBack(r);
  EXPECT_EQ(small.at(6 + 4, 6 + 4), kRed);
  EXPECT_EQ(small.at(3, 3), (Rgb{0, 0, 0}));
  EXPECT_EQ(small.count(0, 0, 32, 32, kRed, 0), 64);

  ASSERT_EQ(SDL_SetRenderTarget(r, sameSize), 0);
  fill(0, 0, 255);
  EXPECT_EQ(readBack(r).count(0, 0, 64, 64, kBlue, 0), 64 * 64);
  SDL_SetRenderTarget(r, nullptr);
  for (SDL_Texture* t : {gone, sameSize, other}) salon::desktop::destroyRenderTarget(r, t);
}

TEST_F(WindowOnXvfb, PaintStartedAsTheViewComesToRestGoesOverItsKeptPictureFromTheFirstFrame) {
  Game g(server_->display());
  ASSERT_TRUE(g.ok) << g.error;
  // Two veils over all of the view slide (a zoom) until the frame before the stroke.
  std::vector<engine::Object*> veils;
  for (const char* veil : {"veil", "second veil"}) veils.push_back(&g.tile(veil, {0, 0}, {16, 11}, {1, 1, 1, 0.5f}));
  engine::Object& maskObject = g.engine.create("round");
  auto& mask = maskObject.add<engine::SpriteMask>();
  mask.sprite.name = "showcase/circle";
  mask.size = {4, 4};
  engine::Object& dot = g.tile("dot", {-1, 1}, {0.5f, 0.5f}, {1, 0, 0, 1}, 1);
  auto* paint = dot.get<engine::SpriteRenderer>();
  paint->maskInteraction = engine::MaskInteraction::insideMask;
  paint->mask = &mask;
  const auto& stats = g.frontend.scene().stats();
  for (int f = 0; f < 2 * salon::desktop::SceneDrawer::kStillFrames; ++f) {
    for (engine::Object* v : veils) v->transform().setLocalPosition({0.01f * f, 0, 0});
    g.drawWhole();
  }
  g.drawWhole();  // at rest
  // The stroke: from its first frame the paint goes straight onto the view's kept picture.
  const float drift = 0.002f;
  Shot moving;
  for (int f = 1; f <= 5; ++f) {
    dot.transform().setLocalPosition({-1 + drift * f, 1, 0});
    moving = g.drawWhole();
    EXPECT_EQ(stats.maskedOverBase, 1) << "stroke frame " << f;
    EXPECT_EQ(stats.maskedRebuilds, 0) << "stroke frame " << f;
  }
  // The same as the group's own picture once it holds still.
  Shot kept;
  for (int f = 0; f < 3 * salon::desktop::SceneDrawer::kStillFrames && stats.maskedRebuilds == 0; ++f) kept = g.drawWhole();
  ASSERT_EQ(stats.maskedRebuilds, 1);
  kept = g.drawWhole();
  ASSERT_EQ(glm::ivec2(kept.w, kept.h), glm::ivec2(moving.w, moving.h));
  EXPECT_EQ(kept.differing(moving, 3), 0);
  EXPECT_LE(moving.at(px(-1 + drift * 5, 1)).distance(kRed), 3) << "the dot";
  if (HasFailure()) {
    savePng(moving, workDir() + "/paint-at-rest-moving.png");
    savePng(kept, workDir() + "/paint-at-rest-kept.png");
  }
}

// The view is kept between frames and drawn again only where it changed: after each
// kind of change the window shows what a frame drawn all over shows.
// The view kept in a render target (few cores) and in the window's own back buffer
// (software GL that shows a frame by copying it to the screen): each change drawn again
// where it changed, then the same frame drawn whole; and changes one after the other,
// never drawn whole, with what the screen shows after each present.
TEST_F(WindowOnXvfb, AViewDrawnAgainOnlyWhereItChangedShowsWhatAWholeFrameWould) {
  using Keeping = salon::desktop::ViewCanvas::Keeping;
  for (const Keeping keeping : {Keeping::target, Keeping::window}) {
    SCOPED_TRACE(keeping == Keeping::target ? "kept in a render target" : "kept in the window");
    Game g(server_->display());
    ASSERT_TRUE(g.ok) << g.error;
    if (keeping == Keeping::window && !g.frontend.window().keepsItsPicture()) {
      ADD_FAILURE() << "software GL on Xvfb offers GLX_MESA_copy_sub_buffer: the window should keep its picture";
      continue;
    }
    engine::Object& back = g.tile("back", {3, -2}, {3, 2}, {1, 1, 0, 1});
    engine::Object& front = g.tile("front", {3.5f, -2.5f}, {2, 2}, {0, 1, 1, 0.7f}, 1);
    engine::Object& far = g.tile("far", {-6, -4}, {0.5f, 0.5f}, {1, 1, 1, 1}, 1);
    engine::Object& maskObject = g.engine.create("round");
    maskObject.transform().setLocalPosition({-3, -2, 0});
    auto& mask = maskObject.add<engine::SpriteMask>();
    mask.sprite.name = "showcase/circle";
    mask.size = {3, 3};
    engine::Object& dot = g.tile("dot", {-3.5f, -2}, {0.6f, 0.6f}, {1, 0, 0, 1}, 1);
    auto* paint = dot.get<engine::SpriteRenderer>();
    paint->maskInteraction = engine::MaskInteraction::insideMask;
    paint->mask = &mask;
    g.frontend.canvas().setKeeping(keeping);
    ASSERT_EQ(g.frontend.canvas().keeping(), keeping);
    SDL_Renderer* r = g.frontend.window().renderer();
    auto frame = [&] {
      g.frontend.present();
      g.frontend.draw();
      SDL_RenderSetViewport(r, nullptr);
      return readBack(r);
    };
    // What the screen shows once the frame is presented.
    auto shown = [&] {
      g.frontend.present();
      return onScreen(g.window());
    };
    for (int f = 0; f < 3 * salon::desktop::SceneDrawer::kStillFrames; ++f) frame();  // all kept pictures made

    struct Change {
      const char* name;
      std::function<void()> make;
      bool whole;  // changes too much of the view to be drawn in part
    };
    const Change changes[] = {
        {"a tile moves a little", [&] { back.transform().setLocalPosition({3.2f, -2, 0}); }, false},
        {"a tile changes colour", [&] { front.get<engine::SpriteRenderer>()->color = {1, 0, 1, 0.7f}; }, false},
        {"two overlapping tiles change places in the order", [&] { back.get<engine::SpriteRenderer>()->order = 2; }, false},
        {"a dot moves inside a mask", [&] { dot.transform().setLocalPosition({-3.2f, -1.8f, 0}); }, false},
        {"two tiles far apart move", [&] {
           far.transform().setLocalPosition({6, 4, 0});
           front.transform().setLocalPosition({3, -2.2f, 0});
         }, false},
        {"a tile goes", [&] { front.setActive(false); }, false},
        {"the camera's colour changes", [&] { g.engine.mainCamera()->background = {0, 0, 1, 1}; }, true},
    };
    const auto& stats = g.frontend.canvas().stats();
    auto compare = [&](const Shot& a, const Shot& b, const char* what) {
      ASSERT_EQ(glm::ivec2(a.w, a.h), glm::ivec2(b.w, b.h)) << what;
      EXPECT_EQ(a.differing(b, 3), 0) << what;
      if (HasFailure()) {
        savePng(a, workDir() + "/kept-view-changed.png");
        savePng(b, workDir() + "/kept-view-whole.png");
      }
    };
    for (const Change& c : changes) {
      SCOPED_TRACE(c.name);
      c.make();
      const Shot changed = frame();
      EXPECT_EQ(stats.whole, c.whole);
      if (!c.whole) {
        EXPECT_LT(stats.pixels, 1200 * 800 / 4) << "drawn again where it changed only";
      }
      compare(changed, shown(), "the screen and the frame drawn in part");
      g.frontend.canvas().redrawWhole();
      const Shot whole = frame();
      EXPECT_TRUE(stats.whole);
      compare(changed, whole, "drawn in part and drawn whole");
      if (HasFailure()) break;
    }

    // One change a frame, each drawn in part over the last: the screen keeps up with
    // every frame, and at the end shows what a frame drawn whole does.
    frame();
    for (int f = 0; f < 12 && !HasFailure(); ++f) {
      SCOPED_TRACE("frame " + std::to_string(f) + " of the run");
      dot.transform().setLocalPosition({-3.6f + 0.1f * f, -2.2f + 0.05f * f, 0});
      far.transform().setLocalPosition({6 - 0.3f * f, 4, 0});
      if (f % 3 == 0) back.get<engine::SpriteRenderer>()->color = {1, f % 2 ? 1.f : 0.5f, 0, 1};
      const Shot changed = frame();
      EXPECT_FALSE(stats.whole);
      compare(changed, shown(), "the screen and the frame drawn in part");
    }
    const Shot last = onScreen(g.window());
    g.frontend.canvas().redrawWhole();
    compare(last, frame(), "the screen after the run and the frame drawn whole");
    if (HasFailure()) break;

    // Drawn over the view after its draws (a pointer shown over the game), then gone.
    frame();
    const SDL_Rect over{500, 300, 40, 30};
    SDL_RenderSetViewport(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 255, 0, 255, 255);
    SDL_RenderFillRect(r, &over);
    g.frontend.canvas().drawnOver(over);
    const Shot withIt = readBack(r);
    compare(withIt, shown(), "the screen and the frame with something drawn over it");
    EXPECT_EQ(withIt.count(over.x, over.y, over.x + over.w, over.y + over.h, Rgb{255, 0, 255}, 0), over.w * over.h);
    const Shot after = frame();
    compare(after, shown(), "the screen and the next frame");
    g.frontend.canvas().redrawWhole();
    compare(after, frame(), "the next frame and the frame drawn whole");
    if (HasFailure()) break;
  }
}

namespace {

// Two nails on a hand: each a round mask with paint inside it (a half-transparent bar
// across the mask's edge and a red dot), the hand the root that zooms.
struct Hand {
  engine::Object* root = nullptr;
  std::vector<engine::Object*> dots;
};

template <class Game>
Hand paintedHand(Game& g, std::initializer_list<float> nailsAt = {-3.f, 2.5f}) {
  Hand h;
  h.root = &g.engine.create("hand");
  for (float x : nailsAt) {
    engine::Object& nail = g.engine.create("nail", h.root);
    nail.transform().setLocalPosition({x, 0.5f, 0});
    auto& mask = nail.template add<engine::SpriteMask>();
    mask.sprite.name = "showcase/circle";
    mask.size = {3, 3};
    engine::Object& bar = g.tile("bar", {x + 1.2f, 0.5f}, {2, 0.8f}, {0, 0, 1, 0.6f}, 1);
    engine::Object& dot = g.tile("dot", {x - 0.5f, 1}, {0.6f, 0.6f}, {1, 0, 0, 1}, 1);
    for (engine::Object* o : {&bar, &dot}) {
      o->setParent(&nail);
      auto* s = o->template get<engine::SpriteRenderer>();
      s->maskInteraction = engine::MaskInteraction::insideMask;
      s->mask = &mask;
    }
    h.dots.push_back(&dot);
  }
  return h;
}

// Where the zoom is at step `f` of it: the hand grown, stretched a little, turned and moved.
void zoomTo(Hand& h, int f) {
  h.root->transform().setLocalScale({1 + 0.06f * f, 1 + 0.05f * f, 1});
  h.root->transform().setLocalEulerAngles({0, 0, 1.5f * f});
  h.root->transform().setLocalPosition({0.1f * f, -0.05f * f, 0});
}

}  // namespace

TEST_F(WindowOnXvfb, MaskedGroupsZoomedAsOneShowTheirPicturesScaledAndAreMadeAgainAtRest) {
  constexpr int kZoomFrames = 6;
  const auto& [moved, settledShot] = [&] {
    Game g(server_->display());
    EXPECT_TRUE(g.ok) << g.error;
    Hand hand = paintedHand(g);
    const auto& stats = g.frontend.scene().stats();
    auto frame = [&] {  // as the game draws it, no settling
      g.frontend.draw();
      SDL_RenderSetViewport(g.frontend.window().renderer(), nullptr);
      return readBack(g.frontend.window().renderer());
    };
    g.drawWhole();
    g.drawWhole();
    EXPECT_EQ(stats.maskedGroups, 2);
    EXPECT_EQ(stats.maskedRebuilds, 0) << "at rest, each nail is its kept picture";
    // The zoom: no picture made again while both nails move as one. Halfway it stops
    // for a frame, long enough for one nail's picture at rest to be made, not drawn.
    Shot zoomed;
    for (int f = 1; f <= kZoomFrames; ++f) {
      zoomTo(hand, f);
      zoomed = frame();
      EXPECT_EQ(stats.maskedMoved, 2) << "zoom frame " << f;
      EXPECT_EQ(stats.maskedRebuilds, 0) << "zoom frame " << f;
      EXPECT_FALSE(g.frontend.scene().settled());
      if (f == kZoomFrames / 2) {
        frame();
        EXPECT_EQ(stats.maskedMoved, 2) << "the pause";
        EXPECT_EQ(stats.maskedRebuilds, 1) << "the pause";
      }
    }
    // At rest: one nail's picture made again a frame and first drawn from in the next,
    // each shown moved till then.
    frame();
    EXPECT_EQ(stats.maskedRebuilds, 1);
    EXPECT_EQ(stats.maskedMoved, 2);
    frame();
    EXPECT_EQ(stats.maskedRebuilds, 1);
    EXPECT_EQ(stats.maskedMoved, 1);
    Shot rested = frame();
    EXPECT_EQ(stats.maskedRebuilds, 0);
    EXPECT_EQ(stats.maskedMoved, 0);
    EXPECT_TRUE(g.frontend.scene().settled());
    // Frames as the game draws them until the sprites' pictures at the new size are in
    // too (each change of picture is a move to rest again): no settling.
    for (int f = 0; f < 300 && !(g.frontend.sprites().settled() && g.frontend.scene().settled()); ++f) {
      SDL_Delay(2);
      rested = frame();
    }
    EXPECT_TRUE(g.frontend.sprites().settled() && g.frontend.scene().settled());
    return std::pair{zoomed, rested};
  }();
  if (HasFatalFailure()) return;

  // The same hand drawn where the zoom ended by a drawer that never saw it move.
  Game fresh(server_->display());
  ASSERT_TRUE(fresh.ok) << fresh.error;
  Hand hand = paintedHand(fresh);
  zoomTo(hand, kZoomFrames);
  const Shot reference = fresh.drawWhole();
  ASSERT_EQ(glm::ivec2(reference.w, reference.h), glm::ivec2(settledShot.w, settledShot.h));
  EXPECT_EQ(settledShot.differing(reference, 1), 0) << "once at rest, as if it had never moved";
  // While moving, the scaled pictures differ at the edges only, where they are smoothed.
  const int edges = moved.differing(reference, 40);
  EXPECT_LT(edges, reference.w * reference.h / 200) << edges << " pixels";
  for (const engine::Object* dot : hand.dots) {
    const glm::vec3 at = dot->transform().worldMatrix()[3];
    EXPECT_LE(moved.at(px(at.x, at.y)).distance(kRed), 3) << "a dot, at " << at.x << ", " << at.y;
  }
  if (HasFailure()) {
    savePng(moved, workDir() + "/zoom-moved.png");
    savePng(settledShot, workDir() + "/zoom-settled.png");
    savePng(reference, workDir() + "/zoom-reference.png");
  }
}

// A nail cut at the view's left edge (its dot half off the view) beside a whole one.
// Zoomed in, all that shows of the cut nail was in the view its picture was made in, and
// its dot leaves the view: shown moved like the whole one. Zoomed out, the dot comes into
// the view: the cut nail is made again in that frame, and whole from then on it moves as one.
TEST_F(WindowOnXvfb, MaskedGroupsCutAtTheViewsEdgeShowTheirPicturesMovedOnlyWhileAllThatShowsWasInView) {
  struct Counts {
    int moved, rebuilt;  // of the two nails
  };
  struct Zoom {
    const char* name;
    int step;  // zoomTo's, each frame
    Counts first, later;  // in the zoom's first frame and in those after
  };
  const Zoom zooms[] = {{"in", 1, {2, 0}, {2, 0}}, {"out", -1, {1, 1}, {2, 0}}};
  constexpr int kZoomFrames = 6;
  for (const Zoom& z : zooms) {
    SCOPED_TRACE(std::string("zoom ") + z.name);
    Game g(server_->display());
    ASSERT_TRUE(g.ok) << g.error;
    Hand hand = paintedHand(g, {-7.f, 1.5f});
    g.drawWhole();
    g.drawWhole();
    const auto& stats = g.frontend.scene().stats();
    Shot zoomed;
    for (int f = 1; f <= kZoomFrames; ++f) {
      zoomTo(hand, z.step * f);
      g.frontend.draw();
      const Counts& want = f == 1 ? z.first : z.later;
      EXPECT_EQ(stats.maskedMoved, want.moved) << "zoom frame " << f;
      EXPECT_EQ(stats.maskedRebuilds, want.rebuilt) << "zoom frame " << f;
    }
    SDL_RenderSetViewport(g.frontend.window().renderer(), nullptr);
    zoomed = readBack(g.frontend.window().renderer());
    const glm::vec3 cutDot = hand.dots[0]->transform().worldMatrix()[3];
    if (z.step > 0) EXPECT_LT(px(cutDot.x, cutDot.y).x, -0.3f * 1200 / 15) << "the cut nail's dot is off the view";
    const Shot settledShot = g.drawWhole();

    Game fresh(server_->display());
    ASSERT_TRUE(fresh.ok) << fresh.error;
    Hand same = paintedHand(fresh, {-7.f, 1.5f});
    zoomTo(same, z.step * kZoomFrames);
    const Shot reference = fresh.drawWhole();
    ASSERT_EQ(glm::ivec2(reference.w, reference.h), glm::ivec2(zoomed.w, zoomed.h));
    EXPECT_EQ(settledShot.differing(reference, 1), 0) << "once at rest, as if it had never moved";
    const int edges = zoomed.differing(reference, 40);
    EXPECT_LT(edges, reference.w * reference.h / 200) << edges << " pixels";
    // The cut nail's bar at the view's edge, and the half of its dot that was off the
    // view (in view after the zoom out): there, not cut short.
    const glm::vec3 bar = hand.root->children()[0]->children()[0]->transform().worldMatrix()[3];
    std::vector<glm::vec2> spots = {{1, px(bar.x, bar.y).y}};
    if (z.step < 0) spots.push_back(px(cutDot.x - 0.1f, cutDot.y));
    for (glm::vec2 at : spots)
      EXPECT_LE(zoomed.at(at).distance(reference.at(at)), 3) << "at " << at.x << ", " << at.y;
    if (HasFailure()) {
      savePng(zoomed, workDir() + "/cut-zoom-" + z.name + ".png");
      savePng(reference, workDir() + "/cut-zoom-" + z.name + "-reference.png");
    }
  }
}

TEST_F(WindowOnXvfb, MaskedGroupsThatDoNotMoveAsOneHaveTheirPicturesMadeAgain) {
  auto at = [](const engine::Object* o) { return glm::vec2(o->transform().worldMatrix()[3]); };
  struct Change {
    const char* name;
    std::function<void(Hand&)> apply;
    int moved, rebuilt;                    // of the two nails, in the frame of the change
    std::function<glm::vec2(Hand&)> spot;  // where the change shows, in the world
  };
  const Change changes[] = {
      {"one nail's mask grows alone", [](Hand& h) { h.root->children()[0]->get<engine::SpriteMask>()->size = {3.4f, 3}; },
       0, 1, [](Hand&) { return glm::vec2{-1.4f, 0.5f}; }},  // its bar, only inside the grown mask
      {"one nail's dot moves in its mask", [](Hand& h) { h.dots[0]->transform().setLocalPosition({-0.3f, 0.6f, 0}); },
       0, 1, [&](Hand& h) { return at(h.dots[0]); }},
      {"the hand is mirrored", [](Hand& h) { h.root->transform().setLocalScale({-1, 1, 1}); }, 0, 2,
       [&](Hand& h) { return at(h.dots[0]); }},
      {"the hand zooms and one dot turns blue",
       [](Hand& h) {
         zoomTo(h, 1);
         h.dots[1]->template get<engine::SpriteRenderer>()->color = {0, 0, 1, 1};
       },
       1, 1, [&](Hand& h) { return at(h.dots[1]); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    Game g(server_->display());
    ASSERT_TRUE(g.ok) << g.error;
    Hand hand = paintedHand(g);
    g.drawWhole();
    g.drawWhole();
    c.apply(hand);
    g.frontend.draw();
    const auto& stats = g.frontend.scene().stats();
    EXPECT_EQ(stats.maskedMoved, c.moved);
    EXPECT_EQ(stats.maskedRebuilds, c.rebuilt);
    SDL_RenderSetViewport(g.frontend.window().renderer(), nullptr);
    const Shot shown = readBack(g.frontend.window().renderer());
    // The change shows in that very frame, as a drawer that never saw the hand before draws it.
    Game fresh(server_->display());
    ASSERT_TRUE(fresh.ok) << fresh.error;
    Hand same = paintedHand(fresh);
    c.apply(same);
    const Shot reference = fresh.drawWhole();
    const glm::vec2 spot = px(c.spot(same).x, c.spot(same).y);
    EXPECT_LE(shown.at(spot).distance(reference.at(spot)), 3) << "at " << spot.x << ", " << spot.y;
    EXPECT_NE(reference.at(spot), kGreen) << "the spot shows the change, not the background";
  }
}

TEST_F(WindowOnXvfb, MinimizedOrHiddenTheGameWaitsAndComesBackWithANominalStep) {
  Game g(server_->display());
  ASSERT_TRUE(g.ok) << g.error;
  struct Away {
    const char* name;
    std::function<void(Game&)> leave, back;
  };
  const Away ways[] = {
      {"minimized and restored", [](Game& g) { g.push(SDL_WINDOWEVENT_MINIMIZED); },
       [](Game& g) { g.push(SDL_WINDOWEVENT_RESTORED); }},
      {"minimized, then maximized", [](Game& g) { g.push(SDL_WINDOWEVENT_MINIMIZED); },
       [](Game& g) { g.push(SDL_WINDOWEVENT_MAXIMIZED); }},
      // As X11 reports an iconified window and its return.
      {"hidden and minimized, then shown and restored",
       [](Game& g) {
         g.push(SDL_WINDOWEVENT_HIDDEN);
         g.push(SDL_WINDOWEVENT_MINIMIZED);
       },
       [](Game& g) {
         g.push(SDL_WINDOWEVENT_SHOWN);
         g.push(SDL_WINDOWEVENT_RESTORED);
       }},
      {"hidden and shown by the window system", [](Game& g) { SDL_HideWindow(g.window()); },
       [](Game& g) { SDL_ShowWindow(g.window()); }},
  };
  for (const Away& way : ways) {
    SCOPED_TRACE(way.name);
    // The loop as the game runs it, with readings of a clock the test moves.
    FrameClock clock(kNominal, kLongest);
    double now = 1000;
    auto frame = [&]() -> std::optional<double> {
      if (!g.pump()) return std::nullopt;
      const std::optional<double> dt = clock.next(now, g.frontend.window().showing());
      if (dt) g.engine.step(*dt);
      return dt;
    };
    const double start = g.engine.now();
    ASSERT_TRUE(frame());
    now += 0.02;
    ASSERT_TRUE(frame());
    EXPECT_TRUE(g.frontend.window().showing());

    way.leave(g);
    EXPECT_FALSE(frame()) << "a step while away";
    EXPECT_FALSE(g.frontend.window().showing());
    now += 600;  // ten minutes away, the loop looking now and then
    EXPECT_FALSE(frame()) << "a step while away";

    way.back(g);
    // Back: the event wakes the wait and is left for the loop to read.
    g.frontend.window().waitForEvents(30000);
    const std::optional<double> first = frame();
    ASSERT_TRUE(first) << "no step after coming back";
    EXPECT_TRUE(g.frontend.window().showing());
    EXPECT_NEAR(*first, kNominal, 1e-9);
    now += 0.02;
    const std::optional<double> second = frame();
    ASSERT_TRUE(second);
    EXPECT_NEAR(*second, 0.02, 1e-9);
    // Game time: two steps before, two after; none of the ten minutes.
    EXPECT_NEAR(g.engine.now() - start, kNominal + 0.02 + kNominal + 0.02, 1e-6);

    // And the frame drawn on coming back shows the scene.
    const Shot shot = g.drawWhole();
    const ViewRect v = g.frontend.window().view();
    EXPECT_LE(shot.at(glm::vec2(v.x, v.y) + px(0, 0, {v.w, v.h})).distance(kRed), 3);
  }
}

TEST(Audio, APausedGameHoldsItsSoundsAndLetsThemGoOn) {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  {
    engine::Engine e;
    salon::desktop::Audio audio(e.assets());
    ASSERT_TRUE(audio.open());
    // SDL_mixer marks a channel paused with SDL's tick count, which is still 0 in the
    // first millisecond after the audio starts: a pause that early would not hold.
    SDL_Delay(2);
    auto speaker = [&](const std::string& clip, bool loop) -> engine::AudioSource& {
      auto& a = e.create("speaker " + clip).add<engine::AudioSource>();
      a.clip.name = clip;
      a.loop = loop;
      return a;
    };
    auto& water = speaker("water", true);
    auto& music = speaker("dryer", false);
    water.play();
    music.play();
    audio.update(e.world());
    ASSERT_EQ(audio.playingChannels(), 2);
    EXPECT_EQ(Mix_Paused(-1), 0);

    audio.pause(true);
    audio.pause(true);  // said again while paused: nothing changes
    EXPECT_TRUE(audio.paused());
    EXPECT_EQ(Mix_Paused(-1), 2);
    EXPECT_EQ(audio.playingChannels(), 2) << "held, not ended";

    audio.pause(false);
    EXPECT_FALSE(audio.paused());
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_EQ(audio.playingChannels(), 2);
    water.stop();  // and they are still the sources' sounds
    audio.update(e.world());
    EXPECT_EQ(audio.playingChannels(), 1);
  }
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

// ---- The program itself, started where something is missing ----

namespace {

class ProgramOnXvfb : public WindowOnXvfb {
 protected:
  std::map<std::string, std::string> env(std::map<std::string, std::string> more) const {
    return onDisplay(std::move(more));
  }
};

}  // namespace

TEST_F(ProgramOnXvfb, WithoutASoundDeviceItPlaysSilentlyAndSaysSoInOneLine) {
  // An ALSA configuration with no device in it fails as a machine without a sound card
  // does, whatever this machine has.
  const std::string noAlsa = workDir() + "/no-alsa-devices.conf";
  { std::ofstream(noAlsa) << "# no devices\n"; }
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
  };
  const Case cases[] = {
      {"ALSA without a device", {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", noAlsa}}},
      {"a sound system that does not exist", {{"SDL_AUDIODRIVER", "no-such-sound-system"}}},
      {"a sound server that is not there",
       {{"SDL_AUDIODRIVER", "pulseaudio"}, {"PULSE_SERVER", "unix:" + workDir() + "/no-pulse-here"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ran r = run(showcase({"--seconds", "1"}), env(c.env));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = linesOf(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].rfind("nail-salon: no sound device (", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("playing silently"), std::string::npos) << lines[0];
  }
}

TEST(WithoutADisplay, ADisplayThatDoesNotAnswerIsNamedAndNoWindowOpensUnseen) {
  // Left to itself SDL would fall back to its offscreen driver here: the game would run
  // with nobody seeing it and no word said.
  const std::string noWayland = "salon-no-such-wayland-display";
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::string named;
  };
  const Case cases[] = {
      {"an X display that is not running", {{"DISPLAY", ":99999"}, {"WAYLAND_DISPLAY", ""}}, "DISPLAY=:99999"},
      {"an X display name that is not one", {{"DISPLAY", "not a display"}, {"WAYLAND_DISPLAY", ""}},
       "DISPLAY=not a display"},
      {"a Wayland display that is not running", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", noWayland}},
       "WAYLAND_DISPLAY=" + noWayland},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> env = c.env;
    env["SDL_VIDEODRIVER"] = "";
    env["DBUS_SESSION_BUS_ADDRESS"] = noSessionBus();
    const Ran r = run(showcase(), env, 30);
    EXPECT_EQ(r.exitCode, 2) << r.err;  // not a crash, not a game running unseen (killed at the timeout)
    EXPECT_NE(r.err.find("cannot connect to the display (" + c.named + ")"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--screenshot"), std::string::npos) << r.err;
  }
}

TEST(WithoutADisplay, AScreenshotIsDrawnOffscreenWhenTheDisplayDoesNotAnswer) {
  const std::string file = workDir() + "/no-answer-offscreen.png";
  std::filesystem::remove(file);
  const Ran r = run(showcase({"--screenshot", file, "--at", "0.5"}),
                    {{"DISPLAY", ":99999"},
                     {"WAYLAND_DISPLAY", ""},
                     {"SDL_VIDEODRIVER", ""},
                     {"DBUS_SESSION_BUS_ADDRESS", noSessionBus()}},
                    60);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("DISPLAY=:99999"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("drawing offscreen"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("software renderer"), std::string::npos) << r.err;
  const Shot s = loadPng(file);
  ASSERT_EQ(glm::ivec2(s.w, s.h), glm::ivec2(1200, 800));
  EXPECT_GT(s.distinctColours(), 500u) << "hardly anything drawn";
}
