#include "platform/ecs/Systems.h"

#include "platform/ecs/EcsError.h"

namespace Platform::Ecs {

ReactiveSystem::ReactiveSystem(Pool& pool, std::shared_ptr<IReactiveSystem> subsystem)
    : subsystem_(std::move(subsystem)) {
  if (!subsystem_) throw EcsError("A reactive system needs a system to wrap.", "");
  trigger_ = subsystem_->trigger();
  group_ = pool.GetGroup(trigger_.trigger);
  departuresSeen_ = group_->departures();
  collector_ = std::make_unique<Collector>(group_, trigger_.eventType);
}

void ReactiveSystem::Execute() {
  if (collector_->count() == 0) return;
  // The list's storage goes back and forth between the collector and here, so
  // that a frame allocates nothing; a nested run finds none and makes its own.
  std::vector<Entity> entities;
  entities.swap(spare_);
  collector_->TakeCollectedEntities(entities);
  if (trigger_.eventType == GroupEventType::Added) {
    // Each was collected as it joined the group or changed in it; when no
    // member has left since, each is a member still, so it is alive and matches.
    const uint64_t departures = group_->departures();
    if (departures != departuresSeen_)
      std::erase_if(entities, [this](const Entity& e) { return !(e.valid() && trigger_.trigger.Matches(e)); });
    else
      std::erase_if(entities, [](const Entity& e) { return !e.valid(); });  // one being destroyed right now
    departuresSeen_ = departures;
  }
  if (!entities.empty()) subsystem_->Execute(entities);
  entities.clear();
  if (entities.capacity() > spare_.capacity()) entities.swap(spare_);
}

std::shared_ptr<ISystem> CreateSystem(Pool& pool, std::shared_ptr<ISystem> system) {
  if (!system) throw EcsError("Cannot create a missing system.", "");
  if (auto* s = dynamic_cast<ISetPool*>(system.get())) s->SetPool(pool);
  if (auto reactive = std::dynamic_pointer_cast<IReactiveSystem>(system))
    return std::make_shared<ReactiveSystem>(pool, reactive);
  return system;
}

Systems& Systems::Add(std::shared_ptr<ISystem> system) {
  if (!system) throw EcsError("Cannot add a missing system to " + name_ + ".", "");
  if (dynamic_cast<IReactiveSystem*>(system.get()))
    throw EcsError("A reactive system must be wrapped before it is added to " + name_ + ".",
                   "Add it with Add(pool, system) or CreateSystem(pool, system).");
  // A reactive wrapper runs its subsystem's other steps.
  ISystem* steps = system.get();
  if (auto* r = dynamic_cast<ReactiveSystem*>(system.get())) steps = r->subsystem().get();
  if (auto* s = dynamic_cast<IInitializeSystem*>(steps)) initialize_.push_back(s);
  if (auto* s = dynamic_cast<IExecuteSystem*>(system.get())) execute_.push_back(s);
  if (auto* s = dynamic_cast<ICleanupSystem*>(steps)) cleanup_.push_back(s);
  if (auto* s = dynamic_cast<ITearDownSystem*>(steps)) tearDown_.push_back(s);
  all_.push_back(std::move(system));
  return *this;
}

void Systems::Initialize() {
  for (auto* s : initialize_) s->Initialize();
}
void Systems::Execute() {
  for (auto* s : execute_) s->Execute();
}
void Systems::Cleanup() {
  for (auto* s : cleanup_) s->Cleanup();
}
void Systems::TearDown() {
  for (auto* s : tearDown_) s->TearDown();
}

void Systems::ActivateReactiveSystems() {
  for (auto& s : all_) {
    if (auto* r = dynamic_cast<ReactiveSystem*>(s.get())) r->Activate();
    if (auto* n = dynamic_cast<Systems*>(s.get())) n->ActivateReactiveSystems();
  }
}
void Systems::DeactivateReactiveSystems() {
  for (auto& s : all_) {
    if (auto* r = dynamic_cast<ReactiveSystem*>(s.get())) r->Deactivate();
    if (auto* n = dynamic_cast<Systems*>(s.get())) n->DeactivateReactiveSystems();
  }
}
void Systems::ClearReactiveSystems() {
  for (auto& s : all_) {
    if (auto* r = dynamic_cast<ReactiveSystem*>(s.get())) r->Clear();
    if (auto* n = dynamic_cast<Systems*>(s.get())) n->ClearReactiveSystems();
  }
}

}  // namespace Platform::Ecs
