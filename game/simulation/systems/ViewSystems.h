#pragma once
// The systems that keep the scene in step with the board entities: an entity
// with a template name gets a pooled view object bound to it, its position,
// scale and rotation are copied onto the view, a selected item is enlarged
// and brought to the front, particle effects get their material and are
// retired after one play, and flagged entities are destroyed (which gives
// their views back to the pool).
//
// A view belongs to its entity from ViewSystem::Execute until the entity loses
// its View; it is then reset and given back, exactly once. A view whose scene
// object was destroyed first (the scene went away) is never called again.
#include <memory>
#include <string>
#include <vector>

#include "game/simulation/components/GameComponents.h"
#include "platform/core/Event.h"
#include "platform/scene/Scene.h"
#include "platform/ecs/Collector.h"
#include "platform/ecs/Systems.h"

namespace TarvellGames::Sowmere {

class ViewSystem : public Platform::Ecs::ISetPool,
                   public Platform::Ecs::IInitializeSystem,
                   public Platform::Ecs::IReactiveSystem {
 public:
  explicit ViewSystem(Platform::GameObject* rootContainer);

  void SetPool(Platform::Ecs::Pool& pool) override { pool_ = &pool; }
  void Initialize() override;
  Platform::Ecs::TriggerOnEvent trigger() const override;
  void Execute(const std::vector<Platform::Ecs::Entity>& entities) override;

  // The views' parent ("<pool name> Views"), made by Initialize.
  Platform::GameObject* container() const { return _container.get(); }
  // The view component of the entity when its scene object still exists.
  static IViewController* LiveController(const ViewComponent& view);

 private:
  void OnViewRemoved(IComponent* component);

  Platform::Ecs::Pool* pool_ = nullptr;
  Platform::Ref<Platform::GameObject> rootContainer;
  Platform::Ref<Platform::GameObject> _container;
  std::shared_ptr<Platform::Ecs::Group> loadedGroup;
  Platform::Subscription removed_;
};

class AddObjectNameSystem : public Platform::Ecs::ISetPool, public Platform::Ecs::IReactiveSystem {
 public:
  void SetPool(Platform::Ecs::Pool& pool) override { pool_ = &pool; }
  Platform::Ecs::TriggerOnEvent trigger() const override;
  void Execute(const std::vector<Platform::Ecs::Entity>& entities) override;

 private:
  Platform::Ecs::Pool* pool_ = nullptr;
};

class SelectionSystem : public Platform::Ecs::ISetPool,
                        public Platform::Ecs::IInitializeSystem,
                        public Platform::Ecs::IExecuteSystem,
                        public Platform::Ecs::ITearDownSystem {
 public:
  static constexpr float kSelectedScale = 1.2f;
  static constexpr float kDuration = 0.1f;

  void SetPool(Platform::Ecs::Pool& pool) override { pool_ = &pool; }
  void Initialize() override;
  void Execute() override;
  void TearDown() override;

 private:
  Platform::Ecs::Pool* pool_ = nullptr;
  std::unique_ptr<Platform::Ecs::Collector> selectedCollector;
};

// Places the view and sets its drawing order by row.
class PositionSystem : public Platform::Ecs::IReactiveSystem {
 public:
  Platform::Ecs::TriggerOnEvent trigger() const override;
  void Execute(const std::vector<Platform::Ecs::Entity>& entities) override;
};

class ScaleSystem : public Platform::Ecs::IReactiveSystem {
 public:
  Platform::Ecs::TriggerOnEvent trigger() const override;
  void Execute(const std::vector<Platform::Ecs::Entity>& entities) override;
};

class AngleSystem : public Platform::Ecs::IReactiveSystem {
 public:
  Platform::Ecs::TriggerOnEvent trigger() const override;
  void Execute(const std::vector<Platform::Ecs::Entity>& entities) override;
};

class HarvestParticleSystem : public Platform::Ecs::ISetPool,
                              public Platform::Ecs::IInitializeSystem,
                              public Platform::Ecs::IExecuteSystem {
 public:
  void SetPool(Platform::Ecs::Pool& pool) override { pool_ = &pool; }
  void Initialize() override;
  void Execute() override;

 private:
  Platform::Ecs::Pool* pool_ = nullptr;
  std::shared_ptr<Platform::Ecs::Group> particleGroup;
};

// A particle entity is destroyed one play of its effect after it got its view.
class ParticleDestroySystem : public Platform::Ecs::ISetPool,
                              public Platform::Ecs::IInitializeSystem,
                              public Platform::Ecs::IExecuteSystem {
 public:
  void SetPool(Platform::Ecs::Pool& pool) override { pool_ = &pool; }
  void Initialize() override;
  void Execute() override;

 private:
  Platform::Ecs::Pool* pool_ = nullptr;
  std::shared_ptr<Platform::Ecs::Group> particleGroup;
};

// Destroys flagged entities of the shared game pool; at tear-down every
// entity that has a view.
class DestroyEntitySystem : public Platform::Ecs::IReactiveSystem, public Platform::Ecs::ITearDownSystem {
 public:
  Platform::Ecs::TriggerOnEvent trigger() const override;
  void Execute(const std::vector<Platform::Ecs::Entity>& entities) override;
  void TearDown() override;
};

}  // namespace TarvellGames::Sowmere
