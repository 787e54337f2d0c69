#pragma once
// Declaring fields and operations once per class, so that the scene loader, the
// scenario scripts and object copies can read and write them by name.
#include <array>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/ref.h"
#include "platform/values.h"

namespace engine {

class Object;
class Component;

// What a field value can name: objects of the file being loaded, objects of the
// scene by name (scripts), assets and operations.
class ValueContext {
 public:
  virtual ~ValueContext() = default;
  virtual Object* objectById(const std::string& id) = 0;
  virtual Object* objectByName(const std::string& name) = 0;
  virtual bool hasSprite(const std::string& name) = 0;
  virtual bool hasClip(const std::string& name) = 0;
  // Empty when `operation` is a bindable operation of the `component` type on `target`.
  virtual std::string checkOperation(Object& target, const std::string& component,
                                     const std::string& operation) = 0;
};

// Old target -> new target, for copies of a subtree.
class RemapTable {
 public:
  virtual ~RemapTable() = default;
  virtual Handled* find(const Handled* old) const = 0;
};

// Per-type functions that move a field value in and out of scene files and scripts.
struct FieldCodec {
  const char* typeName;
  // Each returns an empty string on success, or what is wrong.
  std::string (*fromJson)(void* field, const nlohmann::json& value, ValueContext& ctx);
  std::string (*fromText)(void* field, std::string_view text, ValueContext& ctx);
  std::string (*toText)(const void* field);
  void (*remap)(void* field, const RemapTable& table);
};

struct FieldRef {
  void* field;
  const FieldCodec* codec;
};

template <class T>
struct Codec;  // specialised in codecs.h for every supported field type

// Names for enum values, for enums used as fields.
template <class E>
struct EnumNames;

using Operation = std::function<void(Component&, std::optional<int>)>;

class Describer {
 public:
  virtual ~Describer() = default;

  template <class T>
  Describer& field(const char* name, T& value) {
    onField(name, FieldRef{&value, &Codec<std::remove_cv_t<T>>::codec});
    return *this;
  }
  template <class C>
  Describer& op(const char* name, void (C::*fn)()) {
    onOperation(name, [fn](Component& c, std::optional<int>) { (static_cast<C&>(c).*fn)(); }, false);
    return *this;
  }
  template <class C>
  Describer& op(const char* name, void (C::*fn)(int)) {
    onOperation(
        name, [fn](Component& c, std::optional<int> arg) { (static_cast<C&>(c).*fn)(arg.value_or(0)); },
        true);
    return *this;
  }

 protected:
  virtual void onField(const char* name, FieldRef ref) {}
  virtual void onOperation(const char* name, Operation op, bool takesArgument) {}
};

}  // namespace engine
