#pragma once

// A running game over a full board of one size, for the benchmarks: every
// tile bought and holding a crop, the whole schedule built and run once.
#include <memory>

#include "framework/core/context/Context.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/config/ConfigFactory.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/systems/GameSchedule.h"
#include "platform/scene/Scene.h"

namespace Bench {

struct FullBoard {
  explicit FullBoard(int size) : size(size) {
    using namespace TarvellGames::Sowmere;
    using TarvellGames::Framework::Context::ContextBuilder;
    auto config = ConfigFactory::Create("");
    config->grid->gridSize = IntVector2(size, size);
    auto game = std::make_shared<GameData>();
    game->player = PlayerFactory::CreateDefault();
    ContextBuilder::Create().BeginContext(ConfigUtils::CONTEXT_NAME).PutData(ConfigUtils::DATA_KEY, config, true);
    ContextBuilder::Create().BeginContext(PlayerUtils::CONTEXT_NAME).PutData(PlayerUtils::DATA_KEY, game, true);
    Pools::sharedInstance().SetAllPools();
    pool = Pools::sharedInstance().game;
    host = &Platform::GameObject::Create("GameModule");
    systems = GameSchedule::CreateSystems(Pools::sharedInstance(), *host);
    systems->Initialize();  // a new farm of that size
    Entity grid = RuleSupport::GridEntityOf(*pool);
    for (int x = 0; x < size; ++x)
      for (int y = 0; y < size; ++y) {
        GridUtils::TileAt(grid, IntVector2(x, y))->isBought = true;
        if (!GridUtils::ItemAt(grid, IntVector2(x, y)).valid())
          CropUtils::CreateCropEntity(*pool, IntVector2(x, y), CropUtils::CreateCropData("tomato", 2, false));
      }
    items = pool->GetGroup(GameMatcher::Crop())->count();
    Frame();  // the new entities' reactive work
  }
  void Frame() {
    systems->Execute();
    systems->Cleanup();
  }
  int size;
  int items = 0;
  std::shared_ptr<TarvellGames::Sowmere::Pool> pool;  // outlives the systems that hold it
  Platform::GameObject* host = nullptr;
  std::shared_ptr<Platform::Ecs::Systems> systems;
};

}  // namespace Bench
