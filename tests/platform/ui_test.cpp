// UI components: button listeners and bindings, fill amounts, rectangles, scene fields.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine.h"
#include "platform/reflect.h"
#include "platform/registry.h"
#include "platform/scene_file.h"
#include "platform/ui.h"
#include "support/frame.h"
#include "support/log_capture.h"
#include "support/temp_data.h"

using namespace engine;
using testing_support::kFrame;

namespace {

// Gives a scene binding something to call: describe() publishes shown() under a name, and calling
// it leaves a line in the log.
struct ClickTarget : Component {
  // Not owned, and null until a test sets it, so shown() checks it before writing.
  std::vector<std::string>* out = nullptr;
  void shown() {
    if (out) out->push_back("binding");
  }
  void describe(Describer& d) override {
    // Keeps what the base class publishes; without this call the operation below would replace it
    // instead of adding to it.
    Component::describe(d);
    d.op("shown", &ClickTarget::shown);
  }
};
SALON_COMPONENT(ClickTarget);

}  // namespace

// A click runs the bindings from the scene first and then the listeners in the order they were
// added. Removing listeners, one or all, must leave the bindings in onClick alone.
TEST(ButtonListeners, AddRemoveAndOrderAfterTheSceneBindings) {
  Engine e;
  std::vector<std::string> log;
  Object& o = e.create("adsBtn");
  o.add<ClickTarget>().out = &log;
  auto& b = o.add<Button>();
  // Names an object and an operation, not a component: "shown" is found on the ClickTarget that
  // sits beside the button.
  Binding bind;
  bind.target = Ref<Object>(&o);
  bind.operation = "shown";
  b.onClick.push_back(bind);
  const int first = b.addListener([&] { log.push_back("first"); });
  b.addListener([&] { log.push_back("second"); });
  b.click();
  EXPECT_EQ(log, (std::vector<std::string>{"binding", "first", "second"}));
  log.clear();
  b.removeListener(first);
  b.removeListener(12345);  // unknown ids are ignored
  b.click();
  EXPECT_EQ(log, (std::vector<std::string>{"binding", "second"}));
  log.clear();
  b.removeAllListeners();
  b.click();
  EXPECT_EQ(log, (std::vector<std::string>{"binding"}));
}

// The check sits in click() itself, so calling it from code cannot get round a button that is
// switched off. The final count of 1 also shows that the refused clicks were not saved up for
// later.
TEST(ButtonListeners, NotInteractableOrDisabledButtonsDoNothing) {
  Engine e;
  Object& o = e.create("btn");
  auto& b = o.add<Button>();
  int n = 0;
  b.addListener([&] { ++n; });
  b.interactable = false;
  b.click();
  EXPECT_EQ(n, 0);
  b.interactable = true;
  b.setEnabled(false);
  b.click();
  EXPECT_EQ(n, 0);
  b.setEnabled(true);
  EXPECT_EQ(invoke(b, "click", std::nullopt), "");  // bindable, as scripts call it
  EXPECT_EQ(n, 1);
}

// A click works through the listeners as they were when it began: "other" still runs after the
// removal, and "added" waits for the second click. The first listener goes on using its captures
// after removing itself, so it must stay alive until it returns.
TEST(ButtonListeners, AListenerChangingTheListDuringAClick) {
  Engine e;
  Object& o = e.create("btn");
  auto& b = o.add<Button>();
  std::vector<std::string> log;
  // Declared before the listener because the id is known only once addListener() has returned; the
  // lambda holds a reference and reads the value during the click.
  int self = 0;
  self = b.addListener([&] {
    log.push_back("once");
    b.removeListener(self);  // a listener that removes itself
    b.addListener([&] { log.push_back("added"); });
  });
  b.addListener([&] { log.push_back("other"); });
  b.click();
  EXPECT_EQ(log, (std::vector<std::string>{"once", "other"}));  // changes apply from the next click
  log.clear();
  b.click();
  EXPECT_EQ(log, (std::vector<std::string>{"other", "added"}));
}

// After the first listener the button's object is destroyed, so click() has to notice this before
// going on to the next one.
TEST(ButtonListeners, AListenerThatDestroysTheButtonStopsTheRest) {
  Engine e;
  Object& o = e.create("btn");
  auto& b = o.add<Button>();
  int later = 0;
  b.addListener([&] { e.destroy(o); });
  b.addListener([&] { ++later; });
  b.click();
  EXPECT_EQ(later, 0);
  // Runs a frame after the destruction, still inside the test, so trouble in the engine's handling
  // of the destroyed object shows here.
  e.step(kFrame);
}

// Writes the same values through the setter, the text form used by scripts and the JSON form used
// by scenes. All three have to apply the same limits, with NaN taken as 0.
TEST(ImageFill, KeptWithinZeroAndOneHoweverItIsWritten) {
  struct Case {
    float written;
    float kept;
  };
  const std::vector<Case> cases{{0.3f, 0.3f}, {-0.1f, 0}, {1.7f, 1}, {0, 0}, {1, 1}, {NAN, 0}, {-INFINITY, 0}};
  Engine e;
  auto& img = e.create("Image").add<Image>();
  Reflection r = Reflection::of(img);
  const FieldRef* field = r.field("fillAmount");
  ASSERT_NE(field, nullptr);
  testing_support::TempData data;
  Assets assets(data.path());
  // The codecs need a context for looking up objects and assets. A number needs no lookup, so each
  // answer here can be empty.
  struct NoContext : ValueContext {
    Object* objectById(const std::string&) override { return nullptr; }
    Object* objectByName(const std::string&) override { return nullptr; }
    bool hasSprite(const std::string&) override { return false; }
    bool hasClip(const std::string&) override { return false; }
    std::string checkOperation(Object&, const std::string&, const std::string&) override { return ""; }
  } ctx;
  for (const Case& k : cases) {
    img.setFillAmount(k.written);
    EXPECT_FLOAT_EQ(img.fillAmount(), k.kept) << "set " << k.written;
    // JSON has no form for NaN or infinity, so those values go through the setter alone.
    if (std::isfinite(k.written)) {
      // Resets to a value that no row expects, so a codec that wrote nothing could not pass on the
      // result of the write before it.
      img.setFillAmount(0.5f);
      EXPECT_EQ(field->codec->fromText(field->field, codec::formatNumber(k.written), ctx), "");
      EXPECT_FLOAT_EQ(img.fillAmount(), k.kept) << "script " << k.written;
      img.setFillAmount(0.5f);
      EXPECT_EQ(field->codec->fromJson(field->field, nlohmann::json(k.written), ctx), "");
      EXPECT_FLOAT_EQ(img.fillAmount(), k.kept) << "scene " << k.written;
    }
  }
  // A shine bar losing 0.1 per touch stays at 0.
  img.setFillAmount(1);
  // Twelve steps and not ten, because repeated subtraction of 0.1f need not land exactly on 0. The
  // extra steps go below it and are held at 0, which allows the exact comparison.
  for (int i = 0; i < 12; ++i) img.setFillAmount(img.fillAmount() - 0.1f);
  EXPECT_EQ(img.fillAmount(), 0);
  EXPECT_NE(field->codec->fromText(field->field, "full", ctx), "");
}

// The panel's position and scale apply to the bar: its centre is at 2 + 1 * 2 = 4, and its size is
// 3 * 2 by 2 * 0.5, or 6 by 1. The rectangle thus spans 1 to 7 across and 0.5 to 1.5 upwards, and
// the points tested lie just inside or outside those edges.
TEST(ImageRect, PositionAndSizeTimesScaleInCanvasUnits) {
  Engine e;
  Object& canvas = e.create("Canvas");
  canvas.add<Canvas>();
  Object& panel = e.create("panel", &canvas);
  panel.transform().setLocalPosition({2, 1, 0});
  panel.transform().setLocalScale({2, 0.5f, 1});
  Object& bar = e.create("bar", &panel);
  bar.transform().setLocalPosition({1, 0, 0});  // 2 to the right once scaled
  auto& img = bar.add<Image>();
  img.size = {3, 2};
  EXPECT_EQ(img.canvas(), canvas.get<Canvas>());
  EXPECT_NEAR(img.rectCenter().x, 4, 1e-5);
  EXPECT_NEAR(img.rectCenter().y, 1, 1e-5);
  EXPECT_NEAR(img.rectSize().x, 6, 1e-5);
  EXPECT_NEAR(img.rectSize().y, 1, 1e-5);
  EXPECT_TRUE(img.contains({6.9f, 1.4f}));
  EXPECT_FALSE(img.contains({7.1f, 1}));
  EXPECT_FALSE(img.contains({4, 1.6f}));
  // A disabled canvas does not count, although it is still an ancestor of the image.
  canvas.get<Canvas>()->setEnabled(false);
  EXPECT_EQ(img.canvas(), nullptr);
}

// Loads one object carrying an image, a button and a text, and reads the fields back. The
// temporary directory is declared before the engine so that it outlives it.
TEST(UiFields, SceneFilesSetEveryFieldByName) {
  testing_support::TempData data;
  EngineConfig cfg;
  cfg.dataDir = data.path();
  Engine e(cfg);
  const char* text = R"json({"objects": [
    {"id": "c", "name": "Canvas", "components": [{"type": "Canvas", "order": 3}], "children": [
      {"id": "img", "name": "Image (4)", "components": [
        {"type": "Image", "sprite": "dot", "color": [1, 0.5, 0, 0.25], "size": [2, 0.5],
         "fillMethod": "radial", "fillAmount": 4, "raycastTarget": false},
        {"type": "Button", "interactable": false, "onClick": [{"target": {"ref": "img"}, "operation": "click"}]},
        {"type": "Text", "text": "Hello", "fontSize": 0.8, "color": [0, 0, 0, 1], "align": "left", "size": [5, 2],
         "enabled": false}]}]},
    {"id": "es", "name": "EventSystem", "components": [{"type": "EventSystem"}]}]})json";
  SceneFileResult r = parseSceneText(e.world(), e.assets(), "ui", text);
  ASSERT_EQ(r.error, "");
  // Parsing hands over the root objects without placing them in the world; adopt() takes ownership
  // of this one. The check of r.error comes first because roots[0] may not exist after a failure.
  Object& root = e.world().adopt(std::move(r.roots[0]));
  EXPECT_EQ(root.get<Canvas>()->order, 3);
  Object& o = *root.children()[0];
  auto* img = o.get<Image>();
  EXPECT_EQ(img->sprite.name, "dot");
  EXPECT_EQ(img->color, (Color{1, 0.5f, 0, 0.25f}));
  EXPECT_EQ(img->size, glm::vec2(2, 0.5f));
  EXPECT_EQ(img->fillMethod, FillMethod::radial);
  // The scene says 4, so loading a file goes through the same limit as setFillAmount().
  EXPECT_EQ(img->fillAmount(), 1);
  EXPECT_FALSE(img->raycastTarget);
  auto* b = o.get<Button>();
  EXPECT_FALSE(b->interactable);
  ASSERT_EQ(b->onClick.size(), 1u);
  EXPECT_EQ(b->onClick[0].operation, "click");
  auto* t = o.get<Text>();
  EXPECT_EQ(t->text, "Hello");
  EXPECT_FLOAT_EQ(t->fontSize, 0.8f);
  EXPECT_EQ(t->align, TextAlign::left);
  EXPECT_EQ(t->size, glm::vec2(5, 2));
  EXPECT_FALSE(t->enabled());

  // A wrong enum name is refused with the names it accepts.
  SceneFileResult bad = parseSceneText(e.world(), e.assets(), "bad",
                                       R"json({"objects": [{"id": "x", "components": [{"type": "Text", "align": "middle"}]}]})json");
  EXPECT_NE(bad.error.find("align"), std::string::npos);
  EXPECT_NE(bad.error.find("center"), std::string::npos);
}
