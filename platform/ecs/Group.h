#pragma once
// A group holds the entities of one pool that match one matcher, in the order
// they joined, and is kept up to date as components change. It announces,
// synchronously and in this order for a replace: removed (with the old
// component), added (with the new one), updated (old and new).
#include <memory>

#include "platform/ecs/Entity.h"
#include "platform/ecs/Matcher.h"
#include "platform/ecs/OrderedEntities.h"
#include "platform/Event.h"

namespace Platform::Ecs {

enum class GroupEventType { Added, Removed, AddedOrRemoved };

class Group {
 public:
  // (group, entity, component id, component)
  using ChangeSignal = Platform::Event<Group&, const Entity&, int, IComponent*>;
  // (group, entity, component id, previous, new)
  using UpdateSignal = Platform::Event<Group&, const Entity&, int, IComponent*, IComponent*>;

  explicit Group(Matcher matcher) : matcher_(std::move(matcher)) {}
  Group(const Group&) = delete;
  Group& operator=(const Group&) = delete;

  const Matcher& matcher() const { return matcher_; }
  int count() const { return static_cast<int>(members_.size()); }
  bool ContainsEntity(const Entity& e) const { return members_.Contains(e); }

  // A snapshot of the members in the order they joined; iterating it while the
  // group changes is safe.
  EntityList GetEntities() const { return members_.Snapshot(); }
  // The members in order without a snapshot: do not change the group while
  // walking it.
  const std::vector<Entity>& entities() const { return members_.Items(); }

  // None when empty, the entity when it holds one; GroupSingleEntityError when more.
  Entity GetSingleEntity() const;

  ChangeSignal& OnEntityAdded() { return added_; }
  ChangeSignal& OnEntityRemoved() { return removed_; }
  UpdateSignal& OnEntityUpdated() { return updated_; }

  std::string ToString() const { return "Group(" + matcher_.ToString() + ")"; }

 private:
  friend class Pool;
  void HandleEntitySilently(const Entity& e);
  void HandleEntity(const Entity& e, int index, IComponent* component);
  void UpdateEntity(const Entity& e, int index, IComponent* previous, IComponent* next);
  void RemoveSilently(const Entity& e) { members_.Remove(e); }
  void Clear() { members_.Clear(); }

  Matcher matcher_;
  OrderedEntities members_;
  ChangeSignal added_;
  ChangeSignal removed_;
  UpdateSignal updated_;
};

}  // namespace Platform::Ecs
