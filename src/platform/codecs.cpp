/*
 * Converts numbers, booleans, JSON and bindings to and from text, and offers small helpers over
 * objects and components. The parsers return an error message that is empty on success, and their
 * output is to be used only then. The Binding codec passes on the messages of the codecs it calls,
 * so a caller sees the first thing that went wrong.
 */
#include "platform/codecs.h"

#include "platform/object.h"

#include <algorithm>
#include "platform/compat/charconv.h"
#include <cmath>
#include <cstdio>

namespace engine::codec {

std::string formatNumber(double v) {
  // Whole numbers below 1e15 print in full, so 1234567 stays "1234567"; anything else gets six
  // significant digits, so 0.1234567 becomes "0.123457".
  if (std::isfinite(v) && v == std::round(v) && std::abs(v) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

std::string describeJson(const nlohmann::json& j) {
  std::string s = j.dump();
  // The cut text is 37 bytes plus three dots, 40 in all.
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

std::string parseNumber(std::string_view text, double& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars takes no leading plus sign, so it is skipped here. The end check below refuses
  // trailing characters, as in "12px".
  if (!text.empty() && *begin == '+') ++begin;
  auto [ptr, ec] = engine::compat::from_chars(begin, end, out);
  if (ec != std::errc() || ptr != end || text.empty()) return "expected a number, got \"" + std::string(text) + "\"";
  return {};
}

std::string parseBool(std::string_view text, bool& out) {
  if (text == "true" || text == "on" || text == "1") {
    out = true;
    return {};
  }
  if (text == "false" || text == "off" || text == "0") {
    out = false;
    return {};
  }
  return "expected true or false, got \"" + std::string(text) + "\"";
}

// Finds the deepest bracket level by scanning, without checking that brackets match:
// [[1],{"a":[2]}] gives 3. Brackets inside strings do not count.
int jsonNesting(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

std::string parseJsonText(std::string_view text, nlohmann::json& out) {
  // Measured before parsing, so text nested too deeply never reaches the parser.
  if (jsonNesting(text) > kMaxJsonDepth)
    return "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
  // The last argument turns exceptions off; bad text yields a discarded value instead.
  out = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (out.is_discarded()) return "not a valid value: \"" + std::string(text) + "\"";
  return {};
}

std::string componentTypeName(const Component& c) { return c.typeName(); }
std::vector<Component*> componentsOf(Object& o) {
  std::vector<Component*> out;
  // Components that are no longer alive are left out. The pointers returned do not own anything.
  for (auto& c : o.components())
    if (c->alive()) out.push_back(c.get());
  return out;
}
std::shared_ptr<Lifeline> lifelineOf(Object* o) { return o->lifeline(); }
std::string nameOf(const Object* o) { return o->name(); }
std::string nameOf(const Component* c) { return c->object().name(); }

void remapLifeline(const RemapTable& table, const std::shared_ptr<Lifeline>& life,
                   const std::function<void(Handled*)>& rebind) {
  // A handle with no living target, or one whose target is not in the table, is left as it was.
  if (!life || !life->target) return;
  if (Handled* to = table.find(life->target)) rebind(to);
}

}  // namespace engine::codec

namespace engine {

std::string Codec<Binding>::fromJson(void* f, const nlohmann::json& j, ValueContext& ctx) {
  auto& b = *static_cast<Binding*>(f);
  if (j.is_null()) {
    b = Binding{};
    return {};
  }
  if (!j.is_object()) return "expected a binding {\"target\", \"component\", \"operation\"}, got " + codec::describeJson(j);
  // Unknown keys are refused, so a misspelt optional key is reported and not silently dropped.
  for (auto& [key, value] : j.items())
    if (key != "target" && key != "component" && key != "operation" && key != "argument")
      return "unknown binding key \"" + key + "\"";
  // Built aside and moved into the field at the end, so a failed check leaves the old binding
  // whole.
  Binding out;
  if (!j.contains("target")) return "a binding needs a \"target\"";
  if (auto err = Codec<Ref<Object>>::codec.fromJson(&out.target, j["target"], ctx); !err.empty()) return err;
  if (!j.contains("operation") || !j["operation"].is_string()) return "a binding needs an \"operation\" name";
  out.operation = j["operation"].get<std::string>();
  if (j.contains("component")) {
    if (!j["component"].is_string()) return "a binding's \"component\" is a type name";
    out.component = j["component"].get<std::string>();
  }
  if (j.contains("argument")) {
    // A number written as 2.0 is refused too, since the JSON library holds it as a float.
    if (!j["argument"].is_number_integer()) return "a binding's \"argument\" is a whole number";
    int argument = 0;
    if (auto err = codec::numberFromJson(j["argument"], argument); !err.empty()) return "a binding's \"argument\": " + err;
    out.argument = argument;
  }
  // Having the key is not enough: the decoded reference must point to an object before the next
  // check dereferences it.
  if (!out.target) return "a binding needs a \"target\"";
  if (auto err = ctx.checkOperation(*out.target, out.component, out.operation); !err.empty()) return err;
  b = std::move(out);
  return {};
}

std::string Codec<Binding>::toText(const void* f) {
  const auto& b = *static_cast<const Binding*>(f);
  if (b.empty()) return "none";
  // Reads like "Door.Lock.open(2)". A target that is gone shows as "none", and an omitted
  // component leaves two dots in a row.
  std::string s = (b.target ? b.target->name() : std::string("none")) + "." + b.component + "." + b.operation;
  if (b.argument) s += "(" + std::to_string(*b.argument) + ")";
  return s;
}

}  // namespace engine
