#pragma once
// Reading the declared fields and operations of a component or of a class's statics.
#include <optional>
#include <string>
#include <vector>

#include "platform/describe.h"

namespace engine {

class Component;
class Object;

struct FieldEntry {
  std::string name;
  FieldRef ref;
};

struct OperationEntry {
  std::string name;
  Operation op;
  bool takesArgument;
};

class Reflection : public Describer {
 public:
  static Reflection of(Component& c);
  static Reflection ofStatics(const std::string& owner);  // empty if none registered

  const std::vector<FieldEntry>& fields() const { return fields_; }
  const std::vector<OperationEntry>& operations() const { return ops_; }
  const FieldRef* field(const std::string& name) const;
  const OperationEntry* operation(const std::string& name) const;

 protected:
  void onField(const char* name, FieldRef ref) override { fields_.push_back({name, ref}); }
  void onOperation(const char* name, Operation op, bool takesArgument) override {
    ops_.push_back({name, std::move(op), takesArgument});
  }

 private:
  std::vector<FieldEntry> fields_;
  std::vector<OperationEntry> ops_;
};

// The first live component of that registered type on the object (any type when empty).
Component* findComponent(const Object& object, const std::string& typeName);
// Runs a bound operation; returns what went wrong, or an empty string.
std::string invoke(Component& target, const std::string& operation, std::optional<int> argument);
std::string invoke(const Binding& binding);
// Empty when the operation exists on that type on the object.
std::string checkOperation(const Object& target, const std::string& typeName, const std::string& operation);

}  // namespace engine
