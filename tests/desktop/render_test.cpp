// What the front end draws, read back from SDL's software renderer in an offscreen
// window: sprite order and transforms, masks, UI fills, dimmed buttons, text, the
// letterbox, the pointer, the sprite cache's behaviour, and a coming scene's pictures
// made ahead.
#include <gtest/gtest.h>

#include "desktop_support.h"
#include "platform/engine.h"
#include "platform/pointer.h"

using namespace desktop_test;

namespace {

const Rgb kWhite{255, 255, 255};
const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};

// Pixels that differ by more than a rounding step. SDL's software renderer may put a
// turned sprite's edge a pixel apart when it is drawn into a kept picture: a few hundred
// edge pixels, where a missing or misordered sprite changes thousands.
int differing(const Shot& a, const Shot& b) { return a.differing(b, 8); }
constexpr int kEdgePixels = 600;

engine::SpriteMask& addMask(engine::Engine& e, const std::string& picture, glm::vec2 at, glm::vec2 size) {
  engine::Object& o = e.create("mask");
  o.transform().setLocalPosition({at, 0});
  auto& m = o.add<engine::SpriteMask>();
  m.sprite.name = picture;
  m.size = size;
  return m;
}

void maskWith(engine::Object& o, engine::SpriteMask* mask, engine::MaskInteraction how) {
  auto* s = o.get<engine::SpriteRenderer>();
  s->maskInteraction = how;
  s->mask = mask;
}

}  // namespace

TEST(Drawing, CameraBackgroundClearsTheView) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  w.camera->background = {0.2f, 0.4f, 0.6f, 1};
  const Shot s = w.draw();
  ASSERT_EQ(s.w, 1200);
  ASSERT_EQ(s.h, 800);
  EXPECT_EQ(s.count(0, 0, s.w, s.h, rgbOf(0.2f, 0.4f, 0.6f), 1), s.w * s.h);
}

TEST(Drawing, HigherOrderOnTopThenLaterInTheHierarchy) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  // Same order: the later object wins; a higher order wins over the hierarchy.
  w.sprite("a", "showcase/tile", {-3, 0}, {2, 2}, {1, 0, 0, 1});
  w.sprite("b", "showcase/tile", {-2.5f, 0}, {2, 2}, {0, 0, 1, 1});
  w.sprite("c", "showcase/tile", {3, 0}, {2, 2}, {1, 0, 0, 1}, 5);
  w.sprite("d", "showcase/tile", {3.5f, 0}, {2, 2}, {0, 0, 1, 1}, 4);
  const Shot s = w.draw();
  EXPECT_EQ(s.at(px(-2.75f, 0)), kBlue);
  EXPECT_EQ(s.at(px(3.25f, 0)), kRed);
  EXPECT_EQ(s.at(px(-3.8f, 0)), kRed);   // a shows where b does not cover it
  EXPECT_EQ(s.at(px(4.3f, 0)), kBlue);
}

TEST(Drawing, SpritesTakeTheirWholeTransformFromTheHierarchy) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  // A parent moved, turned a quarter and scaled; the child's box is 2 x 0.5 before that.
  engine::Object& parent = w.engine.create("parent");
  parent.transform().setLocalPosition({2, 1, 0});
  parent.transform().setLocalEulerAngles({0, 0, 90});
  parent.transform().setLocalScale({2, 1, 1});
  engine::Object& child = w.sprite("child", "showcase/tile", {0, 0}, {2, 0.5f}, {1, 0, 0, 1});
  child.setParent(&parent, false);
  // Local x (4 units after the parent's scale) now runs along world y.
  const Shot s = w.draw();
  EXPECT_EQ(s.at(px(2, 1)), kRed);
  EXPECT_EQ(s.at(px(2, 2.7f)), kRed);
  EXPECT_EQ(s.at(px(2, -0.7f)), kRed);
  EXPECT_EQ(s.at(px(3.3f, 1)), kWhite);
  EXPECT_EQ(s.at(px(2, 3.3f)), kWhite);
}

TEST(Drawing, TurnedAboutYShowsItsNarrowerShadowAndEdgeOnShowsNothing) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  engine::Object& t = w.sprite("turned", "showcase/tile", {0, 0}, {4, 2}, {0, 0, 1, 1});
  t.transform().setLocalEulerAngles({0, 60, 0});  // 4 wide -> 2 wide
  Shot s = w.draw();
  EXPECT_EQ(s.at(px(0.8f, 0)), kBlue);
  EXPECT_EQ(s.at(px(1.2f, 0)), kWhite);
  t.transform().setLocalEulerAngles({0, 90, 0});
  s = w.draw();
  EXPECT_EQ(s.count(0, 0, s.w, s.h, kWhite, 0), s.w * s.h);
}

TEST(Drawing, InvisibleSpritesAreSkipped) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  w.sprite("disabled", "showcase/tile", {-4, 0}, {2, 2}, {1, 0, 0, 1}).get<engine::SpriteRenderer>()->setEnabled(false);
  w.sprite("inactive", "showcase/tile", {0, 0}, {2, 2}, {1, 0, 0, 1}).setActive(false);
  w.sprite("clear", "showcase/tile", {4, 0}, {2, 2}, {1, 0, 0, 0});
  w.sprite("unknown picture", "showcase/no such picture", {4, 3}, {2, 2}, {1, 0, 0, 1});
  const Shot s = w.draw();
  EXPECT_EQ(s.count(0, 0, s.w, s.h, kWhite, 0), s.w * s.h);
}

TEST(Drawing, AlphaBlendsOverWhatIsBelow) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  w.sprite("blue", "showcase/tile", {0, 0}, {3, 3}, {0, 0, 1, 1});
  w.sprite("half red", "showcase/tile", {0, 0}, {2, 2}, {1, 0, 0, 0.5f});
  const Shot s = w.draw();
  EXPECT_LE(s.at(px(0, 0)).distance({128, 0, 127}), 2) << s.at(px(0, 0));
}

TEST(Masks, ClipInsideAndOutsideToTheMaskPicture) {
  struct Case {
    engine::MaskInteraction how;
    Rgb atCentre, inSquareCorner, inMaskOutsideSprite;
  } cases[] = {
      {engine::MaskInteraction::insideMask, kRed, kWhite, kWhite},
      {engine::MaskInteraction::outsideMask, kWhite, kRed, kWhite},
  };
  for (const Case& c : cases) {
    Offscreen w;
    ASSERT_TRUE(w.ok);
    // A round mask of radius 1.6 (256 pixels wide: one texel a pixel, even where the
    // renderer samples the nearest texel) on a 3.6-wide red square; a second mask beside
    // it shows that the mask itself draws nothing.
    auto& round = addMask(w.engine, "showcase/circle", {0, 0}, {3.2f, 3.2f});
    addMask(w.engine, "showcase/circle", {5, 0}, {2, 2});
    maskWith(w.sprite("square", "showcase/tile", {0, 0}, {3.6f, 3.6f}, {1, 0, 0, 1}), &round, c.how);
    const Shot s = w.draw();
    EXPECT_EQ(s.at(px(0, 0)), c.atCentre) << static_cast<int>(c.how);
    EXPECT_EQ(s.at(px(1.5f, 1.5f)), c.inSquareCorner) << static_cast<int>(c.how);  // 2.1 from the centre
    EXPECT_EQ(s.at(px(5, 0)), c.inMaskOutsideSprite) << static_cast<int>(c.how);
    // The mask's edge is smooth, not cut at a threshold: around the circle, pixels
    // between the two colours.
    int between = 0;
    for (int y = static_cast<int>(px(0, 1.7f).y); y < px(0, -1.7f).y; ++y)
      for (int x = static_cast<int>(px(-1.7f, 0).x); x < px(1.7f, 0).x; ++x) {
        const Rgb p = s.at(x, y);
        if (p.distance(kRed) > 10 && p.distance(kWhite) > 10) ++between;
      }
    EXPECT_GT(between, 100);  // a circle of 128 pixels' radius has about 800 edge pixels
  }
}

TEST(Masks, MaskedSpritesStillBlendAndKeepTheirOrder) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  auto& round = addMask(w.engine, "showcase/circle", {0, 0}, {4, 4});
  w.sprite("blue below", "showcase/tile", {0, 0}, {6, 1}, {0, 0, 1, 1}, 0);
  // Half-transparent red inside the mask, over blue and over the white background.
  maskWith(w.sprite("red", "showcase/tile", {0, 0}, {3, 3}, {1, 0, 0, 0.5f}, 1), &round,
           engine::MaskInteraction::insideMask);
  // A green one drawn later (higher order), not masked: it stays on top of the masked red.
  w.sprite("green", "showcase/tile", {1, 0}, {0.5f, 0.5f}, {0, 1, 0, 1}, 2);
  const Shot s = w.draw();
  EXPECT_LE(s.at(px(-1, 0)).distance({128, 0, 127}), 3) << s.at(px(-1, 0));    // red over blue
  EXPECT_LE(s.at(px(-1, 1)).distance({255, 127, 127}), 3) << s.at(px(-1, 1));  // red over white
  EXPECT_EQ(s.at(px(1, 0)), Rgb({0, 255, 0}));
  EXPECT_EQ(s.at(px(2.5f, 0)), kBlue);  // outside the red, blue untouched
}

TEST(Masks, AMissingOrHiddenMaskHidesInsideAndShowsOutside) {
  for (bool missing : {true, false}) {
    Offscreen w;
    ASSERT_TRUE(w.ok);
    engine::SpriteMask* mask = nullptr;
    if (!missing) {
      mask = &addMask(w.engine, "showcase/circle", {0, 0}, {3, 3});
      mask->object().setActive(false);
    }
    maskWith(w.sprite("inside", "showcase/tile", {-3, 0}, {2, 2}, {1, 0, 0, 1}), mask,
             engine::MaskInteraction::insideMask);
    maskWith(w.sprite("outside", "showcase/tile", {3, 0}, {2, 2}, {1, 0, 0, 1}), mask,
             engine::MaskInteraction::outsideMask);
    const Shot s = w.draw();
    EXPECT_EQ(s.at(px(-3, 0)), kWhite) << missing;
    EXPECT_EQ(s.at(px(3, 0)), kRed) << missing;
  }
}

TEST(Masks, AMaskWithoutAPictureClipsToItsBox) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  auto& box = addMask(w.engine, "", {0, 0}, {2, 2});
  box.object().transform().setLocalEulerAngles({0, 0, 45});  // a diamond
  maskWith(w.sprite("square", "showcase/tile", {0, 0}, {3, 3}, {1, 0, 0, 1}), &box,
           engine::MaskInteraction::insideMask);
  const Shot s = w.draw();
  EXPECT_EQ(s.at(px(0, 1.3f)), kRed);   // the diamond's top point reaches 1.41
  EXPECT_EQ(s.at(px(1, 1)), kWhite);    // the square's corner region is cut away
  EXPECT_EQ(s.at(px(0.6f, 0.6f)), kRed);
}

namespace {

engine::Image& image(engine::Object& canvas, const std::string& name, glm::vec2 at, glm::vec2 size,
                     engine::Color color, const std::string& picture = "") {
  engine::Object& o = canvas.engine().create(name, &canvas);
  o.transform().setLocalPosition({at, 0});
  auto& img = o.add<engine::Image>();
  img.size = size;
  img.color = color;
  img.sprite.name = picture;
  return img;
}

}  // namespace

TEST(Ui, FillsShowTheirAmount) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  engine::Object& canvas = w.canvas();
  auto& h = image(canvas, "h", {-4, 2}, {4, 1}, {1, 0, 0, 1});
  h.fillMethod = engine::FillMethod::horizontal;
  h.setFillAmount(0.6f);
  auto& v = image(canvas, "v", {2, 2}, {1, 4}, {1, 0, 0, 1});
  v.fillMethod = engine::FillMethod::vertical;
  v.setFillAmount(0.25f);
  auto& r = image(canvas, "r", {-4, -2.5f}, {2, 2}, {1, 0, 0, 1});
  r.fillMethod = engine::FillMethod::radial;
  r.setFillAmount(0.5f);
  auto& none = image(canvas, "none", {3, -2.5f}, {2, 2}, {1, 0, 0, 1});
  none.setFillAmount(0);
  const Shot s = w.draw();
  // Horizontal: from x -6 up to -6 + 0.6 * 4 = -3.6.
  EXPECT_EQ(s.at(px(-3.75f, 2)), kRed);
  EXPECT_EQ(s.at(px(-3.45f, 2)), kWhite);
  // Vertical: from y 0 up to 0 + 0.25 * 4 = 1.
  EXPECT_EQ(s.at(px(2, 0.85f)), kRed);
  EXPECT_EQ(s.at(px(2, 1.15f)), kWhite);
  // Radial half, clockwise from twelve: the right half.
  EXPECT_EQ(s.at(px(-3.5f, -2)), kRed);
  EXPECT_EQ(s.at(px(-4.5f, -2)), kWhite);
  EXPECT_EQ(s.at(px(-3.5f, -3)), kRed);
  EXPECT_EQ(s.count(static_cast<int>(px(2, 0).x), static_cast<int>(px(0, -1.5f).y), static_cast<int>(px(4, 0).x),
                    static_cast<int>(px(0, -3.5f).y), kRed, 60),
            0);
}

TEST(Ui, APanelWaitingBelowTheViewCostsNoPictureUntilItComesIn) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  engine::Object& canvas = w.canvas();
  engine::Image& panel = image(canvas, "panel", {0, -7}, {10, 3}, {1, 1, 1, 1}, "showcase/stripes");
  w.draw();
  EXPECT_EQ(w.frontend.sprites().stats().rasterized, 0u);
  panel.transform().setLocalPosition({0, -3.5f, 0});
  const Shot in = w.draw();
  EXPECT_GE(w.frontend.sprites().stats().rasterized, 1u);
  EXPECT_NE(in.at(px(0, -3.5f)), kWhite);
}

TEST(Ui, ButtonsThatCannotBePressedAreDimmed) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  engine::Object& canvas = w.canvas();
  auto& on = image(canvas, "on", {-2, 0}, {2, 1}, {0.2f, 0.4f, 0.8f, 1});
  on.object().add<engine::Button>().interactable = true;
  auto& off = image(canvas, "off", {2, 0}, {2, 1}, {0.2f, 0.4f, 0.8f, 1});
  off.object().add<engine::Button>().interactable = false;
  const Shot s = w.draw();
  EXPECT_LE(s.at(px(-2, 0)).distance(rgbOf(0.2f, 0.4f, 0.8f)), 1);
  const Rgb dim = s.at(px(2, 0));
  const Rgb want = rgbOf(0.2f * salon::desktop::kDimmedRgb * salon::desktop::kDimmedAlpha + (1 - salon::desktop::kDimmedAlpha),
                         0.4f * salon::desktop::kDimmedRgb * salon::desktop::kDimmedAlpha + (1 - salon::desktop::kDimmedAlpha),
                         0.8f * salon::desktop::kDimmedRgb * salon::desktop::kDimmedAlpha + (1 - salon::desktop::kDimmedAlpha));
  EXPECT_LE(dim.distance(want), 2) << dim;
}

TEST(Ui, CanvasesDrawOverTheWorldInTheirOrder) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  w.sprite("world", "showcase/tile", {0, 0}, {4, 4}, {0, 0, 1, 1}, 100);
  engine::Object& front = w.canvas();
  front.get<engine::Canvas>()->order = 2;
  image(front, "front", {0.5f, 0}, {1, 1}, {0, 1, 0, 1});
  engine::Object& back = w.canvas();
  back.get<engine::Canvas>()->order = 1;
  image(back, "back", {0, 0}, {1, 1}, {1, 0, 0, 1});
  // The canvas ignores the camera: moving it moves the world, not the UI.
  w.camera->object().transform().setLocalPosition({3, 0, -10});
  const Shot s = w.draw();
  EXPECT_EQ(s.at(px(-0.3f, 0)), kRed);
  EXPECT_EQ(s.at(px(0.3f, 0)), Rgb({0, 255, 0}));
  EXPECT_EQ(s.at(px(-1.5f, 0)), kBlue);  // the world sprite, 3 units to the left on screen
  EXPECT_EQ(s.at(px(1.5f, 0)), kWhite);
}

TEST(Ui, TextIsDrawnInsideItsBoxInItsColour) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  engine::Object& canvas = w.canvas();
  engine::Object& o = w.engine.create("label", &canvas);
  o.transform().setLocalPosition({-2, 1, 0});
  auto& t = o.add<engine::Text>();
  t.text = "Polish";
  t.fontSize = 0.8f;
  t.size = {5, 1.2f};
  t.color = {0.6f, 0.1f, 0.4f, 1};
  const Shot s = w.draw();
  const Rgb ink = rgbOf(0.6f, 0.1f, 0.4f);
  const glm::vec2 lo = px(-4.5f, 1.6f), hi = px(0.5f, 0.4f);
  const int inBox = s.count(static_cast<int>(lo.x), static_cast<int>(lo.y), static_cast<int>(hi.x),
                            static_cast<int>(hi.y), ink, 8);
  EXPECT_GT(inBox, 300);
  EXPECT_EQ(s.count(0, 0, s.w, s.h, ink, 8), inBox);  // nothing outside the box
  t.text.clear();
  const Shot empty = w.draw();
  EXPECT_EQ(empty.count(0, 0, s.w, s.h, ink, 8), 0);
}

TEST(Letterbox, TheViewKeepsItsAspectAndTheEngineItsSize) {
  Offscreen w(1500, 800);  // 150 px bars left and right
  ASSERT_TRUE(w.ok);
  w.camera->background = {0, 1, 0, 1};
  const Shot s = w.draw();
  EXPECT_EQ(s.w, 1200);
  EXPECT_EQ(s.h, 800);
  EXPECT_EQ(w.engine.screenSize(), glm::vec2(1200, 800));
  // The whole window: bars, then the view.
  SDL_RenderSetViewport(w.frontend.window().renderer(), nullptr);
  const Shot whole = readBack(w.frontend.window().renderer());
  ASSERT_EQ(whole.w, 1500);
  EXPECT_NE(whole.at(75, 400), Rgb({0, 255, 0}));
  EXPECT_EQ(whole.at(151, 400), Rgb({0, 255, 0}));
  EXPECT_EQ(whole.at(1349, 400), Rgb({0, 255, 0}));
  EXPECT_NE(whole.at(1425, 400), Rgb({0, 255, 0}));
}

TEST(Pointer, MouseAndTouchReachTheEngineInViewPixels) {
  Offscreen w(1500, 800);
  ASSERT_TRUE(w.ok);
  SDL_Window* win = w.frontend.window().sdlWindow();
  const Uint32 id = SDL_GetWindowID(win);
  auto push = [&](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = id;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.x = 450;
  e.button.y = 200;
  push(e);
  w.frontend.pump(true);
  w.engine.step(kFrame);
  EXPECT_EQ(w.engine.input().pointerScreen, glm::vec2(300, 200));
  EXPECT_TRUE(w.engine.input().pointerDown);

  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = id;
  e.motion.x = 10;  // in the bar: the view's edge
  e.motion.y = 700;
  e.motion.state = SDL_BUTTON_LMASK;
  push(e);
  w.frontend.pump(true);
  w.engine.step(kFrame);
  EXPECT_EQ(w.engine.input().pointerScreen, glm::vec2(0, 700));
  EXPECT_TRUE(w.engine.input().pointerHeld);

  e = {};
  e.type = SDL_MOUSEBUTTONUP;
  e.button.windowID = id;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 750;
  e.button.y = 400;
  push(e);
  w.frontend.pump(true);
  w.engine.step(kFrame);
  EXPECT_TRUE(w.engine.input().pointerUp);
  EXPECT_EQ(w.engine.input().pointerScreen, glm::vec2(600, 400));

  // A finger: normalised window coordinates; a second finger is ignored.
  e = {};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 7;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.25f;
  push(e);
  e.tfinger.fingerId = 8;
  e.tfinger.x = 0.9f;
  push(e);
  w.frontend.pump(true);
  w.engine.step(kFrame);
  EXPECT_TRUE(w.engine.input().pointerDown);
  EXPECT_EQ(w.engine.input().pointerScreen, glm::vec2(600, 200));
  e = {};
  e.type = SDL_FINGERUP;
  e.tfinger.fingerId = 8;
  push(e);
  w.frontend.pump(true);
  w.engine.step(kFrame);
  EXPECT_TRUE(w.engine.input().pointerHeld);  // the other finger lifted
  e.tfinger.fingerId = 7;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.5f;
  push(e);
  w.frontend.pump(true);
  w.engine.step(kFrame);
  EXPECT_TRUE(w.engine.input().pointerUp);

  // A quick click: press and release arrive together, the engine sees them a frame apart.
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 300;
  e.button.y = 300;
  push(e);
  e.type = SDL_MOUSEBUTTONUP;
  push(e);
  w.frontend.pump(true);
  w.engine.step(kFrame);
  EXPECT_TRUE(w.engine.input().pointerDown);
  w.frontend.pump(true);
  w.engine.step(kFrame);
  EXPECT_TRUE(w.engine.input().pointerUp);
  EXPECT_EQ(w.engine.input().pointerScreen, glm::vec2(150, 300));

  // Without input (a script drives the pointer), window events leave the engine alone.
  w.engine.setPointer({{42, 42}, false});
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = id;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 900;
  e.button.y = 100;
  push(e);
  w.frontend.pump(false);
  w.engine.step(kFrame);
  EXPECT_EQ(w.engine.input().pointerScreen, glm::vec2(42, 42));
  EXPECT_FALSE(w.engine.input().pointerHeld);
}

TEST(SpriteCache, ASlowlyScalingSpriteIsNotRasterizedEveryFrame) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  engine::Object& o = w.sprite("growing", "showcase/bottle", {0, 0}, {1, 1.6f});
  w.draw();
  const uint64_t first = w.frontend.sprites().stats().rasterized;
  EXPECT_EQ(first, 1u);
  for (int i = 1; i <= 60; ++i) {  // 1.0 -> 1.12 over a second
    o.transform().setLocalScale(glm::vec3(1 + 0.002f * i));
    w.draw();
  }
  EXPECT_LE(w.frontend.sprites().stats().rasterized - first, 1u);
  // Far bigger: a sharper picture, not a blurred small one.
  o.transform().setLocalScale(glm::vec3(3));
  w.draw();
  EXPECT_EQ(w.frontend.sprites().stats().rasterized - first, 2u);
}

TEST(SpriteCache, UnusedTexturesAreFreed) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  engine::Object& o = w.sprite("s", "showcase/star", {0, 0}, {1, 1});
  w.draw();
  ASSERT_EQ(w.frontend.sprites().stats().pictures, 1u);
  o.setActive(false);
  for (int i = 0; i < 700; ++i) w.frontend.draw();
  EXPECT_EQ(w.frontend.sprites().stats().pictures, 0u);
}

TEST(Masks, AStillGroupIsNotRedoneButAnyChangeShows) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  engine::Object& below = w.sprite("below", "showcase/tile", {0, 0}, {6, 6}, {0, 0, 1, 1}, 0);
  auto& round = addMask(w.engine, "showcase/circle", {0, 0}, {3, 3});
  engine::Object& red = w.sprite("red", "showcase/tile", {0, 0}, {2, 2}, {1, 0, 0, 1}, 1);
  maskWith(red, &round, engine::MaskInteraction::insideMask);
  auto rebuilds = [&] { return w.frontend.scene().stats().maskedRebuilds; };

  Shot s = w.draw();
  EXPECT_EQ(s.at(px(0, 0)), kRed);
  s = w.draw();
  EXPECT_EQ(rebuilds(), 0);
  EXPECT_EQ(s.at(px(0, 0)), kRed);

  // What lies below may change freely: the kept picture goes over whatever is there.
  below.get<engine::SpriteRenderer>()->color = {0, 1, 0, 1};
  s = w.draw();
  EXPECT_EQ(rebuilds(), 0);
  EXPECT_EQ(s.at(px(0, 0)), kRed);
  EXPECT_EQ(s.at(px(2, 0)), Rgb({0, 255, 0}));

  // The masked sprite changes colour, then moves.
  red.get<engine::SpriteRenderer>()->color = {1, 1, 0, 1};
  s = w.draw();
  EXPECT_EQ(rebuilds(), 1);
  EXPECT_EQ(s.at(px(0, 0)), Rgb({255, 255, 0}));
  red.transform().setLocalPosition({1, 0, 0});  // now half outside the mask
  s = w.draw();
  EXPECT_EQ(rebuilds(), 1);
  EXPECT_EQ(s.at(px(1.8f, 0)), Rgb({0, 255, 0}));  // clipped by the mask's edge at 1.5
  EXPECT_EQ(s.at(px(1.2f, 0)), Rgb({255, 255, 0}));
  EXPECT_EQ(s.at(px(-0.5f, 0)), Rgb({0, 255, 0}));

  // The mask moves: the sprite follows its new outline.
  round.object().transform().setLocalPosition({1, 0, 0});
  s = w.draw();
  EXPECT_EQ(rebuilds(), 1);
  EXPECT_EQ(s.at(px(1.8f, 0)), Rgb({255, 255, 0}));
  // And the camera moves: everything on screen moves with it.
  w.camera->object().transform().setLocalPosition({1, 0, -10});
  s = w.draw();
  EXPECT_EQ(rebuilds(), 1);
  EXPECT_EQ(s.at(px(0.8f, 0)), Rgb({255, 255, 0}));
  EXPECT_EQ(s.at(px(-1.5f, 0)), Rgb({0, 255, 0}));
}

TEST(Drawing, LargePicturesComeOutWholeOnTheSoftwareRenderer) {
  // SDL's software renderer misplaces the texture of big textured triangles; they go
  // out in pieces. A view-sized ellipse must keep its outline on both halves of its quad.
  Offscreen w;
  ASSERT_TRUE(w.ok);
  w.sprite("backdrop", "showcase/circle", {0, 0}, {15, 10}, {0, 0, 1, 1});
  engine::Object& canvas = w.canvas();
  auto& dial = image(canvas, "dial", {0, 0}, {6, 6}, {1, 0, 0, 1}, "showcase/circle");
  dial.fillMethod = engine::FillMethod::radial;
  dial.setFillAmount(0.5f);
  const Shot s = w.draw();
  int wrong = 0, checked = 0;
  for (float y = -4.9f; y <= 4.9f; y += 0.2f)
    for (float x = -7.4f; x <= 7.4f; x += 0.2f) {
      const float e = (x / 7.5f) * (x / 7.5f) + (y / 5) * (y / 5), d = std::sqrt(x * x + y * y);
      Rgb want;
      if (d < 2.9f && x > 0.1f) want = kRed;                           // the dial's right half
      else if (d < 3.1f && x > -0.1f) continue;                        // its edges
      else if (e < 0.95f) want = kBlue;                                // inside the ellipse
      else if (e > 1.05f) want = kWhite;                               // outside it
      else continue;
      ++checked;
      if (s.at(px(x, y)) != want) ++wrong;
    }
  EXPECT_GT(checked, 2000);
  EXPECT_EQ(wrong, 0);
}

namespace {

// Sixty overlapping, half-transparent tiles; tile `moving` sits `shift` to the right.
void crowd(Offscreen& w, int moving = -1, float shift = 0) {
  for (int i = 0; i < 60; ++i) {
    const float x = -6 + (i % 12) * 1.05f + (i == moving ? shift : 0), y = -3 + (i / 12) * 1.4f;
    // Neighbours differ in colour, so that drawing them in the wrong order shows.
    static const engine::Color palette[5] = {
        {0.9f, 0.2f, 0.3f, 0.7f}, {0.2f, 0.5f, 0.9f, 0.7f}, {0.3f, 0.8f, 0.3f, 0.7f}, {0.9f, 0.8f, 0.1f, 0.7f},
        {0.6f, 0.2f, 0.8f, 0.7f}};
    engine::Object& o = w.sprite("tile " + std::to_string(i), i % 3 ? "showcase/tile" : "showcase/star", {x, y},
                                 {1.6f, 1.6f}, palette[i % 5]);
    o.transform().setLocalEulerAngles({0, 0, static_cast<float>(i * 23 % 90)});
  }
}


}  // namespace

TEST(StillRuns, ACrowdThatHoldsStillComesFromOneKeptPictureThatLooksTheSame) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  crowd(w);
  const Shot direct = w.draw();
  EXPECT_EQ(w.frontend.scene().stats().keptRuns, 0);
  EXPECT_EQ(w.frontend.scene().stats().sprites, 60);
  int frames = 1;
  while (w.frontend.scene().stats().keptRuns == 0 && frames < 100) {
    w.draw();
    ++frames;
  }
  EXPECT_LE(frames, 2 * salon::desktop::SceneDrawer::kStillFrames + 2);
  EXPECT_EQ(w.frontend.scene().stats().runRebuilds, 1);
  const Shot kept = w.draw();
  EXPECT_EQ(w.frontend.scene().stats().keptRuns, 1);
  EXPECT_EQ(w.frontend.scene().stats().runRebuilds, 0);  // made once, then reused
  EXPECT_EQ(w.frontend.scene().stats().sprites, 60);
  EXPECT_LE(differing(direct, kept), kEdgePixels);
}

TEST(StillRuns, ASpriteThatMovesAmongStillOnesKeepsItsPlaceInTheOrder) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  crowd(w);
  for (int i = 0; i < 3 * salon::desktop::SceneDrawer::kStillFrames; ++i) w.draw();
  ASSERT_EQ(w.frontend.scene().stats().keptRuns, 1);
  // Tile 30 starts to slide over its left neighbour: it is drawn between the still
  // tiles before and after it, as the order says.
  engine::Object* moving = w.engine.find("tile 30");
  ASSERT_NE(moving, nullptr);
  Shot now;
  for (int f = 1; f <= 5; ++f) {
    moving->transform().setLocalPosition(moving->transform().localPosition() - glm::vec3(0.1f, 0, 0));
    now = w.draw();
  }
  Offscreen fresh;
  ASSERT_TRUE(fresh.ok);
  crowd(fresh, 30, -0.5f);
  EXPECT_LE(differing(now, fresh.draw()), kEdgePixels);
  // Still again: in time it joins a kept picture once more.
  for (int i = 0; i < 4 * salon::desktop::SceneDrawer::kStillFrames; ++i) now = w.draw();
  EXPECT_EQ(w.frontend.scene().stats().keptRuns, 1);
  EXPECT_LE(differing(now, fresh.draw()), kEdgePixels);
}

TEST(StillRuns, AFewStillSpritesAreKeptOnlyWhenTheyCoverTheirRectangleManyTimesOver) {
  struct Case {
    const char* what;
    glm::vec2 size;  // of the picture over the whole-view background
    int kept;
  };
  const Case cases[] = {
      {"a picture over most of the background, as a hand over a table", {12, 8}, 1},
      {"a small picture in a corner: its rectangle is mostly background alone", {1, 1}, 0},
  };
  for (const Case& c : cases) {
    Offscreen w;
    ASSERT_TRUE(w.ok);
    w.sprite("background", "showcase/stripes", {0, 0}, {15, 10}, {1, 1, 1, 0.8f});
    w.sprite("over", "showcase/bottle", {c.size.x / 2 - 7, 0}, c.size, {1, 1, 1, 0.9f}, 1);
    // The small one goes in a corner, so the pair's rectangle is the whole view either way.
    if (c.size.x < 2) w.sprite("far corner", "showcase/circle", {7, 4.5f}, {0.5f, 0.5f}, {0, 0, 1, 1}, 2);
    const Shot direct = w.draw();
    Shot later;
    for (int i = 0; i < 3 * salon::desktop::SceneDrawer::kStillFrames; ++i) later = w.draw();
    EXPECT_EQ(w.frontend.scene().stats().keptRuns, c.kept) << c.what;
    EXPECT_LE(differing(direct, later), kEdgePixels) << c.what;
  }
}

TEST(StillRuns, ARunThatChangesEveryFrameIsNeverKept) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  crowd(w);
  // A sprite joins the run every frame, as dots do under a brush.
  for (int f = 0; f < 40; ++f) {
    w.sprite("dot " + std::to_string(f), "showcase/circle", {-6 + f * 0.3f, 4}, {0.3f, 0.3f}, {1, 0, 0, 1});
    w.draw();
    EXPECT_EQ(w.frontend.scene().stats().runRebuilds, 0) << f;
  }
}

TEST(SpriteCache, BigPicturesAreMadeAwayFromTheFrameWithAStandInMeanwhile) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  w.sprite("backdrop", "showcase/circle", {0, 0}, {15, 10}, {0, 0, 1, 1});
  // An unsettled frame: the full-size picture is being made; a small preview shows.
  w.frontend.draw();
  EXPECT_EQ(w.frontend.sprites().stats().pending, 1u);
  Shot s = readBack(w.frontend.window().renderer());
  EXPECT_EQ(s.at(px(0, 0)), kBlue);
  EXPECT_EQ(s.at(px(-7.3f, 4.8f)), kWhite);
  // Settled: the real one.
  s = w.draw();
  EXPECT_EQ(w.frontend.sprites().stats().pending, 0u);
  EXPECT_EQ(w.frontend.sprites().stats().rasterized, 2u);  // the preview and the picture
  EXPECT_EQ(s.at(px(0, 0)), kBlue);
}

TEST(SpriteCache, AZoomMakesOnlyTheSizeItEndsAt) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  engine::Object& o = w.sprite("nail", "showcase/bottle", {0, 0}, {2, 3.2f});
  w.draw();
  const uint64_t before = w.frontend.sprites().stats().rasterized;
  for (int f = 1; f <= 30; ++f) {  // 1x to 2.5x in half a second, frames not waiting
    o.transform().setLocalScale(glm::vec3(1 + 0.05f * f));
    w.frontend.draw();
  }
  const Shot zoomed = w.draw();  // settled at the final size
  EXPECT_TRUE(w.frontend.sprites().settled());
  // Thirty frames, each at a new scale, pass about a dozen sizes: never more than one
  // picture a size (how many of those get made before the zoom moves on depends on how
  // free the workers are; dropping the others is tested on the worker itself).
  EXPECT_LE(w.frontend.sprites().stats().rasterized - before, 14u);
  Offscreen fresh;
  ASSERT_TRUE(fresh.ok);
  fresh.sprite("nail", "showcase/bottle", {0, 0}, {2, 3.2f}).transform().setLocalScale(glm::vec3(2.5f));
  EXPECT_LE(differing(zoomed, fresh.draw()), kEdgePixels);
}

TEST(SpriteCache, OnePictureAtTwoBigSizesSettlesAtBoth) {
  Offscreen w;
  ASSERT_TRUE(w.ok);
  w.sprite("small", "showcase/tile", {-4, 0}, {4, 4}, {1, 0, 0, 1});
  w.sprite("large", "showcase/tile", {3, 0}, {7, 7}, {0, 0, 1, 1});
  for (int f = 0; f < 5; ++f) w.frontend.draw();
  const Shot s = w.draw();
  EXPECT_TRUE(w.frontend.sprites().settled());
  EXPECT_EQ(s.at(px(-4, 0)), kRed);
  EXPECT_EQ(s.at(px(3, 0)), kBlue);
  w.frontend.draw();
  EXPECT_TRUE(w.frontend.sprites().settled());  // nothing asked again
}

TEST(Drawing, TheShowcaseKeepsItsStillMaskedGroups) {
  // Only the bottle and the particles move: the two masked groups are made once.
  Offscreen w;
  ASSERT_TRUE(w.ok);
  w.engine.assets().addSceneDir(testDataDir() + "/scenes");
  ASSERT_TRUE(w.engine.loadSceneNow("showcase"));
  int rebuilds = 0;
  for (int f = 0; f < 40; ++f) {
    w.step();
    w.frontend.draw();
    if (f >= 5) rebuilds += w.frontend.scene().stats().maskedRebuilds;
  }
  EXPECT_EQ(w.frontend.scene().stats().maskedGroups, 2);
  EXPECT_EQ(rebuilds, 0);
}

TEST(ComingScene, TheScenesPicturesAreMadeWhileTheOneBeforeItShows) {
  struct Case {
    const char* what;
    bool told;  // whether the front end is told which scene comes next
  };
  for (const Case& c : {Case{"told of it", true}, Case{"not told", false}}) {
    SCOPED_TRACE(c.what);
    Offscreen w;
    ASSERT_TRUE(w.ok);
    w.engine.assets().addSceneDir(testDataDir() + "/scenes");
    std::string coming;
    if (c.told) w.frontend.setComingScene([&](engine::Engine&) { return coming; });
    w.sprite("loading screen", "showcase/tile", {0, 0}, {15, 10});
    w.draw();
    coming = "showcase";
    for (int f = 0; f < 30; ++f) w.frontend.draw();  // a few a frame
    w.draw();  // and what is still being made, waited for
    const uint64_t asked = w.frontend.sprites().stats().requested;
    ASSERT_TRUE(w.engine.loadSceneNow("showcase"));
    w.frontend.draw();
    const uint64_t askedByTheFirstFrame = w.frontend.sprites().stats().requested - asked;
    if (c.told) {
      EXPECT_EQ(askedByTheFirstFrame, 0u);
      EXPECT_FALSE(w.frontend.sprites().missing());
      EXPECT_EQ(w.frontend.waitedMs(), 0);
    } else {
      EXPECT_GT(askedByTheFirstFrame, 0u);
    }
  }
}

TEST(HiddenPictures, APictureNotShownYetIsMadeAheadAndDrawnWithoutAWaitOnceShown) {
  struct Case {
    const char* what;
    void (*hide)(engine::Object&, bool hidden);
  };
  const Case cases[] = {
      {"an object not active yet", [](engine::Object& o, bool hidden) { o.setActive(!hidden); }},
      {"a renderer not enabled yet",
       [](engine::Object& o, bool hidden) { o.get<engine::SpriteRenderer>()->setEnabled(!hidden); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Offscreen w;
    ASSERT_TRUE(w.ok);
    w.sprite("shown", "showcase/circle", {-5, 0}, {1, 1}, {1, 0, 0, 1});
    // Big enough to be made on the workers: shown without being made ahead, its first
    // frame would wait for it.
    engine::Object& later = w.sprite("later", "showcase/tile", {2, 0}, {6, 6}, {0, 0, 1, 1});
    c.hide(later, true);
    w.draw();
    const auto& sprites = w.frontend.sprites();
    // Made a frame at a time while nothing else is: beside the circle shown, the tile.
    for (int f = 0; f < 2000 && !(sprites.stats().pictures == 2 && sprites.settled()); ++f) {
      w.frontend.draw();
      SDL_Delay(1);
    }
    ASSERT_EQ(sprites.stats().pictures, 2u);
    c.hide(later, false);
    const uint64_t asked = sprites.stats().requested, made = sprites.stats().rasterized;
    w.frontend.draw();
    EXPECT_EQ(sprites.stats().requested, asked);
    EXPECT_EQ(sprites.stats().rasterized, made);
    EXPECT_FALSE(sprites.missing());
    EXPECT_EQ(w.frontend.waitedMs(), 0);
    EXPECT_TRUE(sprites.settled());
    EXPECT_EQ(readBack(w.frontend.window().renderer()).at(px(2, 0)), kBlue);
  }
}
