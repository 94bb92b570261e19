/*
 * Keeps a group's membership in step with its matcher and announces the changes. Members sit in an
 * ordered set, and the walks kept for Each are checked against its version and the replace
 * counter, so a change only moves a number and the pointers are read again at the next walk.
 */
#include "platform/ecs/Group.h"

#include "platform/ecs/EcsError.h"

namespace Platform::Ecs {

Entity Group::GetSingleEntity() const {
  size_t n = members_.size();
  if (n == 0) return Entity();
  if (n > 1)
    throw GroupSingleEntityError("Cannot get the single entity from " + ToString() +
                                     "! Group contains " + std::to_string(n) + " entities.",
                                 "Make sure that only one entity matches the group.");
  return *members_.First();
}

void Group::HandleEntitySilently(const Entity& e) {
  if (matcher_.Matches(e))
    members_.Add(e);
  else
    RemoveSilently(e);
}

void Group::HandleEntity(const Entity& e, int index, IComponent* component) {
  if (matcher_.Matches(e)) {
    // Add and Remove report whether membership changed, so an entity that was already in, or
    // already out, raises no event.
    if (members_.Add(e)) added_.Invoke(*this, e, index, component);
  } else {
    if (members_.Remove(e)) {
      ++departures_;
      removed_.Invoke(*this, e, index, component);
    }
  }
}

void Group::UpdateEntity(const Entity& e, int index, IComponent* previous, IComponent* next) {
  if (!members_.Contains(e)) return;
  // Counted before the events, so a listener that walks the group already finds its pointers
  // stale.
  ++replaces_;
  removed_.Invoke(*this, e, index, previous);
  added_.Invoke(*this, e, index, next);
  updated_.Invoke(*this, e, index, previous, next);
}

std::shared_ptr<Group::Walk> Group::WalkFor(const int* ids, size_t n) const {
  auto it = std::find_if(walks_.begin(), walks_.end(),
                         [&](const auto& w) { return std::equal(ids, ids + n, w->ids.begin(), w->ids.end()); });
  std::shared_ptr<Walk> walk;
  if (it != walks_.end()) {
    walk = *it;
    // Taken out here and pushed back below, which keeps the list ordered by last use and the front
    // the one to drop.
    walks_.erase(it);
    if (walk->version != members_.version() || walk->replaces != replaces_) Fill(*walk);
  } else {
    if (walks_.size() == kWalks) walks_.erase(walks_.begin());
    walk = std::make_shared<Walk>();
    walk->ids.assign(ids, ids + n);
    Fill(*walk);
  }
  walks_.push_back(walk);  // the most recent last
  return walk;
}

void Group::Fill(Walk& walk) const {
  const auto& members = members_.Items();
  const size_t n = walk.ids.size();
  walk.rows.resize(members.size() * n);
  IComponent** row = walk.rows.data();
  for (const Entity& e : members) {
    IComponent** slots = e.block().slots() + e.place_;
    // With ids {3, 5}, the member at index 2 fills rows[4] and rows[5], from slots 3 * 256 + place
    // and 5 * 256 + place.
    for (size_t k = 0; k < n; ++k) *row++ = slots[static_cast<size_t>(walk.ids[k]) * Detail::kBlockEntities];
  }
  walk.version = members_.version();
  walk.replaces = replaces_;
}

}  // namespace Platform::Ecs
