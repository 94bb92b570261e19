#pragma once
// Entities: one slot per component id, reached through handles.
//
// An Entity is a small copyable handle (pointer and generation). The entity it
// names lives in its pool; once destroyed, every handle to it reads as not
// valid, even after the pool has reused the storage for a new entity, so a
// component may safely hold an entity that dies. has-queries on a dead handle
// answer false; every other use of one raises EntityIsNotEnabledError.
//
// Component instances belong to the pool: make them with CreateComponent (it
// reuses instances released on any entity of the pool, per id) or add a
// process-wide shared instance (flags). An instance sits in one slot at a time
// and must not be kept after it was removed or replaced.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Platform::Ecs {

class Pool;
namespace Detail {
class EntityIndex;
}

// Marker base of every component type.
class IComponent {
 public:
  IComponent() = default;
  // A copy is a plain value: it does not belong to the pool the original came from.
  IComponent(const IComponent&) {}
  IComponent& operator=(const IComponent&) { return *this; }
  virtual ~IComponent() = default;

 private:
  friend class Pool;
  bool pooled_ = false;  // made by a pool, which takes it back when released
};

namespace Detail {
// Entities live in blocks of kBlockEntities (see Block), so that a walk over a
// group reads what it needs side by side: a few bytes of record per entity and
// each id's slots in order. A handle carries its entity's place in the block,
// so it finds the block and the slots without a load. Blocks are never freed
// (see Pool.cpp), which keeps old handles safe to ask.
inline constexpr uint32_t kBlockEntities = 256;

// What every access reads.
struct EntityData {
  uint32_t generation = 1;
  uint16_t place = 0;  // in its block
  bool enabled = false;
};
// The rest of an entity's record.
struct EntityInfo {
  Pool* pool = nullptr;  // while alive
  int creationIndex = 0;
};
// A block, followed in memory by its slots id by id: the slot of id i of the
// entity at place k is slots()[i * kBlockEntities + k].
struct Block {
  uint32_t totalComponents = 0;  // of the pools that take the block
  uint32_t id = 0;               // counts the blocks made, from 0
  EntityData data[kBlockEntities];
  EntityInfo info[kBlockEntities];

  static Block& Of(EntityData* d, uint32_t place) {
    return *reinterpret_cast<Block*>(reinterpret_cast<char*>(d - place) - offsetof(Block, data));
  }
  IComponent** slots() { return reinterpret_cast<IComponent**>(this + 1); }
};
}  // namespace Detail

class Entity {
 public:
  Entity() = default;
  Entity(std::nullptr_t) {}  // NOLINT: "no entity"

  // Refers to a live entity (not none, not destroyed).
  bool valid() const { return alive() && data_->enabled; }
  bool isEnabled() const { return valid(); }
  explicit operator bool() const { return valid(); }
  bool isNull() const { return data_ == nullptr; }

  // The pool of a live entity, else null.
  Pool* pool() const { return alive() ? info().pool : nullptr; }
  int creationIndex() const;
  int totalComponents() const;

  bool HasComponent(int index) const {
    return alive() && static_cast<uint32_t>(index) < block().totalComponents && Slot(index) != nullptr;
  }
  bool HasComponents(const std::vector<int>& indices) const;
  bool HasAnyComponent(const std::vector<int>& indices) const;

  // The component in a filled slot; EntityDoesNotHaveComponentError when empty.
  IComponent* GetComponent(int index) const {
    if (!HasComponent(index)) ThrowMissingOn(*this, index, "get");
    return Slot(index);
  }
  template <class T>
  T& Get(int index) const {
    return static_cast<T&>(*GetComponent(index));
  }
  std::vector<IComponent*> GetComponents() const;
  std::vector<int> GetComponentIndices() const;

  // Adds to an empty slot (EntityAlreadyHasComponentError when filled).
  Entity& AddComponent(int index, IComponent* component);
  // Replaces the instance in a slot, or adds it when the slot is empty; the same
  // instance again only notifies; null removes.
  Entity& ReplaceComponent(int index, IComponent* component);
  // Empties a filled slot (EntityDoesNotHaveComponentError when empty).
  Entity& RemoveComponent(int index);
  void RemoveAllComponents();

  // A component instance of this entity's pool for the id (see Pool::CreateComponent).
  template <class T>
  T* CreateComponent(int index) const;

  // "Entity_<n>(Name, Name)" with the pool's component names.
  std::string ToString() const;

  bool operator==(const Entity& o) const { return data_ == o.data_ && gen_ == o.gen_; }
  bool operator!=(const Entity& o) const { return !(*this == o); }
  size_t hash() const {
    return std::hash<const void*>()(data_) ^ (static_cast<size_t>(gen_) * 0x9E3779B97F4A7C15ull);
  }

 protected:
  bool alive() const { return data_ && data_->generation == gen_; }
  // Of a handle that is not none.
  Detail::Block& block() const { return Detail::Block::Of(data_, place_); }
  Detail::EntityInfo& info() const { return block().info[place_]; }
  // The slot of an id that is in range, of an alive entity.
  IComponent*& Slot(int index) const {
    return block().slots()[static_cast<size_t>(index) * Detail::kBlockEntities + place_];
  }
  Pool& LivePool(const char* action, int index) const;
  [[noreturn]] void ThrowMissing(int index, const char* action) const;
  // The same from a copy of the handle: the hot paths need not keep theirs in memory.
  [[noreturn]] static void ThrowMissingOn(Entity e, int index, const char* action);

 private:
  friend class Pool;
  friend class Group;
  friend class Collector;
  friend class OrderedEntities;
  friend class Detail::EntityIndex;
  explicit Entity(Detail::EntityData* d) : data_(d), gen_(d->generation), place_(d->place) {}
  Detail::EntityData* data_ = nullptr;
  uint32_t gen_ = 0;
  uint32_t place_ = 0;  // data_->place, kept here so that slots are found without reading the record
};
static_assert(sizeof(Entity) == 16);

}  // namespace Platform::Ecs

template <>
struct std::hash<Platform::Ecs::Entity> {
  size_t operator()(const Platform::Ecs::Entity& e) const { return e.hash(); }
};
