#pragma once
// A pool creates and destroys the entities of one world, hands out one group
// per matcher and keeps, per component id, a stack of component instances that
// were removed or replaced on any of its entities for reuse.
#include <algorithm>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/ecs/EcsError.h"
#include "platform/ecs/Entity.h"
#include "platform/ecs/Group.h"
#include "platform/ecs/Matcher.h"
#include "platform/ecs/OrderedEntities.h"
#include "platform/core/Event.h"

namespace Platform::Ecs {

class Pool {
 public:
  // The number of names (and of types, when given) must equal the number of ids.
  Pool(std::string name, int totalComponents, std::vector<std::string> componentNames = {},
       std::vector<std::type_index> componentTypes = {});
  virtual ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  const std::string& name() const { return name_; }
  int totalComponents() const { return totalComponents_; }
  const std::vector<std::string>& componentNames() const { return *names_; }
  const std::shared_ptr<const std::vector<std::string>>& sharedComponentNames() const { return names_; }
  const std::vector<std::type_index>& componentTypes() const { return types_; }

  Entity CreateEntity();
  // Removes every component (each removal announced to the groups), then the
  // entity; every handle to it reads as not valid afterwards. An entity already
  // being destroyed is left to that destruction.
  void DestroyEntity(const Entity& entity);
  void DestroyAllEntities();
  bool HasEntity(const Entity& entity) const {
    return entity.alive() && entity.info().pool == this && entities_.Contains(entity);
  }
  // Every entity, in creation order.
  EntityList GetEntities() const { return entities_.Snapshot(); }
  int count() const { return static_cast<int>(entities_.size()); }

  // The one group for this matcher (equal matchers share it), filled at once.
  std::shared_ptr<Group> GetGroup(const Matcher& matcher);

  // An instance for the id: the one most recently released on this pool when
  // there is one, else a new one. The caller overwrites every field.
  template <class T>
  T* CreateComponent(int index) {
    CheckIndex(index);
    if (!types_.empty() && types_[static_cast<size_t>(index)] != std::type_index(typeid(T)))
      throw PoolSetupError("Cannot create a " + std::string(typeid(T).name()) + " for component id " +
                               std::to_string(index) + " of pool " + name_ + ".",
                           "Use the component type that the pool has for that id.");
    auto& stack = cache_[static_cast<size_t>(index)];
    while (!stack.empty()) {
      IComponent* c = stack.back();
      stack.pop_back();
      if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    // New instances of an id sit side by side in chunks, as the walks over a
    // group read them in order; chunks double in size, so that rare ids stay
    // small and common ones run long.
    auto& chunks = arenas_[static_cast<size_t>(index)];
    if (chunks.empty() || chunks.back()->full())
      chunks.push_back(std::make_unique<Chunk<T>>(
          chunks.empty() ? ChunkBase::kFirst : std::min(ChunkBase::kLast, 2 * chunks.back()->capacity)));
    T* t = static_cast<Chunk<T>*>(chunks.back().get())->Make();
    t->pooled_ = true;
    return t;
  }
  // Released instances waiting for reuse under an id.
  size_t cachedComponentCount(int index) const { return cache_.at(static_cast<size_t>(index)).size(); }
  // Forgets the released instances of an id (their storage goes with the pool).
  void ClearComponentPool(int index);
  void ClearComponentPools();

  // Destroys every entity and starts creation indices from 0 again; groups stay.
  void Reset();

  Platform::Event<Pool&, const Entity&>& OnEntityCreated() { return created_; }
  Platform::Event<Pool&, const Entity&>& OnEntityWillBeDestroyed() { return willBeDestroyed_; }
  Platform::Event<Pool&, const Entity&>& OnEntityDestroyed() { return destroyed_; }
  Platform::Event<Pool&, Group&>& OnGroupCreated() { return groupCreated_; }

 private:
  friend class Entity;
  void CheckIndex(int index) const;
  // A record for a new entity, every slot empty.
  Detail::EntityData* TakeRecord();
  static void Retire(const Entity& e);
  void ComponentAddedOrRemoved(const Entity& e, int index, IComponent* component);
  void ComponentReplaced(const Entity& e, int index, IComponent* previous, IComponent* next);
  // Takes back an instance the pool made; shared instances are left alone.
  void Release(int index, IComponent* component);

  std::string name_;
  int totalComponents_;
  std::shared_ptr<const std::vector<std::string>> names_;
  std::vector<std::type_index> types_;
  int creationIndex_ = 0;
  std::vector<Detail::Block*> blocks_;
  uint32_t usedInLastBlock_ = Detail::kBlockEntities;
  std::vector<Detail::EntityData*> freeRecords_;  // of destroyed entities, every slot empty
  OrderedEntities entities_;
  std::unordered_map<Matcher, std::shared_ptr<Group>> groups_;
  std::vector<std::vector<Group*>> groupsForIndex_;
  struct ChunkBase {
    static constexpr size_t kFirst = 16, kLast = 1024;
    explicit ChunkBase(size_t c) : capacity(c) {}
    virtual ~ChunkBase() = default;
    bool full() const { return used == capacity; }
    size_t capacity;
    size_t used = 0;
  };
  template <class T>
  struct Chunk : ChunkBase {
    explicit Chunk(size_t c) : ChunkBase(c) { items.reserve(c); }
    T* Make() {
      ++used;
      return &items.emplace_back();
    }
    std::vector<T> items;  // never grows past its reserve, so addresses stay
  };
  // Every instance the pool made, by id; an instance is in one slot or in the cache.
  std::vector<std::vector<std::unique_ptr<ChunkBase>>> arenas_;
  std::vector<std::vector<IComponent*>> cache_;
  Platform::Event<Pool&, const Entity&> created_, willBeDestroyed_, destroyed_;
  Platform::Event<Pool&, Group&> groupCreated_;
};

template <class T>
T* Entity::CreateComponent(int index) const {
  return LivePool("create a component for", index).CreateComponent<T>(index);
}

}  // namespace Platform::Ecs
