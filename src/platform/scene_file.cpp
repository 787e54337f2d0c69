/*
 * Turns scene JSON into object trees and reports the first fault as text. loadSceneFile() reads
 * the whole file and parseSceneText() parses it, then a Builder makes two passes over the
 * document. The first creates the objects with their transforms and default components and records
 * their ids; the second fills in component fields, which may refer to those ids. fail() throws
 * from any depth, and build() catches that and returns the message with no roots.
 */
#include "platform/scene_file.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/assets.h"
#include "platform/codecs.h"
#include "platform/json_reader.h"
#include "platform/reflect.h"
#include "platform/registry.h"
#include "platform/world.h"

namespace engine {

namespace {

using nlohmann::json;

// Stays inside this file: fail() throws it and build() catches it.
struct LoadError {
  std::string message;
};

class FileContext : public ValueContext {
 public:
  explicit FileContext(const Assets& assets) : assets_(assets) {}
  // Pointers for lookup only; the trees own the objects.
  std::map<std::string, Object*> ids;

  Object* objectById(const std::string& id) override {
    auto it = ids.find(id);
    return it == ids.end() ? nullptr : it->second;
  }
  // References in scene files resolve by id only, so a name never finds an object here.
  Object* objectByName(const std::string&) override { return nullptr; }
  bool hasSprite(const std::string& name) override { return assets_.hasSprite(name); }
  bool hasClip(const std::string& name) override { return assets_.hasClip(name); }
  std::string checkOperation(Object& target, const std::string& component, const std::string& operation) override {
    return engine::checkOperation(target, component, operation);
  }

 private:
  const Assets& assets_;
};

class Builder {
 public:
  Builder(World& world, const Assets& assets, std::string label) : world_(world), ctx_(assets), label_(std::move(label)) {}

  SceneFileResult build(const json& doc) {
    SceneFileResult result;
    try {
      // contains() has to come first, because indexing a const document by an absent key is
      // undefined in this library.
      if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        fail("", "", "expected {\"objects\": [...]}");
      for (auto& [key, v] : doc.items())
        if (key != "objects") fail("", "", "unknown key \"" + key + "\"");
      for (auto& o : doc["objects"]) result.roots.push_back(buildObject(o, nullptr));
      // Runs only after all roots are built, so a field of the first object can refer to the id of
      // the last.
      for (auto& p : pending_) applyFields(p);
    } catch (const LoadError& e) {
      // Drops the trees finished so far, so a caller never gets part of a scene.
      result.roots.clear();
      result.error = e.message;
    }
    return result;
  }

 private:
  // A component whose fields are still to be read. The values pointer leads into the document
  // given to build(), which must therefore stay unchanged until applyFields() has run.
  struct PendingComponent {
    std::string objectId;
    Component* component;
    const json* values;
  };

  [[noreturn]] void fail(const std::string& id, const std::string& field, const std::string& what) {
    std::string msg = "scene file \"" + label_ + "\"";
    if (!id.empty()) msg += ": object \"" + id + "\"";
    if (!field.empty()) msg += ": field \"" + field + "\"";
    throw LoadError{msg + ": " + what};
  }

  // The value under key, or null: one look in the object's map instead of two.
  static const json* member(const json& o, const char* key) {
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
  }

  // The fallback is for an absent key only; a value that is present but malformed fails the load.
  glm::vec3 vec3(const json& o, const char* key, glm::vec3 fallback, const std::string& id) {
    const json* value = member(o, key);
    if (!value) return fallback;
    glm::vec3 v;
    if (auto err = Codec<glm::vec3>::codec.fromJson(&v, *value, ctx_); !err.empty()) fail(id, key, err);
    return v;
  }

  std::unique_ptr<Object> buildObject(const json& o, Object* parent) {
    if (!o.is_object()) fail("", "", "expected an object, got " + codec::describeJson(o));
    const json* idValue = member(o, "id");
    if (!idValue || !idValue->is_string()) fail("", "id", "every object needs a string \"id\"");
    const std::string& id = idValue->get_ref<const std::string&>();
    // Ids are unique across the whole file, nested children included, since one map serves all
    // objects.
    if (ctx_.ids.count(id)) fail(id, "id", "duplicate id");
    static const std::set<std::string> keys{"id", "name", "tag", "active", "position", "rotation", "scale",
                                            "children", "components"};
    for (auto& [key, v] : o.items())
      if (!keys.count(key)) fail(id, key, "unknown key");
    auto text = [&](const char* key, const std::string& fallback) {
      const json* value = member(o, key);
      if (!value) return fallback;
      if (!value->is_string()) fail(id, key, "expected a string, got " + codec::describeJson(*value));
      return value->get<std::string>();
    };
    // An object without a name takes its id as its name.
    auto obj = world_.createDetached(text("name", id));
    // Recorded before the children are built, so a descendant that repeats this id is caught as a
    // duplicate.
    ctx_.ids[id] = obj.get();
    obj->setTag(text("tag", "Untagged"));
    if (const json* active = member(o, "active")) {
      if (!active->is_boolean()) fail(id, "active", "expected true or false");
      obj->setActive(active->get<bool>());
    }
    obj->transform().setLocalPosition(vec3(o, "position", glm::vec3(0), id));
    obj->transform().setLocalEulerAngles(vec3(o, "rotation", glm::vec3(0), id));
    obj->transform().setLocalScale(vec3(o, "scale", glm::vec3(1), id));
    if (const json* components = member(o, "components")) {
      if (!components->is_array()) fail(id, "components", "expected a list");
      for (auto& c : *components) {
        const json* typeValue = c.is_object() ? member(c, "type") : nullptr;
        if (!typeValue || !typeValue->is_string()) fail(id, "components", "every component needs a \"type\"");
        const std::string& type = typeValue->get_ref<const std::string&>();
        const ComponentType* info = TypeRegistry::get().find(type);
        if (!info) fail(id, "components", "unknown component type \"" + type + "\"");
        // The component has its default values for now; its fields are set in the second pass.
        Component& comp = obj->addComponent(info->create());
        pending_.push_back({id, &comp, &c});
      }
    }
    if (const json* children = member(o, "children")) {
      if (!children->is_array()) fail(id, "children", "expected a list");
      // Recurses once per level of children; the nesting limit in parseSceneText() bounds the
      // depth.
      for (auto& child : *children) World::appendChild(*obj, buildObject(child, obj.get()));
    }
    return obj;
  }

  void applyFields(const PendingComponent& p) {
    // The field references point into the component itself, so each fromJson() call below writes
    // straight to it.
    Reflection r = Reflection::of(*p.component);
    // buildObject() has already checked that the type is present and a string, so it is read here
    // without a test.
    const std::string& type = (*p.values)["type"].get_ref<const std::string&>();
    for (auto& [key, value] : p.values->items()) {
      if (key == "type") continue;
      const FieldRef* f = r.field(key);
      if (!f) fail(p.objectId, key, "unknown field of " + type);
      if (auto err = f->codec->fromJson(f->field, value, ctx_); !err.empty()) fail(p.objectId, key, err);
    }
  }

  World& world_;
  FileContext ctx_;
  std::string label_;
  std::vector<PendingComponent> pending_;
};

}  // namespace

SceneFileResult parseSceneText(World& world, const Assets& assets, const std::string& label, const std::string& text) {
  // The plain JSON of scene files is read quickly (never nested too deep); anything else
  // goes to the library.
  json doc;
  if (!readPlainJson(text, doc, codec::kMaxJsonDepth)) {
    // Nesting is measured on the raw text, before the library builds a document from it.
    if (codec::jsonNesting(text) > codec::kMaxJsonDepth) {
      SceneFileResult r;
      r.error = "scene file \"" + label + "\": nested deeper than " + std::to_string(codec::kMaxJsonDepth) + " levels";
      return r;
    }
    // With exceptions off, a syntax error gives a discarded value, which is tested next.
    doc = json::parse(text, nullptr, false);
  }
  if (doc.is_discarded()) {
    // Parse again with exceptions for the position of the fault.
    std::string where;
    // This parse serves only to obtain the library's message; its result is thrown away.
    try {
      (void)json::parse(text);
    } catch (const json::exception& e) {  // out_of_range too: a number beyond a double
      where = std::string(": ") + e.what();
    }
    SceneFileResult r;
    r.error = "scene file \"" + label + "\": not valid JSON" + where;
    return r;
  }
  return Builder(world, assets, label).build(doc);
}

SceneFileResult loadSceneFile(World& world, const Assets& assets, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SceneFileResult r;
    r.error = "scene file \"" + path + "\": cannot be read";
    return r;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // The path doubles as the label that error messages quote.
  return parseSceneText(world, assets, path, ss.str());
}

}  // namespace engine
