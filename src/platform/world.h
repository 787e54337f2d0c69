#pragma once
// The live objects: ownership, hierarchy order, name and tag indexes, lifecycle
// hooks, the frame step lists and sequences. Delayed calls wait in the engine's timers.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/object.h"
#include "platform/sequence.h"

namespace engine {

class Engine;

class World {
 public:
  explicit World(Engine& engine) : engine_(engine) {}
  ~World();
  World(const World&) = delete;

  Engine& engine() const { return engine_; }

  // A new object, active, at the end of the roots (or of parent's children).
  Object& create(const std::string& name, Object* parent = nullptr);
  // An object built outside the world (scene loader, templates): not yet live.
  std::unique_ptr<Object> createDetached(const std::string& name);
  // Makes a detached subtree live under `parent` (null: a root); returns its root.
  Object& adopt(std::unique_ptr<Object> root, Object* parent = nullptr, bool runCreateNow = true);
  // Copies a subtree (live or a template) with all components and fields; references
  // into the subtree point at the copies. The copy keeps the original's names.
  Object& instantiate(const Object& original, Object* parent = nullptr);
  std::unique_ptr<Object> copyDetached(const Object& original);
  std::vector<std::unique_ptr<Object>>& sceneRoots() { return sceneRoots_; }

  void destroy(Object& object);
  void destroy(Component& component);
  void keepAcrossLoads(Object& object);
  // Destroys every object that does not survive loads.
  void clearScene();

  Object* find(const std::string& name);               // first active, hierarchy order
  std::vector<Object*> findWithTag(const std::string& tag);  // all active, hierarchy order
  // The first active object with the tag, in hierarchy order, that `pick` takes: no list made.
  template <class Pick>
  Object* firstWithTag(const std::string& tag, const Pick& pick) {
    for (Object* o : sorted(byTag_, tag).objects)
      if (o->activeInHierarchy() && pick(*o)) return o;
    return nullptr;
  }
  Object* findAny(const std::string& name);            // first, active or not
  size_t countNamed(const std::string& name);          // active or not
  // Every live object in hierarchy order.
  void forEach(const std::function<void(Object&)>& fn);
  // Every live component that is a T, in hierarchy order, active or not. Kept as an
  // index per type, so a per-frame look for one kind does not walk every object.
  template <class T>
  std::vector<T*> componentsOf() {
    const auto& all = indexOf(typeid(T), [](const Component& c) { return componentAs<const T>(&c) != nullptr; });
    std::vector<T*> out;
    out.reserve(all.size());
    for (Component* c : all)
      if (c->alive()) out.push_back(static_cast<T*>(c));
    return out;
  }
  size_t liveObjectCount() const { return live_; }
  // Position of a live object in hierarchy order (smaller comes first).
  uint64_t hierarchyOrder(const Object& o) {
    renumber();
    return o.order_;
  }

  // Runs onCreate for components of this subtree that are active and not yet created.
  void runCreate(Object& root);

  // Frame steps.
  void startAndFrame();       // onStart for newcomers, then onFrame, hierarchy order
  void resumeSequences();     // sequences whose wait has ended
  void freeDestroyed();       // memory of destroyed things

  void startSequence(Component& owner, TimedSequence seq);
  void callLater(Component& owner, double seconds, std::function<void()> fn);

  // Kept by the objects themselves.
  void onRenamed(Object& o, const std::string& oldName);
  void onRetagged(Object& o, const std::string& oldTag);
  void onStructureChanged() { ++structureVersion_; }
  // Something moved or changed parent: every kept world matrix is stale.
  void onPlacementChanged() { ++placementVersion_; }
  uint64_t placementVersion() const { return placementVersion_; }
  void onActivated(Object& o);
  void onComponentAdded(Component& c);
  // A component was enabled (or its flag may have been written): one waiting to start may start now.
  void onMayStart() { startQueueMayStart_ = true; }
  std::vector<std::unique_ptr<Object>>& siblingsOf(const Object& o);
  // Takes an object out of its parent's children (or the roots), keeping it whole.
  std::unique_ptr<Object> detach(Object& o);
  // Builds detached trees (scene loader, copies).
  static void appendChild(Object& parent, std::unique_ptr<Object> child);

 private:
  struct Index {
    std::vector<Object*> objects;
    uint64_t sortedAt = ~0ull;
  };
  struct TypeIndex {
    bool (*isA)(const Component&);
    std::vector<Component*> components;  // may hold the dead until freeDestroyed
    uint64_t sortedAt = ~0ull;
  };
  struct SequenceEntry {
    std::shared_ptr<Lifeline> owner;
    TimedSequence::handle h;
  };

  void registerTree(Object& o);
  void unregister(Object& o);
  void renumber();
  Index& sorted(std::unordered_map<std::string, Index>& map, const std::string& key);
  const std::vector<Component*>& indexOf(std::type_index type, bool (*isA)(const Component&));
  void indexComponent(Component& c);
  uint64_t componentOrder(const Component& c) const;
  std::unique_ptr<Object> cloneTree(const Object& src, std::vector<std::pair<const Handled*, Handled*>>& map);

  Engine& engine_;
  std::vector<std::unique_ptr<Object>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  std::vector<std::unique_ptr<Object>> sceneRoots_;  // scene file order, then run-time creations
  std::vector<std::unique_ptr<Object>> keptRoots_;   // survive scene loads; searched after the scene
  std::unordered_map<std::string, Index> byName_;
  std::unordered_map<std::string, Index> byTag_;
  std::unordered_map<std::type_index, TypeIndex> byType_;
  uint64_t structureVersion_ = 0;
  uint64_t placementVersion_ = 0;
  uint64_t numberedAt_ = ~0ull;
  size_t live_ = 0;

  std::vector<Component*> startQueue_;  // not started yet
  // Set by whatever can let one of startQueue_ start (a newcomer, an activation, an
  // enabling): without it the queue, all of it waiting on inactive objects or disabled
  // flags, is not walked or sorted again.
  bool startQueueMayStart_ = false;
  std::vector<Component*> frameList_;   // started, with a frame step
  bool frameListSorted_ = true;
  uint64_t frameListOrderVersion_ = 0;
  std::vector<SequenceEntry> sequences_;
  bool destroyedSomething_ = false;
};

}  // namespace engine
