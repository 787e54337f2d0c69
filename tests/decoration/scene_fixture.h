#pragma once
// The real decoration scene, loaded with a chosen hand, and pointer actions on it.
#include <gtest/gtest.h>

#include <string>

#include "decoration/decorationSceneScript.h"
#include "flow/GameManager.h"
#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/pointer.h"
#include "platform/registry.h"
#include "platform/ui.h"
#include "support/frame.h"
#include "support/log_capture.h"

namespace decoration_testing {

using testing_support::kFrame;

class DecorationScene : public ::testing::Test {
 protected:
  // A fresh game each time: the statics as at program start, then the hand chosen.
  void load(int hand = 1) {
    engine::resetStatics();
    salon::GameManager::Instance().handSelection = hand;
    log = std::make_unique<testing_support::LogCapture>(e.log());
    ASSERT_TRUE(e.loadSceneNow("decorationScene"));
    c = salon::decorationSceneScript::instance.get();
    ASSERT_NE(c, nullptr);
  }
  void SetUp() override { load(1); }

  salon::GameManager& game() { return salon::GameManager::Instance(); }
  engine::Object& obj(const std::string& name) {
    engine::Object* o = e.world().findAny(name);
    if (!o) ADD_FAILURE() << "no object " << name;
    return o ? *o : *e.world().findAny("decorationController");
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) e.step(kFrame);
  }
  // Whole frames of game time.
  void run(double seconds) { frames(static_cast<int>(seconds / kFrame + 0.5)); }

  glm::vec2 screenOfWorld(glm::vec2 world) { return e.mainCamera()->worldToScreen({world, 0}); }
  void pointerAt(glm::vec2 world, bool held) { e.setPointer({screenOfWorld(world), held}); }
  // Down on a world point for one frame, then up the next, as a tap.
  void tapWorld(glm::vec2 world) {
    pointerAt(world, true);
    frames(1);
    pointerAt(world, false);
    frames(1);
  }
  // A tap on the middle of an object's collider, or of its UI rectangle.
  void press(const std::string& name) {
    engine::Object& o = obj(name);
    glm::vec2 screen;
    if (auto* img = o.get<engine::Image>()) {
      screen = e.pointer().screenFromCanvas(img->rectCenter());
    } else if (auto* box = o.get<engine::BoxCollider>()) {
      const auto corners = box->worldCorners();
      screen = screenOfWorld((corners[0] + corners[2]) * 0.5f);
    } else {
      ADD_FAILURE() << name << " has neither a collider nor a UI rectangle";
      return;
    }
    e.setPointer({screen, true});
    frames(1);
    e.setPointer({screen, false});
    frames(1);
  }
  bool buttonEnabled(const std::string& name) {
    auto* b = obj(name).get<engine::SpriteButton>();
    return b && b->enabled();
  }
  bool colliderEnabled(engine::Object& o) {
    auto* b = o.get<engine::BoxCollider>();
    return b && b->enabled();
  }
  bool rendererEnabled(const std::string& name) {
    auto* r = obj(name).get<engine::SpriteRenderer>();
    return r && r->enabled();
  }
  size_t errors() const {
    size_t n = 0;
    for (auto& l : log->lines) n += l.level == engine::LogLevel::Error;
    return n;
  }
  std::vector<std::string> errorTexts() const {
    std::vector<std::string> out;
    for (auto& l : log->lines)
      if (l.level == engine::LogLevel::Error) out.push_back(l.text);
    return out;
  }
  std::vector<std::string> linesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& l : log->lines)
      if (l.text.rfind(prefix, 0) == 0) out.push_back(l.text);
    return out;
  }

  engine::Engine e;
  std::unique_ptr<testing_support::LogCapture> log;
  salon::decorationSceneScript* c = nullptr;
};

}  // namespace decoration_testing
