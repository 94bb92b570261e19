#pragma once
// A group holds the entities of one pool that match one matcher, in the order
// they joined, and is kept up to date as components change. It announces,
// synchronously and in this order for a replace: removed (with the old
// component), added (with the new one), updated (old and new).
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ecs/EcsError.h"
#include "platform/ecs/Entity.h"
#include "platform/ecs/Matcher.h"
#include "platform/ecs/OrderedEntities.h"
#include "platform/core/Event.h"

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
  // Counts the members that left: while it stays the same, every entity that
  // was a member is one still.
  uint64_t departures() const { return departures_; }
  bool ContainsEntity(const Entity& e) const { return members_.Contains(e); }

  // A snapshot of the members in the order they joined; iterating it while the
  // group changes is safe.
  EntityList GetEntities() const { return members_.Snapshot(); }
  // The members in order without a snapshot: do not change the group while
  // walking it.
  const std::vector<Entity>& entities() const { return members_.Items(); }

  // Calls f(entity, c1, c2, ...), or f(c1, c2, ...), on every member in order,
  // with the components of the given ids as T1&, T2&, ...: the ids are checked
  // once against the group's all-of ids (EcsError when one is not among them),
  // since membership then says each slot is filled. Do not change the group
  // while walking it.
  template <class... T, class F>
  void Each(const std::array<int, sizeof...(T)>& ids, F&& f) const {
    const auto& members = members_.Items();
    if (members.empty()) return;
    const auto& all = matcher_.allOfIndices();
    for (int id : ids)
      if (std::find(all.begin(), all.end(), id) == all.end() ||
          static_cast<uint32_t>(id) >= members.front().block().totalComponents)
        throw EcsError("Group::Each: id " + std::to_string(id) + " is not an all-of id of " + ToString(),
                       "walk only the ids the group's matcher requires");
    std::array<size_t, sizeof...(T)> offsets;
    for (size_t i = 0; i < ids.size(); ++i) offsets[i] = static_cast<size_t>(ids[i]) * Detail::kBlockEntities;
    if constexpr (std::is_invocable_v<F&, const Entity&, T&...>) {
      for (const Entity& e : members) {
        IComponent** slots = e.block().slots() + e.place_;
        CallAt<T...>(f, &e, slots, offsets, std::index_sequence_for<T...>{});
      }
    } else {
      // Without the handles: each member's first slot, kept until the members change.
      if (slotsVersion_ != members_.version() || slots_.size() != members.size()) {
        slots_.clear();
        slots_.reserve(members.size());
        for (const Entity& e : members) slots_.push_back(e.block().slots() + e.place_);
        slotsVersion_ = members_.version();
      }
      for (IComponent** slots : slots_) CallAt<T...>(f, nullptr, slots, offsets, std::index_sequence_for<T...>{});
    }
  }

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
  void RemoveSilently(const Entity& e) {
    if (members_.Remove(e)) ++departures_;
  }
  void Clear() {
    if (!members_.empty()) ++departures_;
    members_.Clear();
  }
  template <class... T, class F, size_t N, size_t... I>
  static void CallAt(F& f, const Entity* e, IComponent** slots, const std::array<size_t, N>& offsets,
                     std::index_sequence<I...>) {
    if constexpr (std::is_invocable_v<F&, const Entity&, T&...>)
      f(*e, static_cast<T&>(*slots[offsets[I]])...);
    else
      f(static_cast<T&>(*slots[offsets[I]])...);
  }

  Matcher matcher_;
  OrderedEntities members_;
  mutable std::vector<IComponent**> slots_;
  mutable uint64_t slotsVersion_ = ~uint64_t{0};
  uint64_t departures_ = 0;
  ChangeSignal added_;
  ChangeSignal removed_;
  UpdateSignal updated_;
};

}  // namespace Platform::Ecs
