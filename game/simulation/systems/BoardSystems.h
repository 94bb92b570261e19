#pragma once
// The systems that carry out the player's board requests once per frame: the
// touch input only marks entities (a placement target, the selection, a
// harvest or compost flag); these move, merge, swap, harvest and sell.
// Each walks a snapshot of its group, so removing a request while walking is
// safe.
#include <memory>
#include <vector>

#include "game/simulation/components/GameComponents.h"
#include "platform/core/Event.h"
#include "platform/ecs/Collector.h"
#include "platform/ecs/Systems.h"

namespace TarvellGames::Sowmere {

// An item was dropped on a cell: move it there, merge it, swap it, or put it back.
class PlacementSystem : public Platform::Ecs::ISetPool,
                        public Platform::Ecs::IInitializeSystem,
                        public Platform::Ecs::IExecuteSystem {
 public:
  static constexpr float kSwapSeconds = 0.1f;

  void SetPool(Platform::Ecs::Pool& pool) override { pool_ = &static_cast<Pool&>(pool); }
  void Initialize() override;
  void Execute() override;

 private:
  bool Merge(Entity e, const Entity& targetEntity);
  bool Swap(Entity e, const Entity& sourceGridEntity, const IntVector2& sourcePosition, const Entity& targetEntity);
  static void PlacementAudioEffect(const Entity& e);
  void Serve(Entity e);

  Pool* pool_ = nullptr;
  std::shared_ptr<Platform::Ecs::Group> placementGroup;
};

// Two items were found mergeable: the target goes up a level, the dropped one goes.
class MergeSystem : public Platform::Ecs::ISetPool,
                    public Platform::Ecs::IInitializeSystem,
                    public Platform::Ecs::IExecuteSystem {
 public:
  using MergeEventHandler = std::function<void()>;
  // Raised after every crop or unidentified-crop merge.
  static Platform::Event<>& OnMerge();

  void SetPool(Platform::Ecs::Pool& pool) override { pool_ = &static_cast<Pool&>(pool); }
  void Initialize() override;
  void Execute() override;

 private:
  void CreateMergeEffect(const Entity& other);

  Pool* pool_ = nullptr;
  std::shared_ptr<Platform::Ecs::Group> mergeGroup;
};

// While an item is held, every item it cannot merge with is dimmed.
class MergeHighlightSystem : public Platform::Ecs::ISetPool,
                             public Platform::Ecs::IInitializeSystem,
                             public Platform::Ecs::IExecuteSystem,
                             public Platform::Ecs::ITearDownSystem {
 public:
  void SetPool(Platform::Ecs::Pool& pool) override { pool_ = &static_cast<Pool&>(pool); }
  void Initialize() override;
  void Execute() override;
  void TearDown() override;

 private:
  static void highlightEntity(const Entity& e, const Entity& selectedEntity);

  Pool* pool_ = nullptr;
  std::shared_ptr<Platform::Ecs::Group> itemGroup;
  std::unique_ptr<Platform::Ecs::Collector> selectedAddedCollector;
  std::unique_ptr<Platform::Ecs::Collector> selectedRemovedCollector;
};

class HarvestSystem : public Platform::Ecs::ISetPool,
                      public Platform::Ecs::IInitializeSystem,
                      public Platform::Ecs::IExecuteSystem {
 public:
  using HarvestEventHandler = std::function<void()>;
  // Raised once for every entity whose harvest request was served.
  static Platform::Event<>& OnHarvest();

  void SetPool(Platform::Ecs::Pool& pool) override { pool_ = &static_cast<Pool&>(pool); }
  void Initialize() override;
  void Execute() override;

 private:
  Pool* pool_ = nullptr;
  std::shared_ptr<Platform::Ecs::Group> harvestGroup;
};

// Sells or removes an item flagged from its info menu.
class ComposterSystem : public Platform::Ecs::ISetPool,
                        public Platform::Ecs::IInitializeSystem,
                        public Platform::Ecs::IExecuteSystem {
 public:
  void SetPool(Platform::Ecs::Pool& pool) override { pool_ = &static_cast<Pool&>(pool); }
  void Initialize() override;
  void Execute() override;

 private:
  Pool* pool_ = nullptr;
  std::shared_ptr<Platform::Ecs::Group> compostGroup;
};

}  // namespace TarvellGames::Sowmere
