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
  removed_.Invoke(*this, e, index, previous);
  added_.Invoke(*this, e, index, next);
  updated_.Invoke(*this, e, index, previous, next);
}

}  // namespace Platform::Ecs
