#pragma once
// A collector watches groups and gathers the entities that entered (Added),
// left (Removed) or did either (AddedOrRemoved), each once, in the order they
// were first seen, until cleared. An entity that is destroyed while collected
// stays collected (its handle then reads as not valid).
#include <memory>
#include <vector>

#include "platform/ecs/Group.h"
#include "platform/ecs/OrderedEntities.h"
#include "platform/core/Event.h"

namespace Platform::Ecs {

class Collector {
 public:
  Collector(std::shared_ptr<Group> group, GroupEventType eventType);
  Collector(std::vector<std::shared_ptr<Group>> groups, std::vector<GroupEventType> eventTypes);
  ~Collector() = default;
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;

  // Active from construction on.
  void Activate();
  // Stops collecting and forgets what was collected.
  void Deactivate();
  bool active() const { return !connections_.empty(); }

  EntityList collectedEntities() const { return collected_.Snapshot(); }
  int count() const { return static_cast<int>(collected_.size()); }
  void ClearCollectedEntities() { collected_.Clear(); }
  // The collected entities in order into `out` (its old contents dropped), then cleared.
  void TakeCollectedEntities(std::vector<Entity>& out) { collected_.TakeItems(out); }

 private:
  void Collect(const Entity& e) { collected_.Add(e); }

  std::vector<std::shared_ptr<Group>> groups_;
  std::vector<GroupEventType> eventTypes_;
  std::vector<Platform::Subscription> connections_;
  OrderedEntities collected_;
};

}  // namespace Platform::Ecs
