// The orthographic camera: screen pixels to world and back.
#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/engine.h"

using namespace engine;

namespace {
// A tagged camera on a fresh engine. The aspect of 1.5 matches the 1200 x 800 screen the first
// test counts on; the tag is what lets mainCamera find it.
struct CameraScene {
  Engine e;
  Camera* cam;
  explicit CameraScene(glm::vec3 at = {0, 0, -10}) {
    Object& o = e.create("Main Camera");
    o.setTag("MainCamera");
    o.transform().setLocalPosition(at);
    cam = &o.add<Camera>();
    cam->aspect = 1.5f;
  }
};
}  // namespace

// Worked through for pixel (300, 600) with the camera at (2, -1): x = 2 + (300/1200 - 0.5) * 15 =
// -1.75 and y = -1 + (0.5 - 600/800) * 10 = -3.5. The y term is reversed because pixels count
// downwards.
TEST(CameraConversion, ScreenEdgesAreTheViewEdges) {
  CameraScene s({2, -1, -10});
  struct Case {
    glm::vec2 screen;
    glm::vec2 world;
  };
  // 1200 x 800 pixels, y down; the view is 15 x 10 world units around the camera.
  for (const Case& k : {Case{{0, 0}, {-5.5f, 4}}, Case{{1200, 800}, {9.5f, -6}}, Case{{600, 400}, {2, -1}},
                        Case{{300, 600}, {-1.75f, -3.5f}}}) {
    const glm::vec3 w = s.cam->screenToWorld(k.screen);
    EXPECT_NEAR(w.x, k.world.x, 1e-4) << k.screen.x << "," << k.screen.y;
    EXPECT_NEAR(w.y, k.world.y, 1e-4) << k.screen.x << "," << k.screen.y;
    EXPECT_NEAR(w.z, -10, 1e-6);  // depth 0: the camera's own plane
  }
  EXPECT_EQ(s.e.mainCamera(), s.cam);
}

TEST(CameraConversion, RoundTripWithAspectOneAndAHalf) {
  struct Case {
    glm::vec2 screenSize;
    glm::vec3 camera;
    float halfHeight;
  };
  // The 1920 x 1080 case has a screen ratio other than 1.5 on purpose: the view's width follows
  // the camera's aspect, not the screen.
  for (const Case& k : {Case{{1200, 800}, {0, 0, -10}, 5}, Case{{1200, 800}, {3.5f, -2, -10}, 5},
                        Case{{600, 400}, {0, 0, -10}, 2.5f}, Case{{1920, 1080}, {-1, 1, -10}, 5}}) {
    CameraScene s(k.camera);
    s.e.setScreenSize(k.screenSize);
    s.cam->halfHeight = k.halfHeight;
    EXPECT_FLOAT_EQ(s.cam->halfWidth(), k.halfHeight * 1.5f);
    // The last point lies outside every view used here, so the conversions must not clamp to the
    // screen. Only x and y are compared, since the way back lands on the camera's plane, not at
    // the point's depth.
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(-7.4f, 4.9f, 0), glm::vec3(3.67f, -2.19f, 0), glm::vec3(20, -20, 0)}) {
      const glm::vec2 screen = s.cam->worldToScreen(p);
      const glm::vec3 back = s.cam->screenToWorld(screen);
      EXPECT_NEAR(back.x, p.x, 1e-4);
      EXPECT_NEAR(back.y, p.y, 1e-4);
    }
    // Moving the pointer by a screen fraction moves the world point by the same view fraction.
    const glm::vec3 a = s.cam->screenToWorld({0, 0});
    const glm::vec3 b = s.cam->screenToWorld(k.screenSize * 0.1f);
    // With a half height of 5, a tenth of the screen is 1.5 units across and 1 unit down.
    EXPECT_NEAR(b.x - a.x, 0.1f * 2 * k.halfHeight * 1.5f, 1e-4);
    EXPECT_NEAR(a.y - b.y, 0.1f * 2 * k.halfHeight, 1e-4);
  }
}

TEST(CameraConversion, MainCameraIsTheFirstActiveTaggedOne) {
  Engine e;
  EXPECT_EQ(e.mainCamera(), nullptr);
  Object& off = e.create("off");
  off.setTag("MainCamera");
  // The object stays active and only its camera component is disabled, which is enough to pass it
  // over.
  off.add<Camera>().setEnabled(false);
  Object& on = e.create("on");
  on.setTag("MainCamera");
  auto& cam = on.add<Camera>();
  EXPECT_EQ(e.mainCamera(), &cam);
}

TEST(CameraConversion, MainCameraSkipsInactiveAndCameralessOnesInHierarchyOrder) {
  Engine e;
  auto tagged = [&](const char* name, Object* parent) -> Object& {
    Object& o = e.create(name, parent);
    o.setTag("MainCamera");
    return o;
  };
  Object& first = e.create("first root");
  Object& hidden = tagged("hidden", nullptr);
  hidden.add<Camera>();
  hidden.setActive(false);
  // A tagged object without a camera must not end the search; the one after it is still found.
  tagged("no camera", nullptr);
  Object& later = tagged("later", nullptr);
  Camera& laterCam = later.add<Camera>();
  EXPECT_EQ(e.mainCamera(), &laterCam);
  // Made last, but under the first root: first in hierarchy order.
  Object& under = tagged("under the first root", &first);
  Camera& underCam = under.add<Camera>();
  EXPECT_EQ(e.mainCamera(), &underCam);
  // Switching off the root also rules out the camera on its child. No step is run between these
  // changes, so each answer must follow the hierarchy as it stands at the call.
  first.setActive(false);
  EXPECT_EQ(e.mainCamera(), &laterCam);
  // This root was created before "later", so once active it comes first again.
  hidden.setActive(true);
  EXPECT_EQ(e.mainCamera(), hidden.get<Camera>());
}
