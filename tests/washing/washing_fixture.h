#pragma once
// Small worlds built in code for the washing tools: a camera, spots, tools and the
// named parts their branches reach, plus pointer gestures at world points.
#include <gtest/gtest.h>

#include <string>

#include "../support/log_capture.h"
#include "ads/DravikAds.h"
#include "flow/GameManager.h"
#include "flow/LoadingScene.h"
#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/frame.h"
#include "washing/Drag.h"
#include "washing/colliderScript.h"
#include "washing/washingHandScript.h"

namespace washing_test {

using testing_support::kFrame;

class WashingWorld : public ::testing::Test {
 protected:
  WashingWorld() : log(e.log()) {
    engine::Object& cam = e.create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -10});
    cam.add<engine::Camera>();
  }

  salon::GameManager& gm() { return salon::GameManager::Instance(); }

  // A sprite with a box collider: a spot on the hand.
  engine::Object& spot(const std::string& name, const std::string& tag, glm::vec2 at, float alpha,
                       glm::vec2 size = {0.5f, 0.5f}) {
    engine::Object& o = e.create(name);
    o.setTag(tag);
    o.transform().setPosition({at, 0});
    o.add<engine::SpriteRenderer>().color = engine::Color::white(alpha);
    o.add<engine::BoxCollider>().size = size;
    return o;
  }
  // A tool on top of everything, with a trigger box.
  engine::Object& tool(const std::string& name, glm::vec2 at, glm::vec2 size = {0.5f, 0.5f}) {
    engine::Object& o = e.create(name);
    o.transform().setPosition({at, 0});
    o.add<engine::SpriteRenderer>().order = 10;
    auto& box = o.add<engine::BoxCollider>();
    box.size = size;
    box.isTrigger = true;
    return o;
  }
  engine::ParticleSystem& particles(const std::string& name) {
    return e.create(name).add<engine::ParticleSystem>();
  }
  // A looping sound, so that playing() tells play() from stop().
  engine::AudioSource& sound(const std::string& name) {
    auto& a = e.create(name).add<engine::AudioSource>();
    a.clip = engine::AudioClip{"water"};
    a.loop = true;
    return a;
  }
  engine::SpriteButton& button(const std::string& name, bool enabled) {
    engine::Object& o = e.create(name);
    o.add<engine::SpriteRenderer>().setEnabled(!enabled);
    auto& b = o.add<engine::SpriteButton>();
    b.setEnabled(enabled);
    return b;
  }
  engine::Image& bar(const std::string& name, float fill) {
    auto& image = e.create(name).add<engine::Image>();
    image.setFillAmount(fill);
    return image;
  }
  // A washing controller that never ran its creation: only its sound fields matter here.
  salon::washingHandScript& controller() {
    engine::Object& o = e.create("controller");
    o.setActive(false);
    auto& c = o.add<salon::washingHandScript>();
    salon::washingHandScript::instance = &c;
    return c;
  }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) e.step(kFrame);
  }
  void run(double seconds) { step(static_cast<int>(seconds * 60 + 0.5)); }
  // Moves an object and runs a frame, so that the overlap step sees the new place.
  void place(engine::Object& o, glm::vec2 at) {
    o.transform().setPosition({at, o.transform().position().z});
    step();
  }

  glm::vec2 screenOf(glm::vec2 world) { return e.mainCamera()->worldToScreen({world, 0}); }
  void down(glm::vec2 world) {
    pointerWorld = world;
    e.setPointer({screenOf(world), true});
    step();
  }
  void drag(glm::vec2 world, int frames = 1) {
    const glm::vec2 from = pointerWorld;
    for (int i = 1; i <= frames; ++i) {
      const glm::vec2 p = from + (world - from) * (static_cast<float>(i) / frames);
      e.setPointer({screenOf(p), true});
      step();
    }
    pointerWorld = world;
  }
  void up() {
    e.setPointer({screenOf(pointerWorld), false});
    step();
  }

  size_t logged(const std::string& text) const { return log.count(text); }
  size_t errors() const {
    size_t n = 0;
    for (auto& l : log.lines) n += l.level == engine::LogLevel::Error;
    return n;
  }
  bool loggedContaining(const std::string& part) const {
    for (auto& t : log.texts())
      if (t.find(part) != std::string::npos) return true;
    return false;
  }

  engine::Engine e;
  testing_support::LogCapture log;
  glm::vec2 pointerWorld{0, 0};
};

}  // namespace washing_test
