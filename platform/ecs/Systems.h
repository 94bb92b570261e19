#pragma once
// Systems and their container.
//
// A system implements the steps it needs: ISetPool (receives the pool when it is
// created for one), IInitializeSystem, IExecuteSystem (every frame),
// ICleanupSystem (after every execute pass), ITearDownSystem. A reactive system
// (IReactiveSystem) names a trigger (a matcher and a group event) and is
// wrapped in ReactiveSystem, which collects the entities the trigger sees and,
// in its execute step, hands them over as one list and forgets them.
//
// Systems runs its members' steps in the order they were added; it is itself a
// system, so containers nest.
#include <memory>
#include <string>
#include <vector>

#include "platform/ecs/Collector.h"
#include "platform/ecs/Matcher.h"
#include "platform/ecs/Pool.h"

namespace Platform::Ecs {

class ISystem {
 public:
  virtual ~ISystem() = default;
};
class ISetPool : public virtual ISystem {
 public:
  virtual void SetPool(Pool& pool) = 0;
};
class IInitializeSystem : public virtual ISystem {
 public:
  virtual void Initialize() = 0;
};
class IExecuteSystem : public virtual ISystem {
 public:
  virtual void Execute() = 0;
};
class ICleanupSystem : public virtual ISystem {
 public:
  virtual void Cleanup() = 0;
};
class ITearDownSystem : public virtual ISystem {
 public:
  virtual void TearDown() = 0;
};

struct TriggerOnEvent {
  Matcher trigger;
  GroupEventType eventType = GroupEventType::Added;
};

class IReactiveSystem : public virtual ISystem {
 public:
  virtual TriggerOnEvent trigger() const = 0;
  // The collected entities, in collection order. With an Added trigger only the
  // entities that are still alive and still match are passed; with the other
  // kinds every collected entity is (a destroyed one reads as not valid).
  virtual void Execute(const std::vector<Entity>& entities) = 0;
};

class ReactiveSystem : public IExecuteSystem {
 public:
  ReactiveSystem(Pool& pool, std::shared_ptr<IReactiveSystem> subsystem);

  const std::shared_ptr<IReactiveSystem>& subsystem() const { return subsystem_; }
  void Activate() { collector_->Activate(); }
  void Deactivate() { collector_->Deactivate(); }
  void Clear() { collector_->ClearCollectedEntities(); }
  void Execute() override;

 private:
  std::shared_ptr<IReactiveSystem> subsystem_;
  TriggerOnEvent trigger_;
  std::shared_ptr<Group> group_;  // of the trigger
  std::unique_ptr<Collector> collector_;
  std::vector<Entity> spare_;      // the storage of the last list handed over
  uint64_t departuresSeen_ = 0;    // the group's count when the collector was last emptied
};

// Prepares a system for a pool: gives it the pool (ISetPool) and wraps a
// reactive system in ReactiveSystem.
std::shared_ptr<ISystem> CreateSystem(Pool& pool, std::shared_ptr<ISystem> system);

class Systems : public IInitializeSystem, public IExecuteSystem, public ICleanupSystem, public ITearDownSystem {
 public:
  explicit Systems(std::string name = "Systems") : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  // Adds a system as it is (a reactive one must already be wrapped; see CreateSystem).
  Systems& Add(std::shared_ptr<ISystem> system);
  // CreateSystem(pool, system), then Add.
  Systems& Add(Pool& pool, std::shared_ptr<ISystem> system) { return Add(CreateSystem(pool, std::move(system))); }

  void Initialize() override;
  void Execute() override;
  void Cleanup() override;
  void TearDown() override;

  void ActivateReactiveSystems();
  void DeactivateReactiveSystems();
  void ClearReactiveSystems();

  size_t count() const { return all_.size(); }

 private:
  std::string name_;
  std::vector<std::shared_ptr<ISystem>> all_;
  std::vector<IInitializeSystem*> initialize_;
  std::vector<IExecuteSystem*> execute_;
  std::vector<ICleanupSystem*> cleanup_;
  std::vector<ITearDownSystem*> tearDown_;
};

}  // namespace Platform::Ecs
