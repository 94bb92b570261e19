/*
 * Carries out every change to a pool's entities: it takes and retires their records, fills and
 * empties their component slots, and tells the groups listed under the touched id. Entity's add,
 * replace and remove first pass LivePool, then write the slot, then have the pool notify the
 * groups, and release an outgoing instance last, so that it cannot be reused while a listener
 * still reads it. Records come from process-wide blocks, are reused through freeRecords_ while the
 * pool lives, and return to the store with it.
 */
#include "platform/ecs/Pool.h"

#include <algorithm>
#include <memory>
#include <new>

namespace Platform::Ecs {

namespace {
using Detail::Block;
using Detail::kBlockEntities;

// Blocks are process-wide and never freed, so that a handle stays safe to ask
// after its entity (or its whole pool) is gone. A pool takes blocks for its
// number of ids and gives them back, every slot empty, when it goes; their
// records keep counting generations.
struct BlockStore {
  // A block's slot array is sized by the number of ids, so only pools with an equal number can
  // take over each other's blocks.
  std::unordered_map<uint32_t, std::vector<Block*>> free;  // by number of ids
  uint32_t made = 0;

  Block* Take(uint32_t totalComponents) {
    auto& list = free[totalComponents];
    if (!list.empty()) {
      Block* block = list.back();
      list.pop_back();
      return block;
    }
    const size_t slots = size_t{totalComponents} * kBlockEntities;
    // One allocation holds the Block and, right behind it, its slot pointers: with 10 ids that is
    // 10 * kBlockEntities pointers.
    void* raw = ::operator new(sizeof(Block) + sizeof(IComponent*) * slots, std::align_val_t{64});
    auto* block = new (raw) Block;
    block->totalComponents = totalComponents;
    block->id = made++;
    for (uint32_t k = 0; k < kBlockEntities; ++k) block->data[k].place = static_cast<uint16_t>(k);
    // The memory is raw, and a null slot is what the rest of the code reads as "no component".
    std::uninitialized_fill_n(block->slots(), slots, nullptr);
    return block;
  }
  void Give(Block* block) { free[block->totalComponents].push_back(block); }
};
static_assert(kBlockEntities <= 65536, "places are 16 bits");
// The slot pointers start where the Block ends, so its size must leave them aligned.
static_assert(sizeof(Block) % alignof(IComponent*) == 0);

BlockStore& Store() {
  // Never destroyed: pools that live in statics are torn down after any other static.
  static BlockStore* store = new BlockStore;
  return *store;
}
}  // namespace

// After this, every handle to the entity reads as not valid.
void Pool::Retire(const Entity& e) {
  Detail::EntityData* d = e.data_;
  ++d->generation;
  // When the counter wraps it goes on to 1, so a retired record never carries generation 0.
  if (d->generation == 0) d->generation = 1;
  d->enabled = false;
  e.info().pool = nullptr;
}

Pool::Pool(std::string name, int totalComponents, std::vector<std::string> componentNames,
           std::vector<std::type_index> componentTypes)
    : name_(std::move(name)), totalComponents_(totalComponents), types_(std::move(componentTypes)) {
  // Checked before the tables are sized: cast to size_t below, a negative number would ask for a
  // huge vector.
  if (totalComponents < 0)
    throw PoolSetupError("Pool " + name_ + " cannot have a negative number of component ids.", "");
  // Without names an id is called by its number: 3 ids give "Index 0", "Index 1" and "Index 2".
  if (componentNames.empty() && totalComponents > 0)
    for (int i = 0; i < totalComponents; ++i) componentNames.push_back("Index " + std::to_string(i));
  if (static_cast<int>(componentNames.size()) != totalComponents)
    throw PoolSetupError("Pool " + name_ + " has " + std::to_string(componentNames.size()) +
                             " component names but " + std::to_string(totalComponents) + " component ids.",
                         "The number of component names must equal the number of component ids.");
  // Types are optional; leaving them empty turns off the type check in CreateComponent.
  if (!types_.empty() && static_cast<int>(types_.size()) != totalComponents)
    throw PoolSetupError("Pool " + name_ + " has " + std::to_string(types_.size()) +
                             " component types but " + std::to_string(totalComponents) + " component ids.",
                         "The number of component types must equal the number of component ids.");
  names_ = std::make_shared<const std::vector<std::string>>(std::move(componentNames));
  // These outer tables keep this size for the pool's life, so an id that passed CheckIndex can
  // index all of them, and a reference to one id's list stays good while listeners run.
  groupsForIndex_.resize(static_cast<size_t>(totalComponents));
  cache_.resize(static_cast<size_t>(totalComponents));
  arenas_.resize(static_cast<size_t>(totalComponents));
}

Pool::~Pool() {
  // Quietly: listeners may already be gone.
  for (const auto& e : entities_.Items()) {
    // Slots must end up null, because the blocks go back to the store and the next pool takes
    // their records as empty.
    for (int i = 0; i < totalComponents_; ++i)
      if (IComponent*& c = e.Slot(i)) {
        Release(i, c);
        c = nullptr;
      }
    Retire(e);
  }
  // Callers may share ownership of a group, so it can outlive the pool and is emptied here.
  for (auto& [m, g] : groups_) g->Clear();
  for (auto* block : blocks_) Store().Give(block);
}

// Guards the unchecked indexing of the per-id tables. A pool with 0 ids rejects every index.
void Pool::CheckIndex(int index) const {
  if (index < 0 || index >= totalComponents_)
    throw PoolSetupError("Component id " + std::to_string(index) + " is outside pool " + name_ + " (0 to " +
                             std::to_string(totalComponents_ - 1) + ").",
                         "");
}

Entity Pool::CreateEntity() {
  Entity e(TakeRecord());
  e.data_->enabled = true;
  e.info().pool = this;
  e.info().creationIndex = creationIndex_++;
  entities_.Add(e);
  // The entity is enabled, numbered and listed before listeners hear of it, so they can already
  // add components to it.
  created_.Invoke(*this, e);
  return e;
}

void Pool::DestroyEntity(const Entity& entity) {
  if (!HasEntity(entity))
    throw PoolDoesNotContainEntityError("Pool " + name_ + " could not destroy " + entity.ToString() + "!",
                                        "The entity was already destroyed or belongs to another pool.");
  auto* d = entity.data_;
  if (!d->enabled) return;  // being destroyed already, further up the stack
  // These listeners still see the entity enabled and with its components in place.
  willBeDestroyed_.Invoke(*this, entity);
  // From here LivePool refuses the entity, so a listener cannot fill a slot that the loop below
  // has already passed.
  d->enabled = false;
  Entity e = entity;  // the caller's handle may live in a component that goes now
  for (int i = 0; i < totalComponents_; ++i) {
    IComponent* c = e.Slot(i);
    if (!c) continue;
    // The slot is emptied before the groups are told, so they see the entity without the
    // component, while the instance itself travels along as an argument.
    e.Slot(i) = nullptr;
    ComponentAddedOrRemoved(e, i, c);
    Release(i, c);
  }
  // Listeners of destroyed_ no longer find the entity in the pool, but its generation is still
  // current while they run.
  entities_.Remove(e);
  destroyed_.Invoke(*this, e);
  // Every slot is empty now: nothing can be added to an entity being destroyed.
  Retire(e);
  // Pushed only after Retire, so that the next entity to use this record has a newer generation
  // than the old handles. The record destroyed last is reused first.
  freeRecords_.push_back(d);
}

void Pool::DestroyAllEntities() {
  // Destroying changes entities_, so the loop walks a copy; a listener may destroy others on the
  // way, hence the HasEntity test.
  EntityList all = entities_.Snapshot();
  for (const auto& e : all)
    if (HasEntity(e)) DestroyEntity(e);
}

void Pool::Reset() {
  DestroyAllEntities();
  // Only the numbering restarts. Reused records keep counting generations, so handles from before
  // the reset stay invalid.
  creationIndex_ = 0;
}

std::shared_ptr<Group> Pool::GetGroup(const Matcher& matcher) {
  auto it = groups_.find(matcher);
  if (it != groups_.end()) return it->second;
  Matcher named = matcher;
  if (!named.componentNames()) named.SetComponentNames(names_);
  // Checked before anything is stored, so a matcher with a bad id throws and leaves the pool
  // unchanged.
  for (int i : named.indices()) CheckIndex(i);
  auto group = std::make_shared<Group>(named);
  // Entities that exist already are filled in without events, before groupCreated_ announces the
  // group.
  for (const auto& e : entities_.Items()) group->HandleEntitySilently(e);
  groups_.emplace(named, group);
  // A matcher on ids 2 and 5 joins those two lists, so changes to other ids do not reach the
  // group. The raw pointers hold because groups_ keeps each group until the pool goes.
  for (int i : named.indices()) groupsForIndex_[static_cast<size_t>(i)].push_back(group.get());
  groupCreated_.Invoke(*this, *group);
  return group;
}

Detail::EntityData* Pool::TakeRecord() {
  if (!freeRecords_.empty()) {
    auto* d = freeRecords_.back();
    freeRecords_.pop_back();
    return d;
  }
  // The count starts out at kBlockEntities, so the first entity of a pool takes its first block
  // here.
  if (usedInLastBlock_ == kBlockEntities) {
    blocks_.push_back(Store().Take(static_cast<uint32_t>(totalComponents_)));
    usedInLastBlock_ = 0;
  }
  return &blocks_.back()->data[usedInLastBlock_++];
}

void Pool::ComponentAddedOrRemoved(const Entity& e, int index, IComponent* component) {
  const auto& list = groupsForIndex_[static_cast<size_t>(index)];
  if (list.empty()) return;
  // By place: a listener may create groups, which join the list past `n` and
  // already hold the entity as it is; groups are never taken out of the list.
  for (size_t i = 0, n = list.size(); i < n; ++i) list[i]->HandleEntity(e, index, component);
}

// The slot stays filled in a replacement, so groups get both instances through UpdateEntity rather
// than HandleEntity.
void Pool::ComponentReplaced(const Entity& e, int index, IComponent* previous, IComponent* next) {
  const auto& list = groupsForIndex_[static_cast<size_t>(index)];
  for (size_t i = 0, n = list.size(); i < n; ++i) list[i]->UpdateEntity(e, index, previous, next);
}

// Call this only once the instance is out of its slot and the groups have been told: the next
// CreateComponent for the id may hand it out again.
void Pool::Release(int index, IComponent* component) {
  if (!component || !component->pooled_) return;
  cache_[static_cast<size_t>(index)].push_back(component);
}

void Pool::ClearComponentPool(int index) {
  CheckIndex(index);
  cache_[static_cast<size_t>(index)].clear();
}

void Pool::ClearComponentPools() {
  for (auto& c : cache_) c.clear();
}

// ---- an entity's slots: every change to them goes through its pool ----

namespace {
// Used while error texts are built, so a missing pool or an id out of range gives "Index 7"
// instead of another error.
std::string NameOf(const Pool* pool, int index) {
  if (pool) {
    const auto& names = pool->componentNames();
    if (index >= 0 && static_cast<size_t>(index) < names.size()) return names[static_cast<size_t>(index)];
  }
  return "Index " + std::to_string(index);
}
}  // namespace

void Entity::ThrowMissing(int index, const char* action) const {
  if (!alive())
    throw EntityIsNotEnabledError(std::string("Cannot ") + action + " component " + std::to_string(index) +
                                      " of a destroyed entity!",
                                  "The entity was destroyed; check valid() before using a handle you kept.");
  // The action also picks the hint: "get" gives "getting", any other word gives "removing".
  throw EntityDoesNotHaveComponentError(std::string("Cannot ") + action + " component '" + NameOf(pool(), index) +
                                            "' from " + ToString() + "!",
                                        "You should check if an entity has the component before " +
                                            std::string(action == std::string("get") ? "getting" : "removing") +
                                            " it.");
}

void Entity::ThrowMissingOn(Entity e, int index, const char* action) { e.ThrowMissing(index, action); }

// Every change to a slot starts here. Once it returns, the entity is valid and the index is in
// range, so Slot(index) needs no further check.
Pool& Entity::LivePool(const char* action, int index) const {
  if (!valid())
    throw EntityIsNotEnabledError(std::string("Cannot ") + action + " component '" + NameOf(pool(), index) +
                                      "' of " + (isNull() ? std::string("no entity") : ToString()) + "!",
                                  "The entity is none, destroyed or being destroyed.");
  Pool& p = *info().pool;
  p.CheckIndex(index);
  return p;
}

Entity& Entity::AddComponent(int index, IComponent* component) {
  Pool* p = nullptr;
  try {
    p = &LivePool("add", index);
  } catch (...) {
    if (alive()) info().pool->Release(index, component);
    throw;
  }
  if (!component) throw EcsError("Cannot add a null component to " + ToString() + "!", "");
  auto& slot = Slot(index);
  if (slot) {
    p->Release(index, component);
    throw EntityAlreadyHasComponentError(
        "Cannot add component '" + NameOf(pool(), index) + "' to " + ToString() + "!",
        "You should check if an entity already has the component before adding it or use entity.Replace" +
            NameOf(pool(), index) + "().");
  }
  // Filled before the groups are told, so that they and their listeners see the entity with the
  // component.
  slot = component;
  Entity self = *this;  // this handle may live in a component that a listener releases
  p->ComponentAddedOrRemoved(self, index, component);
  return *this;
}

Entity& Entity::ReplaceComponent(int index, IComponent* component) {
  Pool* p = nullptr;
  try {
    p = &LivePool("replace", index);
  } catch (...) {
    if (alive() && component) info().pool->Release(index, component);
    throw;
  }
  auto& slot = Slot(index);
  // An empty slot turns the call into an add, or into nothing when the component is null too.
  if (!slot) {
    if (component) AddComponent(index, component);
    return *this;
  }
  if (!component) return RemoveComponent(index);
  IComponent* previous = slot;
  Entity self = *this;
  // The same instance set again is still announced as a change, but not released: the cache would
  // otherwise hand out an instance that is in use.
  if (previous == component) {
    p->ComponentReplaced(self, index, previous, component);
    return *this;
  }
  slot = component;
  p->ComponentReplaced(self, index, previous, component);
  // With A in the slot and B passed in, the groups have seen both by now; A, if pooled, is what
  // the next CreateComponent for this id returns.
  p->Release(index, previous);
  return *this;
}

Entity& Entity::RemoveComponent(int index) {
  Pool& p = LivePool("remove", index);
  auto& slot = Slot(index);
  // ThrowMissing never returns, so previous is not null below.
  if (!slot) ThrowMissing(index, "remove");
  IComponent* previous = slot;
  slot = nullptr;
  Entity self = *this;
  p.ComponentAddedOrRemoved(self, index, previous);
  p.Release(index, previous);
  return *this;
}

std::string Entity::ToString() const {
  if (isNull()) return "Entity(none)";
  // Tested before info() is read, since the record may serve another entity by now.
  if (!alive()) return "Entity(destroyed)";
  // An entity with creation index 12 reads "Entity_12(A, B)" when ids named A and B are filled,
  // and "Entity_12()" when none is.
  std::string s = "Entity_" + std::to_string(info().creationIndex) + "(";
  bool first = true;
  for (int i = 0; i < totalComponents(); ++i) {
    if (!Slot(i)) continue;
    if (!first) s += ", ";
    first = false;
    s += NameOf(pool(), i);
  }
  return s + ")";
}

}  // namespace Platform::Ecs
