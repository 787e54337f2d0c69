#pragma once
// Small value types that scene files and scripts name: colours, asset names, bindings.
#include <optional>
#include <string>

#include "platform/ref.h"

namespace engine {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
  static Color white(float alpha = 1) { return {1, 1, 1, alpha}; }
};

// A picture in assets/ (an SVG file, or "emoji:X" for a colour emoji). Empty: none.
struct Sprite {
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const Sprite&) const = default;
};

// A sound in assets/sounds/. Empty: none.
struct AudioClip {
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const AudioClip&) const = default;
};

class Object;

// A button's bound operation: a component type on a target object, an operation, an argument.
struct Binding {
  Ref<Object> target;
  std::string component;
  std::string operation;
  std::optional<int> argument;
  bool empty() const { return operation.empty(); }
};

}  // namespace engine
