/*
 * Keeps the tree of live objects and carries components from onCreate through onStart and onFrame
 * to onDestroy. Adopting a tree registers it in the name, tag and type indexes and queues its
 * components; startAndFrame later starts them and calls their frame steps. Indexes sort lazily: a
 * structure change only bumps a version, and the next lookup renumbers the tree and re-sorts the
 * one list it needs. Destroying marks things dead and moves them to graveyards, so raw pointers
 * stay readable until freeDestroyed prunes the lists and frees the memory.
 */
#include "platform/world.h"

#include <algorithm>

#include "platform/codecs.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace engine {

namespace {

// Visits a parent before its children, in child order; this defines hierarchy order. The size is
// read again on each turn, so children appended by fn are visited too.
template <class F>
void walk(Object& o, const F& fn) {
  fn(o);
  for (size_t i = 0; i < o.children().size(); ++i) walk(*o.children()[i], fn);
}

// A copy's originals and their copies, sorted by original: a copied subtree is small,
// so a search of one sorted list beats a hashed map made anew for every copy.
class RemapDescriber : public Describer, public RemapTable {
 public:
  explicit RemapDescriber(std::vector<std::pair<const Handled*, Handled*>> map) : table_(std::move(map)) {
    // std::less gives a total order even for pointers into unrelated allocations, which a plain <
    // does not promise. find() must search with the same comparison.
    std::sort(table_.begin(), table_.end(), [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
  }
  Handled* find(const Handled* old) const override {
    auto it = std::lower_bound(table_.begin(), table_.end(), old,
                               [](const auto& entry, const Handled* h) { return std::less<>()(entry.first, h); });
    // lower_bound stops at the first entry not below `old`, so the equality test is what tells a
    // hit from a miss.
    return it != table_.end() && it->first == old ? it->second : nullptr;
  }

 protected:
  void onField(const char*, FieldRef ref) override { ref.codec->remap(ref.field, *this); }

 private:
  std::vector<std::pair<const Handled*, Handled*>> table_;
};
}  // namespace

World::~World() {
  // Sequences and delayed calls go before the roots, since their captured state may still refer to
  // objects the roots own.
  for (auto& s : sequences_)
    if (s.h) s.h.destroy();
  sequences_.clear();
  engine_.timers().clear(TimerLane::DelayedCalls);
  sceneRoots_.clear();
  keptRoots_.clear();
}

std::unique_ptr<Object> World::createDetached(const std::string& name) {
  return std::make_unique<Object>(*this, name);
}

Object& World::create(const std::string& name, Object* parent) { return adopt(createDetached(name), parent); }

// Being static, this reaches the world through the child and works on trees that are not live. It
// neither registers the child nor bumps the structure version; adopt() does both for a live tree.
void World::appendChild(Object& parent, std::unique_ptr<Object> child) {
  child->parent_ = &parent;
  child->world_->onPlacementChanged();
  child->refreshChainActive();
  parent.children_.push_back(std::move(child));
}

std::vector<std::unique_ptr<Object>>& World::siblingsOf(const Object& o) {
  if (o.parent_) return o.parent_->children_;
  return o.survivesLoads_ ? keptRoots_ : sceneRoots_;
}

// Hands over ownership, or returns null and changes nothing when the object is in no list, as with
// a detached root. The object stays in the name and tag indexes, and the caller must report the
// structure change once it has placed it.
std::unique_ptr<Object> World::detach(Object& o) {
  auto& list = siblingsOf(o);
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &o; });
  if (it == list.end()) return nullptr;
  std::unique_ptr<Object> self = std::move(*it);
  list.erase(it);
  o.parent_ = nullptr;
  o.refreshChainActive();
  onPlacementChanged();  // moving it (Object::setParent) starts here
  return self;
}

Object& World::adopt(std::unique_ptr<Object> root, Object* parent, bool runCreateNow) {
  Object& r = *root;
  if (parent)
    appendChild(*parent, std::move(root));
  else
    sceneRoots_.push_back(std::move(root));
  registerTree(r);
  onStructureChanged();
  // Runs last, so an onCreate hook can already find the whole new subtree by name, tag or type.
  // With runCreateNow false the hooks wait for a later runCreate.
  if (runCreateNow) runCreate(r);
  return r;
}

void World::registerTree(Object& root) {
  walk(root, [&](Object& o) {
    o.world_ = this;
    o.registered_ = true;
    byName_[o.name_].objects.push_back(&o);
    // ~0 marks the list as unsorted: structure versions count up from 0, so it does not match one
    // and the next lookup sorts.
    byName_[o.name_].sortedAt = ~0ull;
    byTag_[o.tag_].objects.push_back(&o);
    byTag_[o.tag_].sortedAt = ~0ull;
    ++live_;
    for (auto& c : o.components_) {
      startQueue_.push_back(c.get());
      indexComponent(*c);
    }
    startQueueMayStart_ = true;
  });
}

void World::unregister(Object& o) {
  auto drop = [&](std::unordered_map<std::string, Index>& map, const std::string& key) {
    auto it = map.find(key);
    if (it == map.end()) return;
    auto& v = it->second.objects;
    v.erase(std::remove(v.begin(), v.end(), &o), v.end());
    // Emptied keys are erased so that names used once do not pile up in the map.
    if (v.empty()) map.erase(it);
  };
  drop(byName_, o.name_);
  drop(byTag_, o.tag_);
  o.registered_ = false;
  --live_;
}

// The object already carries its new name here, hence oldName. Removing an entry leaves the old
// list in order, so only the new name's list is marked for sorting.
void World::onRenamed(Object& o, const std::string& oldName) {
  auto& old = byName_[oldName].objects;
  old.erase(std::remove(old.begin(), old.end(), &o), old.end());
  if (old.empty()) byName_.erase(oldName);
  auto& idx = byName_[o.name_];
  idx.objects.push_back(&o);
  idx.sortedAt = ~0ull;
}

void World::onRetagged(Object& o, const std::string& oldTag) {
  auto& old = byTag_[oldTag].objects;
  old.erase(std::remove(old.begin(), old.end(), &o), old.end());
  if (old.empty()) byTag_.erase(oldTag);
  auto& idx = byTag_[o.tag_];
  idx.objects.push_back(&o);
  idx.sortedAt = ~0ull;
}

void World::onActivated(Object& o) {
  startQueueMayStart_ = true;
  runCreate(o);
}

void World::onComponentAdded(Component& c) {
  startQueue_.push_back(&c);
  startQueueMayStart_ = true;
  indexComponent(c);
  // On an inactive object the hook is left to runCreate, which onActivated calls. The flag is set
  // before the hook so that a nested runCreate does not run it twice.
  if (!c.created_ && c.object_->activeInHierarchy()) {
    c.created_ = true;
    c.onCreate();
  }
}

void World::runCreate(Object& root) {
  if (!root.activeInHierarchy()) return;
  // Index loops: a hook may add components or children.
  for (size_t i = 0; i < root.components_.size(); ++i) {
    Component& c = *root.components_[i];
    if (!c.created_ && c.alive()) {
      c.created_ = true;
      c.onCreate();
    }
    // The hook may have destroyed or deactivated the object. After a deactivation the remaining
    // components keep created_ false and get their hook on the next activation.
    if (root.destroyed_ || !root.active_) return;
  }
  for (size_t i = 0; i < root.children_.size(); ++i)
    if (root.children_[i]->active_) runCreate(*root.children_[i]);
}

// Numbers the tree at most once per structure version, scene roots before kept ones. Root A with
// child B, followed by root C, gives 0, 1, 2.
void World::renumber() {
  if (numberedAt_ == structureVersion_) return;
  uint64_t n = 0;
  for (auto* roots : {&sceneRoots_, &keptRoots_})
    for (auto& r : *roots) walk(*r, [&](Object& o) { o.order_ = n++; });
  numberedAt_ = structureVersion_;
}

World::Index& World::sorted(std::unordered_map<std::string, Index>& map, const std::string& key) {
  // Misses share this one empty list, so looking up an unknown name adds no key. Callers must not
  // write to it.
  static Index empty;
  auto it = map.find(key);
  if (it == map.end()) return empty;
  Index& idx = it->second;
  if (idx.sortedAt != structureVersion_) {
    renumber();
    std::sort(idx.objects.begin(), idx.objects.end(), [](Object* a, Object* b) { return a->order_ < b->order_; });
    idx.sortedAt = structureVersion_;
  }
  return idx;
}

// Only types that were asked for before have an entry here; indexOf() fills the others by a full
// walk on their first query.
void World::indexComponent(Component& c) {
  for (auto& [type, idx] : byType_)
    if (idx.isA(c)) {
      idx.components.push_back(&c);
      idx.sortedAt = ~0ull;
    }
}

const std::vector<Component*>& World::indexOf(std::type_index type, bool (*isA)(const Component&)) {
  auto [it, fresh] = byType_.try_emplace(type, TypeIndex{isA, {}});
  TypeIndex& idx = it->second;
  if (fresh)
    for (auto* roots : {&sceneRoots_, &keptRoots_})
      for (auto& r : *roots)
        walk(*r, [&](Object& o) {
          for (auto& c : o.components_)
            if (c->alive() && isA(*c)) idx.components.push_back(c.get());
        });
  if (idx.sortedAt != structureVersion_) {
    renumber();
    std::sort(idx.components.begin(), idx.components.end(),
              [&](Component* a, Component* b) { return componentOrder(*a) < componentOrder(*b); });
    idx.sortedAt = structureVersion_;
  }
  return idx.components;
}

Object* World::find(const std::string& name) {
  for (Object* o : sorted(byName_, name).objects)
    if (o->activeInHierarchy()) return o;
  return nullptr;
}

Object* World::findAny(const std::string& name) {
  auto& v = sorted(byName_, name).objects;
  return v.empty() ? nullptr : v.front();
}

size_t World::countNamed(const std::string& name) { return sorted(byName_, name).objects.size(); }

std::vector<Object*> World::findWithTag(const std::string& tag) {
  const auto& tagged = sorted(byTag_, tag).objects;
  std::vector<Object*> out;
  out.reserve(tagged.size());  // one allocation, not one per doubling
  for (Object* o : tagged)
    if (o->activeInHierarchy()) out.push_back(o);
  return out;
}

void World::forEach(const std::function<void(Object&)>& fn) {
  // Collected first, so fn may create or destroy objects: new ones are not visited, and destroyed
  // ones are skipped by the check below.
  std::vector<Object*> all;
  for (auto* roots : {&sceneRoots_, &keptRoots_})
    for (auto& r : *roots) walk(*r, [&](Object& o) { all.push_back(&o); });
  for (Object* o : all)
    if (!o->destroyed_) fn(*o);
}

std::unique_ptr<Object> World::cloneTree(const Object& src, std::vector<std::pair<const Handled*, Handled*>>& map) {
  auto o = createDetached(src.name_);
  o->tag_ = src.tag_;
  o->active_ = src.active_;
  o->refreshChainActive();
  o->transform_.setLocalPosition(src.transform_.localPosition());
  o->transform_.setLocalRotation(src.transform_.localRotation());
  o->transform_.setLocalScale(src.transform_.localScale());
  map.emplace_back(&src, o.get());
  for (auto& c : src.components_) {
    if (!c->alive()) continue;
    const ComponentType* type = TypeRegistry::get().find(typeid(*c));
    if (!type) continue;  // unregistered helpers are not part of a copy
    auto copy = type->clone(*c);
    map.emplace_back(c.get(), copy.get());
    copy->object_ = o.get();
    // Taken before the push, so the slot equals the index in the copy. Skipped components leave no
    // gap: if slot 1 of 0, 1, 2 is skipped, the copies get 0 and 1.
    copy->slot_ = static_cast<uint32_t>(o->components_.size());
    o->components_.push_back(std::move(copy));
  }
  for (auto& child : src.children_)
    if (!child->destroyed_) appendChild(*o, cloneTree(*child, map));
  return o;
}

std::unique_ptr<Object> World::copyDetached(const Object& original) {
  std::vector<std::pair<const Handled*, Handled*>> map;
  auto root = cloneTree(original, map);
  // Remapping waits until the whole tree is cloned, because a field may refer to an object or
  // component that is copied later than its holder.
  RemapDescriber remap(std::move(map));
  walk(*root, [&](Object& o) {
    for (auto& c : o.components_) c->describe(remap);
  });
  return root;
}

Object& World::instantiate(const Object& original, Object* parent) { return adopt(copyDetached(original), parent); }

void World::destroy(Object& object) {
  if (object.destroyed_ || !object.registered_) return;
  std::vector<Object*> tree;
  walk(object, [&](Object& o) {
    if (!o.destroyed_) tree.push_back(&o);
  });
  // The whole subtree is marked before any hook runs, so an onDestroy that destroys another object
  // of this tree returns at the first check.
  for (Object* o : tree) o->destroyed_ = true;
  for (Object* o : tree) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      // onDestroy pairs with onCreate: a component that was never created gets neither.
      if (c.alive() && c.created_) c.onDestroy();
      c.kill();
    }
    o->kill();
    unregister(*o);
  }
  if (auto self = detach(object)) graveyard_.push_back(std::move(self));
  onStructureChanged();
  destroyedSomething_ = true;
}

void World::destroy(Component& c) {
  if (!c.alive()) return;
  Object& o = *c.object_;
  if (c.created_) c.onDestroy();
  c.kill();
  auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == &c; });
  if (it == o.components_.end()) return;
  componentGraveyard_.push_back(std::move(*it));
  o.components_.erase(it);
  // Slots must equal indexes for componentOrder(). Removing slot 1 of 0, 1, 2 leaves 0 and 1, and
  // the relative order is unchanged, so sorted lists stay valid.
  for (size_t i = 0; i < o.components_.size(); ++i) o.components_[i]->slot_ = static_cast<uint32_t>(i);
  destroyedSomething_ = true;
}

void World::keepAcrossLoads(Object& object) {
  Object* root = &object;
  while (root->parent_) root = root->parent_;
  if (root->survivesLoads_) return;
  // Detach before setting the flag: siblingsOf() uses survivesLoads_ to pick the list, and would
  // otherwise search keptRoots_ for a root still in sceneRoots_.
  auto self = detach(*root);
  if (!self) return;
  root->survivesLoads_ = true;
  keptRoots_.push_back(std::move(self));
  onStructureChanged();
}

void World::clearScene() {
  // destroy() erases from sceneRoots_, so the loop runs over a copy. A root already destroyed by
  // another's hook is simply ignored.
  std::vector<Object*> roots;
  for (auto& r : sceneRoots_) roots.push_back(r.get());
  for (Object* r : roots) destroy(*r);
}

// Object order fills the high bits and the slot the low 16: order 3, slot 2 gives 196610. This
// needs slots below 65536 and a renumber() beforehand.
uint64_t World::componentOrder(const Component& c) const { return (c.object_->order_ << 16) | c.slot_; }

void World::startAndFrame() {
  renumber();
  std::vector<Component*> batch;
  // The queue is swapped out and the flag lowered before any hook runs, so components added by an
  // onStart land in the fresh queue and start on the next call.
  if (startQueueMayStart_) batch.swap(startQueue_);
  startQueueMayStart_ = false;
  std::erase_if(batch, [](Component* c) { return !c->alive(); });
  std::sort(batch.begin(), batch.end(),
            [&](Component* a, Component* b) { return componentOrder(*a) < componentOrder(*b); });
  for (Component* c : batch) {
    if (!c->alive() || c->started_) continue;
    if (!c->isActiveAndEnabled()) {
      startQueue_.push_back(c);  // starts once it is enabled and active
      continue;
    }
    c->started_ = true;
    c->onStart();
    // A newcomer joins the frame list at once and can get its first onFrame in this same call.
    if (c->alive() && !c->inFrameList_) {
      c->inFrameList_ = true;
      frameList_.push_back(c);
      frameListSorted_ = false;
    }
  }
  // onStart hooks may have changed the tree, so orders are refreshed before the frame list is
  // sorted.
  renumber();
  if (!frameListSorted_ || frameListOrderVersion_ != structureVersion_) {
    std::erase_if(frameList_, [](Component* c) { return !c->alive(); });
    std::sort(frameList_.begin(), frameList_.end(),
              [&](Component* a, Component* b) { return componentOrder(*a) < componentOrder(*b); });
    frameListSorted_ = true;
    frameListOrderVersion_ = structureVersion_;
  }
  bool dropSome = false;
  const size_t n = frameList_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = frameList_[i];
    if (!c->alive() || !c->isActiveAndEnabled()) continue;
    c->onFrame();
    // Removal waits until after the loop to keep its indexes valid. Disabled components are
    // skipped above but stay listed, so they resume when enabled.
    if (c->alive() && !c->hasFrameStep_) dropSome = true;
  }
  if (dropSome)
    std::erase_if(frameList_, [](Component* c) {
      if (c->alive() && c->hasFrameStep_) return false;
      c->inFrameList_ = false;
      return true;
    });
}

void World::startSequence(Component& owner, TimedSequence seq) {
  // release() passes ownership of the coroutine to this function, so each path from here must
  // destroy the handle or store it. The body runs right away up to its first wait, which is why
  // the clock is set first.
  TimedSequence::handle h = seq.release();
  if (!h) return;
  h.promise().clock = &engine_;
  h.resume();
  if (h.done() || !owner.alive()) {
    h.destroy();
    return;
  }
  sequences_.push_back({owner.lifeline(), h});
}

void World::resumeSequences() {
  const double now = engine_.now();
  const uint64_t frame = engine_.frame();
  const size_t n = sequences_.size();  // sequences started while resuming wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    // The handle is copied and the entry reached by index, because a resumed sequence may start
    // another and make the vector reallocate.
    TimedSequence::handle h = sequences_[i].h;
    if (!h) continue;
    if (!sequences_[i].owner->target) {
      h.destroy();
      sequences_[i].h = {};
      continue;
    }
    const Wait& w = h.promise().wait;
    // The tolerance lets a timed wait end when now falls just short of its target through
    // rounding. A NextFrame wait with frame 10 is due from frame 11; other kinds are due on each
    // pass.
    const bool due = w.kind == Wait::Kind::Seconds ? now >= w.until - kTimeTolerance
                   : w.kind == Wait::Kind::NextFrame ? frame > w.frame
                                                      : true;
    if (!due) continue;
    h.resume();
    if (h.done() || !sequences_[i].owner->target) {
      h.destroy();
      sequences_[i].h = {};
    }
  }
  std::erase_if(sequences_, [](const SequenceEntry& e) { return !e.h; });
}

void World::callLater(Component& owner, double seconds, std::function<void()> fn) {
  engine_.timers().schedule(TimerLane::DelayedCalls, engine_.now() + seconds, owner, std::move(fn));
}

void World::freeDestroyed() {
  if (!destroyedSomething_) return;
  // Overlap pairs that lost a collider report their leaves while its memory still exists.
  engine_.physics().releaseDestroyed();
  // Orphaned sequences, timers and raw pointers in the lists are dropped before the graveyards are
  // cleared; in the reverse order the alive() checks would read freed memory.
  for (auto& s : sequences_)
    if (s.h && !s.owner->target) {
      s.h.destroy();
      s.h = {};
    }
  std::erase_if(sequences_, [](const SequenceEntry& e) { return !e.h; });
  engine_.timers().dropOrphans();
  std::erase_if(frameList_, [](Component* c) { return !c->alive(); });
  std::erase_if(startQueue_, [](Component* c) { return !c->alive(); });
  for (auto& [type, idx] : byType_) std::erase_if(idx.components, [](Component* c) { return !c->alive(); });
  graveyard_.clear();
  componentGraveyard_.clear();
  destroyedSomething_ = false;
}

}  // namespace engine
