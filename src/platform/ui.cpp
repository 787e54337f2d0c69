/*
 * Describes the UI components' fields, works out image rectangles for hit tests and dispatches
 * button clicks. Images and event systems join the engine's pointer from onCreate, so one whose
 * onCreate has not run is not added. A click runs the scene's bindings first and then the
 * listeners added by code, from copies taken at its start. Fill amounts pass through the same
 * clamp whether they come from the setter or from a codec reader.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/pointer.h"
#include "platform/reflect.h"
#include "platform/registry.h"

namespace engine {

SALON_COMPONENT(Canvas);
SALON_COMPONENT(Image);
SALON_COMPONENT(Button);
SALON_COMPONENT(Text);
SALON_COMPONENT(EventSystem);

const std::vector<std::pair<FillMethod, const char*>> EnumNames<FillMethod>::names = {
    {FillMethod::horizontal, "horizontal"},
    {FillMethod::vertical, "vertical"},
    {FillMethod::radial, "radial"},
};

const std::vector<std::pair<TextAlign, const char*>> EnumNames<TextAlign>::names = {
    {TextAlign::left, "left"},
    {TextAlign::center, "center"},
    {TextAlign::right, "right"},
};

void Canvas::describe(Describer& d) {
  Component::describe(d);
  d.field("order", order);
}

// ---------------------------------------------------------------- fill amount codec

std::string Codec<UnitInterval>::fromJson(void* f, const nlohmann::json& j, ValueContext& ctx) {
  // Parsed into a local first, so a failed read returns its error and leaves the field as it was.
  // A 1.7 is stored as 1 and a -0.2 as 0.
  float v = 0;
  if (auto err = Codec<float>::fromJson(&v, j, ctx); !err.empty()) return err;
  static_cast<UnitInterval*>(f)->value = UnitInterval::clamp(v);
  return {};
}

std::string Codec<UnitInterval>::fromText(void* f, std::string_view t, ValueContext& ctx) {
  float v = 0;
  if (auto err = Codec<float>::fromText(&v, t, ctx); !err.empty()) return err;
  static_cast<UnitInterval*>(f)->value = UnitInterval::clamp(v);
  return {};
}

std::string Codec<UnitInterval>::toText(const void* f) {
  return codec::formatNumber(static_cast<const UnitInterval*>(f)->value);
}

const FieldCodec Codec<UnitInterval>::codec{"number", fromJson, fromText, toText, codec::noRemap};

// ---------------------------------------------------------------- image

void Image::setFillAmount(float v) { fillAmount_.value = UnitInterval::clamp(v); }

glm::vec2 Image::rectCenter() const { return glm::vec2(transform().position()); }

glm::vec2 Image::rectSize() const {
  // A mirrored object has a negative scale; without abs its half size would be negative and
  // contains() would reject every point. Size 2 at scale -1.5 gives 3.
  const glm::vec3 s = transform().lossyScale();
  return {std::abs(size.x * s.x), std::abs(size.y * s.y)};
}

bool Image::contains(glm::vec2 p) const {
  const glm::vec2 c = rectCenter();
  const glm::vec2 h = rectSize() * 0.5f;
  return p.x >= c.x - h.x && p.x <= c.x + h.x && p.y >= c.y - h.y && p.y <= c.y + h.y;
}

Canvas* Image::canvas() const {
  // The nearest Canvas decides: when it is disabled the result is null, even if an enabled one
  // sits higher up.
  for (Object* o = &object(); o; o = o->parent())
    if (auto* c = o->get<Canvas>()) return c->enabled() ? c : nullptr;
  return nullptr;
}

void Image::onCreate() { engine().pointer().addImage(*this); }

void Image::describe(Describer& d) {
  Component::describe(d);
  d.field("sprite", sprite)
      .field("color", color)
      .field("size", size)
      .field("fillMethod", fillMethod)
      .field("fillAmount", fillAmount_)
      .field("raycastTarget", raycastTarget);
}

// ---------------------------------------------------------------- button

int Button::addListener(std::function<void()> fn) {
  // Ids count up and are not reissued after a removal, so a stale id cannot remove a newer
  // listener.
  const int id = nextListener_++;
  listeners_.emplace_back(id, std::move(fn));
  return id;
}

void Button::removeListener(int id) {
  std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

void Button::removeAllListeners() { listeners_.clear(); }

void Button::click() {
  if (!interactable || !isActiveAndEnabled()) return;
  // The scene's bindings, then the listeners as they were when the click began: a
  // listener that adds or removes listeners changes the next click, not this one.
  const std::vector<Binding> bindings = onClick;
  const auto listeners = listeners_;
  // Copied now because a binding may destroy the button, and its error is logged after that.
  const std::string name = object().name();
  Engine& e = engine();
  Ref<Button> self(this);
  for (const Binding& b : bindings) {
    if (!self) return;
    if (b.empty()) continue;
    if (auto err = invoke(b); !err.empty()) e.log().error("Button on \"" + name + "\": " + err);
  }
  for (auto& [id, fn] : listeners) {
    if (!self) break;  // destroyed by an earlier one: no more of its callbacks
    // An empty std::function would throw when called.
    if (fn) fn();
  }
}

void Button::describe(Describer& d) {
  Component::describe(d);
  d.field("interactable", interactable).field("onClick", onClick);
  d.op("click", &Button::click);
}

// ---------------------------------------------------------------- text, event system

void Text::describe(Describer& d) {
  Component::describe(d);
  d.field("text", text).field("fontSize", fontSize).field("color", color).field("align", align).field("size", size);
}

void EventSystem::onCreate() { engine().pointer().addEventSystem(*this); }

}  // namespace engine
