/*
 * Moves field values between C++ objects and JSON or script text, with one Codec specialization
 * per kind of field type and its functions gathered in a static `codec` table. Fields travel as
 * void*, so the pointer must address a live object of exactly the type the codec was made for.
 * Readers return an empty string on success and an error line otherwise, and the container codecs
 * pass inner errors outward with the entry's index in front. Vectors, lists and bindings turn text
 * into JSON first and then share their JSON reader. Remapping goes down through lists and bindings
 * to the references inside them, while types that hold none use noRemap.
 */
#pragma once
// Field codecs: how each field type is read from scene files and scripts and shown.
#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "platform/describe.h"

namespace engine::codec {

std::string formatNumber(double v);
std::string describeJson(const nlohmann::json& j);
std::string parseNumber(std::string_view text, double& out);
std::string parseBool(std::string_view text, bool& out);
std::string parseJsonText(std::string_view text, nlohmann::json& out);
// How deep brackets nest outside strings. Texts nested deeper than kMaxJsonDepth are
// refused before parsing: building from them and describing them both recurse.
int jsonNesting(std::string_view text);
constexpr int kMaxJsonDepth = 256;

// `v` as an N when N holds it: a whole number within N's range for whole types, a finite
// number within N's range for the others. Casting a double that N cannot hold is undefined.
// `shown()` gives the value as the error line shows it, made only for an error.
template <class N, class Shown>
std::string narrowNumber(double v, const Shown& shown, N& out) {
  if constexpr (std::is_integral_v<N>) {
    // Infinity equals its own floor and passes this line; the range check below turns it away.
    if (v != std::floor(v)) return "expected a whole number, got " + shown();  // NaN too
    // The upper bound is max + 1, compared with <, because a 64-bit max has no exact double: it
    // rounds up to 2^63, which a <= test would let through to the cast. For a 32-bit int the bound
    // is 2147483648, so 2147483647 passes and 2147483648 does not.
    if (!(v >= static_cast<double>(std::numeric_limits<N>::min()) &&
          v < static_cast<double>(std::numeric_limits<N>::max()) + 1.0))
      return "whole number out of range: " + shown();
  } else {
    // For a float field 1e39 is finite as a double but beyond the largest float, about 3.4e38, so
    // it is refused instead of being cast.
    if (!std::isfinite(v) || std::abs(v) > static_cast<double>(std::numeric_limits<N>::max()))
      return "expected a finite number, got " + shown();
  }
  // Reached only after the checks, so `out` keeps its old value on an error. A float field still
  // rounds here: 0.1 becomes the nearest float.
  out = static_cast<N>(v);
  return {};
}

// A JSON number as an N, checked the same way. Whole numbers are compared as whole numbers,
// not through a double (which would round 2^53 + 1).
template <class N>
std::string numberFromJson(const nlohmann::json& j, N& out) {
  if (!j.is_number()) return "expected a number, got " + describeJson(j);
  if constexpr (std::is_integral_v<N>) {
    // The test is on how the JSON was written, not on its value: 3.0 is held as a floating number
    // and is refused for a whole field, while 3 is accepted.
    if (!j.is_number_integer()) return "expected a whole number, got " + describeJson(j);
    // The library keeps signed and unsigned whole numbers apart, so each is read in its own type.
    // Reading 2^63 as an int64_t would turn it negative before the check. in_range compares across
    // signedness correctly: -1 does not fit a uint32_t.
    const bool fits = j.is_number_unsigned() ? std::in_range<N>(j.get<uint64_t>()) : std::in_range<N>(j.get<int64_t>());
    if (!fits) return "whole number out of range: " + describeJson(j);
    out = j.is_number_unsigned() ? static_cast<N>(j.get<uint64_t>()) : static_cast<N>(j.get<int64_t>());
    return {};
  } else {
    return narrowNumber(j.get<double>(), [&] { return describeJson(j); }, out);
  }
}

// Lets a type whose text form is its JSON form write only fromJson. A text that fails to parse
// returns before the field is touched.
template <class T>
std::string fromJsonViaText(void* field, std::string_view text, ValueContext& ctx) {
  nlohmann::json j;
  if (auto err = parseJsonText(text, j); !err.empty()) return err;
  return Codec<T>::codec.fromJson(field, j, ctx);
}

// Fills the remap slot for types that hold no references, so a list can call its element's remap
// without asking whether there is one.
inline void noRemap(void*, const RemapTable&) {}

}  // namespace engine::codec

namespace engine {

template <>
struct Codec<bool> {
  static std::string fromJson(void* f, const nlohmann::json& j, ValueContext&) {
    if (!j.is_boolean()) return "expected true or false, got " + codec::describeJson(j);
    *static_cast<bool*>(f) = j.get<bool>();
    return {};
  }
  static std::string fromText(void* f, std::string_view t, ValueContext&) {
    return codec::parseBool(t, *static_cast<bool*>(f));
  }
  static std::string toText(const void* f) { return *static_cast<const bool*>(f) ? "true" : "false"; }
  static inline const FieldCodec codec{"bool", fromJson, fromText, toText, codec::noRemap};
};

// bool counts as arithmetic in C++, so it is excluded by name; its own codec takes true and false,
// not numbers.
template <class N>
  requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>)
struct Codec<N> {
  static std::string fromJson(void* f, const nlohmann::json& j, ValueContext&) {
    return codec::numberFromJson(j, *static_cast<N*>(f));
  }
  static std::string fromText(void* f, std::string_view t, ValueContext&) {
    // Parsed into a local first: the field is written only once the text is a number and that
    // number fits N.
    double v = 0;
    if (auto err = codec::parseNumber(t, v); !err.empty()) return err;
    return codec::narrowNumber(v, [&] { return std::string(t); }, *static_cast<N*>(f));
  }
  static std::string toText(const void* f) { return codec::formatNumber(static_cast<double>(*static_cast<const N*>(f))); }
  static inline const FieldCodec codec{std::is_integral_v<N> ? "int" : "number", fromJson, fromText, toText,
                                       codec::noRemap};
};

template <>
struct Codec<std::string> {
  static std::string fromJson(void* f, const nlohmann::json& j, ValueContext&) {
    if (!j.is_string()) return "expected a string, got " + codec::describeJson(j);
    *static_cast<std::string*>(f) = j.get<std::string>();
    return {};
  }
  static std::string fromText(void* f, std::string_view t, ValueContext&) {
    *static_cast<std::string*>(f) = std::string(t);
    return {};
  }
  static std::string toText(const void* f) { return *static_cast<const std::string*>(f); }
  static inline const FieldCodec codec{"string", fromJson, fromText, toText, codec::noRemap};
};

// Vectors and colours: JSON arrays of numbers ([x, y], [x, y, z], [r, g, b, a]).
template <class V, int N>
struct FloatArrayCodec {
  static std::string fromJson(void* f, const nlohmann::json& j, ValueContext&) {
    if (!j.is_array() || j.size() != N) return "expected " + std::to_string(N) + " numbers, got " + codec::describeJson(j);
    // Entries gather here, so a bad last entry cannot leave a vector with its first coordinates
    // already changed.
    float out[N];
    for (int i = 0; i < N; ++i) {
      // A wrong kind of entry is reported with the whole array, a number that does not fit with
      // its index: for a vec2, [1, "a"] gives "expected 2 numbers, got ...", while [1, 1e39] gives
      // "entry 1: expected a finite number, got ...".
      if (!j[i].is_number()) return "expected " + std::to_string(N) + " numbers, got " + codec::describeJson(j);
      if (auto err = codec::numberFromJson(j[i], out[i]); !err.empty()) return "entry " + std::to_string(i) + ": " + err;
    }
    // Treats V as N floats in a row starting at its address. A type given to this codec must have
    // that layout, without padding or other members before them.
    std::copy(out, out + N, reinterpret_cast<float*>(f));  // all or nothing
    return {};
  }
  static std::string fromText(void* f, std::string_view t, ValueContext& ctx) {
    nlohmann::json j;
    if (auto err = codec::parseJsonText(t, j); !err.empty()) return err;
    return fromJson(f, j, ctx);
  }
  static std::string toText(const void* f) {
    const float* v = reinterpret_cast<const float*>(f);
    std::string s = "[";
    for (int i = 0; i < N; ++i) s += (i ? ", " : "") + codec::formatNumber(v[i]);
    return s + "]";
  }
};
// Guards the casts above: a member added to Color would make the copy and toText miss part of it.
static_assert(sizeof(Color) == 4 * sizeof(float));

// The functions come from the base; each specialization adds only the table with the type name to
// show. The table cannot sit in the base, since NAME differs for each type.
#define SALON_FLOAT_ARRAY_CODEC(T, N, NAME)                                                            \
  template <>                                                                                          \
  struct Codec<T> : FloatArrayCodec<T, N> {                                                            \
    static inline const FieldCodec codec{NAME, fromJson, fromText, toText, codec::noRemap};            \
  };
SALON_FLOAT_ARRAY_CODEC(glm::vec2, 2, "vec2")
SALON_FLOAT_ARRAY_CODEC(glm::vec3, 3, "vec3")
SALON_FLOAT_ARRAY_CODEC(Color, 4, "colour")
#undef SALON_FLOAT_ARRAY_CODEC

// Asset names, checked against the assets folder.
template <class A, bool (ValueContext::*Has)(const std::string&)>
struct AssetCodec {
  // JSON null and the text "none" both arrive here as an empty name, which means no asset and
  // skips the lookup. An unknown name returns before the write, so the field keeps its former
  // asset.
  static std::string set(void* f, const std::string& name, ValueContext& ctx) {
    if (!name.empty() && !(ctx.*Has)(name)) return "unknown asset \"" + name + "\"";
    static_cast<A*>(f)->name = name;
    return {};
  }
  static std::string fromJson(void* f, const nlohmann::json& j, ValueContext& ctx) {
    if (j.is_null()) return set(f, "", ctx);
    if (!j.is_string()) return "expected an asset name, got " + codec::describeJson(j);
    return set(f, j.get<std::string>(), ctx);
  }
  static std::string fromText(void* f, std::string_view t, ValueContext& ctx) {
    // Only script text gives "none" this meaning; in JSON the string "none" is looked up like any
    // other name.
    return set(f, t == "none" ? "" : std::string(t), ctx);
  }
  static std::string toText(const void* f) {
    const auto& n = static_cast<const A*>(f)->name;
    return n.empty() ? "none" : n;
  }
};
template <>
struct Codec<Sprite> : AssetCodec<Sprite, &ValueContext::hasSprite> {
  static inline const FieldCodec codec{"sprite", fromJson, fromText, toText, codec::noRemap};
};
template <>
struct Codec<AudioClip> : AssetCodec<AudioClip, &ValueContext::hasClip> {
  static inline const FieldCodec codec{"clip", fromJson, fromText, toText, codec::noRemap};
};

namespace codec {
// Non-template helpers so that this header needs no complete Object.
std::string componentTypeName(const Component& c);
std::vector<Component*> componentsOf(Object& o);
std::shared_ptr<Lifeline> lifelineOf(Object* o);
std::string nameOf(const Object* o);
std::string nameOf(const Component* c);
void remapLifeline(const RemapTable& table, const std::shared_ptr<Lifeline>& life,
                   const std::function<void(Handled*)>& rebind);
}  // namespace codec

// References: {"ref": "<object id>"} with an optional "component": "<type>"; in scripts, an object name.
template <class T>
struct Codec<Ref<T>> {
  // Shared end of both readers: `obj` is the lookup's result, null when nothing was found, and
  // `what` is the quoted id or name for the error line. On an error the reference stays as it was.
  static std::string bind(void* f, Object* obj, const std::string& componentType, const std::string& what) {
    auto& ref = *static_cast<Ref<T>*>(f);
    if (!obj) return "unknown reference " + what;
    // A reference to the object itself needs no search, and `componentType` plays no part in it.
    if constexpr (std::is_same_v<T, Object>) {
      ref.rebind(codec::lifelineOf(obj));
      return {};
    } else {
      // The first component that is a T wins, in the order componentsOf gives them. A type name
      // narrows the choice when several components on the object would convert to T.
      for (Component* c : codec::componentsOf(*obj)) {
        T* t = componentAs<T>(c);
        if (t && (componentType.empty() || codec::componentTypeName(*c) == componentType)) {
          ref = Ref<T>(t);
          return {};
        }
      }
      return "object " + what + " has no " + (componentType.empty() ? std::string("matching") : componentType) +
             " component";
    }
  }
  static std::string fromJson(void* f, const nlohmann::json& j, ValueContext& ctx) {
    if (j.is_null()) {
      static_cast<Ref<T>*>(f)->reset();
      return {};
    }
    // The order matters: on a const json, [] with a missing key is undefined, so contains must
    // come first.
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
      return "expected {\"ref\": \"<id>\"}, got " + codec::describeJson(j);
    std::string type;
    // When the key is absent `type` stays empty, which bind takes as any component that is a T.
    if (j.contains("component")) {
      if (!j["component"].is_string()) return "expected a component type name, got " + codec::describeJson(j);
      type = j["component"].get<std::string>();
    }
    const std::string id = j["ref"].get<std::string>();
    return bind(f, ctx.objectById(id), type, "\"" + id + "\"");
  }
  static std::string fromText(void* f, std::string_view t, ValueContext& ctx) {
    // Checked before the name lookup, so these two words clear the reference whatever the objects
    // are called.
    if (t == "none" || t == "null") {
      static_cast<Ref<T>*>(f)->reset();
      return {};
    }
    const std::string name(t);
    // Text names only an object, so the empty type makes bind take its first component that is a
    // T.
    return bind(f, ctx.objectByName(name), "", "\"" + name + "\"");
  }
  static std::string toText(const void* f);
  // Only the rebinding depends on T, so it goes in as a lambda and the table work stays in one
  // non-template helper. The lambda captures `ref` by reference and must not outlive this call.
  static void remap(void* f, const RemapTable& table) {
    auto& ref = *static_cast<Ref<T>*>(f);
    codec::remapLifeline(table, ref.lifeline(), [&](Handled* h) { ref.rebind(h->lifeline()); });
  }
  static inline const FieldCodec codec{"reference", fromJson, fromText, toText, remap};
};

template <class T>
std::string Codec<Ref<T>>::toText(const void* f) {
  T* t = static_cast<const Ref<T>*>(f)->get();
  if (!t) return "none";
  // Overload resolution picks the Object or the Component version from T, so T must be a complete
  // type wherever this is instantiated.
  return codec::nameOf(t);
}

// Lists: JSON arrays of any field type.
template <class T>
struct Codec<std::vector<T>> {
  static std::string fromJson(void* f, const nlohmann::json& j, ValueContext& ctx) {
    if (!j.is_array()) return "expected a list, got " + codec::describeJson(j);
    // Built aside and moved in at the end, so one bad entry leaves the old list whole. Inner
    // errors nest: in a list of vec2, [[1, 2], [3, 1e39]] reports "entry 1: entry 1: expected a
    // finite number, got ...". T cannot be bool, because std::vector<bool> has no elements whose
    // address can be taken.
    std::vector<T> out(j.size());
    for (size_t i = 0; i < j.size(); ++i)
      if (auto err = Codec<T>::codec.fromJson(&out[i], j[i], ctx); !err.empty())
        return "entry " + std::to_string(i) + ": " + err;
    *static_cast<std::vector<T>*>(f) = std::move(out);
    return {};
  }
  static std::string fromText(void* f, std::string_view t, ValueContext& ctx) {
    return codec::fromJsonViaText<std::vector<T>>(f, t, ctx);
  }
  static std::string toText(const void* f) {
    const auto& v = *static_cast<const std::vector<T>*>(f);
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + Codec<T>::codec.toText(&v[i]);
    return s + "]";
  }
  static void remap(void* f, const RemapTable& table) {
    // Elements are changed in place; for a list of lists this call comes back here one level down.
    for (auto& e : *static_cast<std::vector<T>*>(f)) Codec<T>::codec.remap(&e, table);
  }
  static inline const FieldCodec codec{"list", fromJson, fromText, toText, remap};
};

// Enums with names: EnumNames<E>::names is an array of {value, "name"}.
template <class E>
  requires std::is_enum_v<E>
struct Codec<E> {
  // Matches the exact spelling, case included. If two entries share a name, the first one is
  // taken.
  static std::string set(void* f, const std::string& name) {
    for (auto& [value, n] : EnumNames<E>::names)
      if (name == n) {
        *static_cast<E*>(f) = value;
        return {};
      }
    // The list of choices is built only after the search fails, so the error can show, for names a
    // and b, "(one of a, b)".
    std::string all;
    for (auto& [value, n] : EnumNames<E>::names) all += (all.empty() ? "" : ", ") + std::string(n);
    return "unknown value \"" + name + "\" (one of " + all + ")";
  }
  static std::string fromJson(void* f, const nlohmann::json& j, ValueContext&) {
    if (!j.is_string()) return "expected a name, got " + codec::describeJson(j);
    return set(f, j.get<std::string>());
  }
  static std::string fromText(void* f, std::string_view t, ValueContext&) { return set(f, std::string(t)); }
  static std::string toText(const void* f) {
    for (auto& [value, n] : EnumNames<E>::names)
      if (value == *static_cast<const E*>(f)) return n;
    // A value without an entry in `names` shows as its number, so toText has an answer for it too.
    return std::to_string(static_cast<int>(*static_cast<const E*>(f)));
  }
  static inline const FieldCodec codec{"enum", fromJson, fromText, toText, codec::noRemap};
};

// Button bindings: {"target": {"ref": id}, "component": type, "operation": name, "argument": n}.
template <>
struct Codec<Binding> {
  static std::string fromJson(void* f, const nlohmann::json& j, ValueContext& ctx);
  static std::string fromText(void* f, std::string_view t, ValueContext& ctx) {
    return codec::fromJsonViaText<Binding>(f, t, ctx);
  }
  static std::string toText(const void* f);
  // The target is the part of a binding remapped here, and it is handled just as a plain
  // Ref<Object> field would be.
  static void remap(void* f, const RemapTable& table) {
    Codec<Ref<Object>>::remap(&static_cast<Binding*>(f)->target, table);
  }
  static inline const FieldCodec codec{"binding", fromJson, fromText, toText, remap};
};

}  // namespace engine
