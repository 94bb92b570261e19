#include "platform/ecs/Pool.h"

#include <algorithm>

namespace Platform::Ecs {

namespace {
// Entity storage is process-wide and never freed, so that a handle stays safe
// to ask after its entity (or its whole pool) is gone; storage is reused with a
// new generation.
struct EntityStore {
  std::vector<std::unique_ptr<Detail::EntityData>> all;
  std::vector<Detail::EntityData*> free;

  Detail::EntityData* Take() {
    if (!free.empty()) {
      auto* d = free.back();
      free.pop_back();
      return d;
    }
    all.push_back(std::make_unique<Detail::EntityData>());
    return all.back().get();
  }
  void Give(Detail::EntityData* d) {
    ++d->generation;
    if (d->generation == 0) d->generation = 1;
    d->pool = nullptr;
    d->enabled = false;
    d->filled = 0;
    std::fill(d->components.begin(), d->components.end(), nullptr);
    free.push_back(d);
  }
};
EntityStore& Store() {
  // Never destroyed: pools that live in statics are torn down after any other static.
  static EntityStore* store = new EntityStore;
  return *store;
}
}  // namespace

Pool::Pool(std::string name, int totalComponents, std::vector<std::string> componentNames,
           std::vector<std::type_index> componentTypes)
    : name_(std::move(name)), totalComponents_(totalComponents), types_(std::move(componentTypes)) {
  if (totalComponents < 0)
    throw PoolSetupError("Pool " + name_ + " cannot have a negative number of component ids.", "");
  if (componentNames.empty() && totalComponents > 0)
    for (int i = 0; i < totalComponents; ++i) componentNames.push_back("Index " + std::to_string(i));
  if (static_cast<int>(componentNames.size()) != totalComponents)
    throw PoolSetupError("Pool " + name_ + " has " + std::to_string(componentNames.size()) +
                             " component names but " + std::to_string(totalComponents) + " component ids.",
                         "The number of component names must equal the number of component ids.");
  if (!types_.empty() && static_cast<int>(types_.size()) != totalComponents)
    throw PoolSetupError("Pool " + name_ + " has " + std::to_string(types_.size()) +
                             " component types but " + std::to_string(totalComponents) + " component ids.",
                         "The number of component types must equal the number of component ids.");
  names_ = std::make_shared<const std::vector<std::string>>(std::move(componentNames));
  groupsForIndex_.resize(static_cast<size_t>(totalComponents));
  cache_.resize(static_cast<size_t>(totalComponents));
  arenas_.resize(static_cast<size_t>(totalComponents));
}

Pool::~Pool() {
  // Quietly: listeners may already be gone.
  for (const auto& e : entities_.Items()) {
    auto* d = e.data_;
    for (size_t i = 0; i < d->components.size(); ++i)
      if (d->components[i]) Release(static_cast<int>(i), d->components[i]);
    Store().Give(d);
  }
  for (auto& [m, g] : groups_) g->Clear();
}

void Pool::CheckIndex(int index) const {
  if (index < 0 || index >= totalComponents_)
    throw PoolSetupError("Component id " + std::to_string(index) + " is outside pool " + name_ + " (0 to " +
                             std::to_string(totalComponents_ - 1) + ").",
                         "");
}

Entity Pool::CreateEntity() {
  auto* d = Store().Take();
  d->pool = this;
  d->enabled = true;
  d->filled = 0;
  d->creationIndex = creationIndex_++;
  d->components.assign(static_cast<size_t>(totalComponents_), nullptr);
  Entity e(d, d->generation);
  entities_.Add(e);
  created_.Invoke(*this, e);
  return e;
}

void Pool::DestroyEntity(const Entity& entity) {
  if (!HasEntity(entity))
    throw PoolDoesNotContainEntityError("Pool " + name_ + " could not destroy " + entity.ToString() + "!",
                                        "The entity was already destroyed or belongs to another pool.");
  auto* d = entity.data_;
  if (!d->enabled) return;  // being destroyed already, further up the stack
  willBeDestroyed_.Invoke(*this, entity);
  d->enabled = false;
  Entity e = entity;  // the caller's handle may live in a component that goes now
  for (size_t i = 0; i < d->components.size(); ++i) {
    IComponent* c = d->components[i];
    if (!c) continue;
    d->components[i] = nullptr;
    --d->filled;
    ComponentAddedOrRemoved(e, static_cast<int>(i), c);
    Release(static_cast<int>(i), c);
  }
  entities_.Remove(e);
  destroyed_.Invoke(*this, e);
  Store().Give(d);
}

void Pool::DestroyAllEntities() {
  EntityList all = entities_.Snapshot();
  for (const auto& e : all)
    if (HasEntity(e)) DestroyEntity(e);
}

void Pool::Reset() {
  DestroyAllEntities();
  creationIndex_ = 0;
}

std::shared_ptr<Group> Pool::GetGroup(const Matcher& matcher) {
  auto it = groups_.find(matcher);
  if (it != groups_.end()) return it->second;
  Matcher named = matcher;
  if (!named.componentNames()) named.SetComponentNames(names_);
  for (int i : named.indices()) CheckIndex(i);
  auto group = std::make_shared<Group>(named);
  for (const auto& e : entities_.Items()) group->HandleEntitySilently(e);
  groups_.emplace(named, group);
  for (int i : named.indices()) groupsForIndex_[static_cast<size_t>(i)].push_back(group.get());
  groupCreated_.Invoke(*this, *group);
  return group;
}

void Pool::ComponentAddedOrRemoved(const Entity& e, int index, IComponent* component) {
  const auto& list = groupsForIndex_[static_cast<size_t>(index)];
  if (list.empty()) return;
  if (list.size() == 1) {
    list.front()->HandleEntity(e, index, component);
    return;
  }
  auto copy = list;  // a listener may create groups
  for (auto* g : copy) g->HandleEntity(e, index, component);
}

void Pool::ComponentReplaced(const Entity& e, int index, IComponent* previous, IComponent* next) {
  const auto& list = groupsForIndex_[static_cast<size_t>(index)];
  if (list.empty()) return;
  auto copy = list;
  for (auto* g : copy) g->UpdateEntity(e, index, previous, next);
}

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

}  // namespace Platform::Ecs
