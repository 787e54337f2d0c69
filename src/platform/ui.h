#pragma once
// UI: a canvas drawn on top of the scene, in canvas units: the view of a camera at the
// origin with half-height 5 and aspect 1.5 (x in -7.5..7.5, y in -5..5, y up).
// A UI element's rectangle is its object's position, `size` times its scale.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"

namespace engine {

// A number kept within 0..1 however it is written (code, scene file or script).
struct UnitInterval {
  float value = 1;
  static float clamp(float v) { return v > 1 ? 1 : (v >= 0 ? v : 0); }  // NaN reads as 0
};

class Canvas final : public Component {
 public:
  int order = 0;  // canvases with higher order are drawn later
  void describe(Describer& d) override;
};

enum class FillMethod { horizontal, vertical, radial };

class Image final : public Component {
 public:
  Sprite sprite;
  Color color;
  glm::vec2 size{1, 1};
  FillMethod fillMethod = FillMethod::horizontal;
  bool raycastTarget = true;  // takes the pointer

  float fillAmount() const { return fillAmount_.value; }
  void setFillAmount(float v);  // kept within 0..1

  // Rectangle in canvas units: centre and full size.
  glm::vec2 rectCenter() const;
  glm::vec2 rectSize() const;
  bool contains(glm::vec2 canvasPoint) const;
  // The nearest enabled Canvas on this object or above it; null when the image is not under one.
  Canvas* canvas() const;
  // Joins the pointer's UI hit test once its object is first active.
  void onCreate() override;
  void describe(Describer& d) override;

 private:
  UnitInterval fillAmount_;
};

class Button final : public Component {
 public:
  bool interactable = true;
  std::vector<Binding> onClick;  // from the scene file

  // Press listeners added by code, fired on a click after the scene's bindings.
  int addListener(std::function<void()> fn);
  void removeListener(int id);
  void removeAllListeners();
  // Fires the bindings and listeners, as a click does.
  void click();
  void describe(Describer& d) override;

 private:
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int nextListener_ = 1;
};

enum class TextAlign { left, center, right };

class Text final : public Component {
 public:
  std::string text;
  float fontSize = 0.5f;  // canvas units
  Color color{0.3f, 0.2f, 0.35f, 1};
  TextAlign align = TextAlign::center;
  glm::vec2 size{4, 1};
  void describe(Describer& d) override;
};

// While one is present and enabled, presses go to UI before colliders.
class EventSystem final : public Component {
 public:
  void onCreate() override;
  void describe(Describer& d) override { Component::describe(d); }
};

// Read and shown as a number (ui.cpp).
template <>
struct Codec<UnitInterval> {
  static std::string fromJson(void* f, const nlohmann::json& j, ValueContext& ctx);
  static std::string fromText(void* f, std::string_view t, ValueContext& ctx);
  static std::string toText(const void* f);
  static const FieldCodec codec;
};

template <>
struct EnumNames<FillMethod> {
  static const std::vector<std::pair<FillMethod, const char*>> names;
};
template <>
struct EnumNames<TextAlign> {
  static const std::vector<std::pair<TextAlign, const char*>> names;
};

}  // namespace engine
