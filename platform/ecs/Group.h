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
  // since membership then says each slot is filled. The components are read
  // from a list of the members' component pointers the group keeps per id
  // list, made again when the members change or a member's component is
  // replaced; a component f replaces is seen by the members after it. Do not
  // add or remove members while walking.
  template <class... T, class F>
  void Each(const std::array<int, sizeof...(T)>& ids, F&& f) const {
    constexpr size_t N = sizeof...(T);
    const auto& members = members_.Items();
    if (members.empty()) return;
    const auto& all = matcher_.allOfIndices();
    for (int id : ids)
      if (std::find(all.begin(), all.end(), id) == all.end() ||
          static_cast<uint32_t>(id) >= members.front().block().totalComponents)
        throw EcsError("Group::Each: id " + std::to_string(id) + " is not an all-of id of " + ToString(),
                       "walk only the ids the group's matcher requires");
    // Held for the walk: a walk of other ids inside f may drop it from the list.
    const std::shared_ptr<Walk> walk = WalkFor(ids.data(), N);
    uint64_t seen = replaces_;
    IComponent* const* row = walk->rows.data();
    for (size_t i = 0, n = members.size(); i < n; ++i, row += N) {
      if (replaces_ != seen) [[unlikely]] {
        // f replaced a component: the pointers are read again.
        Fill(*walk);
        seen = replaces_;
        row = walk->rows.data() + i * N;
      }
      CallAt<T...>(f, members[i], row, std::index_sequence_for<T...>{});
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
  template <class... T, class F, size_t... I>
  static void CallAt(F& f, const Entity& e, IComponent* const* row, std::index_sequence<I...>) {
    if constexpr (std::is_invocable_v<F&, const Entity&, T&...>)
      f(e, static_cast<T&>(*row[I])...);
    else
      f(static_cast<T&>(*row[I])...);
  }
  // The component pointers of the members for one list of ids, member by
  // member: rows[i * ids.size() + k] is member i's component of ids[k].
  struct Walk {
    std::vector<int> ids;
    std::vector<IComponent*> rows;
    uint64_t version = 0;   // of the members when filled
    uint64_t replaces = 0;  // replaces_ when filled
  };
  // The walk of these ids, filled again when stale.
  std::shared_ptr<Walk> WalkFor(const int* ids, size_t n) const;
  void Fill(Walk& walk) const;

  Matcher matcher_;
  OrderedEntities members_;
  static constexpr size_t kWalks = 4;  // id lists kept, the least recently walked dropped first
  mutable std::vector<std::shared_ptr<Walk>> walks_;
  uint64_t replaces_ = 0;  // counts the replaced components of members
  uint64_t departures_ = 0;
  ChangeSignal added_;
  ChangeSignal removed_;
  UpdateSignal updated_;
};

}  // namespace Platform::Ecs
