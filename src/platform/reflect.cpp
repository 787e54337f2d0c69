/*
 * Answers questions about a component's declared fields and operations by passing a Describer to
 * its describe(). A Reflection keeps what it is handed, so the name lookups and both invoke()
 * forms work on a list gathered at that moment, while checkOperation() needs only a yes or no and
 * uses a lighter describer. The functions that return a string use an empty one for success and a
 * message otherwise.
 */
#include "platform/reflect.h"

#include "platform/object.h"
#include "platform/registry.h"

namespace engine {

namespace {
// Whether a component declares an operation of that name, without keeping its fields.
class OperationFinder : public Describer {
 public:
  explicit OperationFinder(const std::string& name) : name_(name) {}
  bool found = false;

 protected:
  void onOperation(const char* name, Operation, bool) override { found = found || name_ == name; }

 private:
  // A reference, so the string must outlive the finder; declaresOperation() uses both within one
  // call.
  const std::string& name_;
};

bool declaresOperation(Component& c, const std::string& operation) {
  OperationFinder finder(operation);
  c.describe(finder);
  return finder.found;
}
}  // namespace

Reflection Reflection::of(Component& c) {
  Reflection r;
  c.describe(r);
  return r;
}

Reflection Reflection::ofStatics(const std::string& owner) {
  Reflection r;
  if (auto* fn = TypeRegistry::get().statics(owner)) (*fn)(r);
  return r;
}

// The pointer leads into fields_, so it is good only while this Reflection lives and stays
// unchanged.
const FieldRef* Reflection::field(const std::string& name) const {
  for (auto& f : fields_)
    if (f.name == name) return &f.ref;
  return nullptr;
}

const OperationEntry* Reflection::operation(const std::string& name) const {
  for (auto& o : ops_)
    if (o.name == name) return &o;
  return nullptr;
}

Component* findComponent(const Object& object, const std::string& typeName) {
  for (auto& c : object.components())
    if (c->alive() && (typeName.empty() || c->typeName() == typeName)) return c.get();
  return nullptr;
}

std::string invoke(Component& target, const std::string& operation, std::optional<int> argument) {
  Reflection r = Reflection::of(target);
  const OperationEntry* op = r.operation(operation);
  if (!op) return target.typeName() + " has no operation \"" + operation + "\"";
  op->op(target, argument);
  return {};
}

std::string checkOperation(const Object& target, const std::string& typeName, const std::string& operation) {
  for (auto& c : target.components()) {
    if (!typeName.empty() && c->typeName() != typeName) continue;
    if (declaresOperation(*c, operation)) return {};
  }
  // Blames the type only when no live component has it; otherwise the operation is what is
  // missing.
  if (!typeName.empty() && !findComponent(target, typeName))
    return "object \"" + target.name() + "\" has no " + typeName + " component";
  return "no operation \"" + operation + "\" on " + (typeName.empty() ? "object \"" + target.name() + "\"" : typeName);
}

std::string invoke(const Binding& binding) {
  Object* target = binding.target.get();
  if (!target) return "the binding's target is gone";
  for (auto& c : target->components()) {
    // With no component named, each live one is tried in order and the first that declares the
    // operation runs it.
    if (!c->alive() || (!binding.component.empty() && c->typeName() != binding.component)) continue;
    Reflection r = Reflection::of(*c);
    if (const OperationEntry* op = r.operation(binding.operation)) {
      op->op(*c, binding.argument);
      return {};
    }
  }
  return "no operation \"" + binding.operation + "\" on \"" + target->name() + "\"";
}

}  // namespace engine
