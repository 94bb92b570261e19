/*
 * Subscribes to group events and gathers the entities they report. Both constructors end in the
 * one taking vectors, which checks its input and activates. The subscriptions themselves are the
 * active state: Activate fills the list, Deactivate empties it along with the collected entities.
 */
#include "platform/ecs/Collector.h"

#include "platform/ecs/EcsError.h"

namespace Platform::Ecs {

Collector::Collector(std::shared_ptr<Group> group, GroupEventType eventType)
    : Collector(std::vector<std::shared_ptr<Group>>{std::move(group)}, std::vector<GroupEventType>{eventType}) {}

Collector::Collector(std::vector<std::shared_ptr<Group>> groups, std::vector<GroupEventType> eventTypes)
    : groups_(std::move(groups)), eventTypes_(std::move(eventTypes)) {
  if (groups_.size() != eventTypes_.size())
    throw EcsError("A collector needs one event type per group (" + std::to_string(groups_.size()) +
                       " groups, " + std::to_string(eventTypes_.size()) + " event types).",
                   "");
  for (const auto& g : groups_)
    if (!g) throw EcsError("A collector cannot watch a missing group.", "");
  Activate();
}

void Collector::Activate() {
  // A second call would otherwise subscribe again. With no groups the collector stays inactive.
  if (active()) return;
  for (size_t i = 0; i < groups_.size(); ++i) {
    auto& g = *groups_[i];
    // Captures this, so the collector must stay at its address while subscribed.
    auto collect = [this](Group&, const Entity& e, int, IComponent*) { Collect(e); };
    GroupEventType t = eventTypes_[i];
    if (t == GroupEventType::Added || t == GroupEventType::AddedOrRemoved)
      connections_.push_back(g.OnEntityAdded().Subscribe(collect));
    if (t == GroupEventType::Removed || t == GroupEventType::AddedOrRemoved)
      connections_.push_back(g.OnEntityRemoved().Subscribe(collect));
  }
}

void Collector::Deactivate() {
  connections_.clear();
  ClearCollectedEntities();
}

}  // namespace Platform::Ecs
