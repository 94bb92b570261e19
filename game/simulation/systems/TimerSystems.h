#pragma once
// The systems that make the board live on its own, one step per frame: the
// frame counter, crop growth, building and animal production, the two
// temporary boosts and the daily challenge. (The falling leaves are in
// FlyingSeedSystem.h.)
#include <memory>

#include "game/simulation/components/GameComponents.h"
#include "platform/ecs/Systems.h"

namespace TarvellGames::Sowmere {

// The frame's growth time: the frame time (25 times it in debug mode) times
// the player's permanent time boost.
float ScaledGrowthStep();

class IncrementTickSystem : public Platform::Ecs::ISetPool,
                            public Platform::Ecs::IInitializeSystem,
                            public Platform::Ecs::IExecuteSystem {
 public:
  void SetPool(Platform::Ecs::Pool& pool) override { pool_ = &static_cast<Pool&>(pool); }
  void Initialize() override;
  void Execute() override;

 private:
  Pool* pool_ = nullptr;
};

class CropSystem : public Platform::Ecs::ISetPool, public Platform::Ecs::IInitializeSystem,
                   public Platform::Ecs::IExecuteSystem {
 public:
  void SetPool(Platform::Ecs::Pool& pool) override { pool_ = &static_cast<Pool&>(pool); }
  void Initialize() override;
  void Execute() override;
  // One crop's growth by dt seconds (a seed sprouts, a plant yields once).
  static void AddTime(const Entity& e, float dt);

  std::shared_ptr<Platform::Ecs::Group> itemGroup;

 private:
  Pool* pool_ = nullptr;
};

class BuildingSystem : public Platform::Ecs::ISetPool, public Platform::Ecs::IInitializeSystem,
                       public Platform::Ecs::IExecuteSystem {
 public:
  void SetPool(Platform::Ecs::Pool& pool) override { pool_ = &static_cast<Pool&>(pool); }
  void Initialize() override;
  void Execute() override;

  std::shared_ptr<Platform::Ecs::Group> buildingGroup;

 private:
  Pool* pool_ = nullptr;
};

class AnimalSystem : public Platform::Ecs::ISetPool, public Platform::Ecs::IInitializeSystem,
                     public Platform::Ecs::IExecuteSystem {
 public:
  void SetPool(Platform::Ecs::Pool& pool) override { pool_ = &static_cast<Pool&>(pool); }
  void Initialize() override;
  void Execute() override;

  std::shared_ptr<Platform::Ecs::Group> itemGroup;

 private:
  Pool* pool_ = nullptr;
};

// Runs the temporary harvest boost down by the frame time (never sped up);
// the button shows the remaining time every frame.
class HarvestAccelerateSystem : public Platform::Ecs::ISetPool, public Platform::Ecs::IExecuteSystem {
 public:
  void SetPool(Platform::Ecs::Pool& pool) override { pool_ = &static_cast<Pool&>(pool); }
  void Execute() override;

 private:
  Pool* pool_ = nullptr;
};

// The temporary seed boost (the class keeps the game's spelling); it does not
// run down while the player owns the permanent seed boost.
class SeedBostSystem : public Platform::Ecs::ISetPool, public Platform::Ecs::IExecuteSystem {
 public:
  void SetPool(Platform::Ecs::Pool& pool) override { pool_ = &static_cast<Pool&>(pool); }
  void Execute() override;

 private:
  Pool* pool_ = nullptr;
};

// Creates today's challenge at start and renews an expired one.
class DailyChallengeSystem : public Platform::Ecs::ISetPool, public Platform::Ecs::IInitializeSystem,
                             public Platform::Ecs::IExecuteSystem {
 public:
  void SetPool(Platform::Ecs::Pool&) override {}
  void Initialize() override;
  void Execute() override;
};

}  // namespace TarvellGames::Sowmere
