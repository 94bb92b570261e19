#pragma once
// Falling leaves: every 30 to 60 seconds of game time a leaf drops from above
// the camera's view, drifting and rocking as it falls (three self-repeating
// tweens of its view). A leaf that falls below the board's bottom is flagged
// for destruction one second later. Catching one by a tap is the input's job.
#include <memory>

#include "game/simulation/components/GameComponents.h"
#include "platform/scene/Scene.h"
#include "platform/ecs/Systems.h"

namespace TarvellGames::Sowmere {

class FlyingSeedSystem : public Platform::Ecs::ISetPool, public Platform::Ecs::IInitializeSystem,
                         public Platform::Ecs::IExecuteSystem {
 public:
  static constexpr float animTime = 2.0f;
  static constexpr float nextSpawnTimeMin = 30.0f;
  static constexpr float nextSpawnTimeMax = 60.0f;
  // Below this world height a leaf is out.
  static constexpr float OutBelowY = -12.0f;

  // `host` carries the delayed starts (the game module's object).
  explicit FlyingSeedSystem(Platform::GameObject* host = nullptr);

  void SetPool(Platform::Ecs::Pool& pool) override { pool_ = &static_cast<Pool&>(pool); }
  void Initialize() override;
  void Execute() override;

  // A new leaf entity; its movements start one second later.
  Entity SpawnLeaf();

  float nextSpawnTime = 0.0f;

 private:
  void DrawNextSpawnTime();

  Pool* pool_ = nullptr;
  Platform::Ref<Platform::GameObject> host_;
};

}  // namespace TarvellGames::Sowmere
