/*
 * Fills a new GameData from the two loaders; its world stays null when none is loaded, so check
 * before use.
 */
#include "game/simulation/world/GameFactory.h"

#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/world/WorldUtils.h"

namespace TarvellGames::Sowmere {

std::shared_ptr<GameData> GameFactory::Create() {
  auto game = std::make_shared<GameData>();
  game->world = WorldUtils::Load();
  game->player = PlayerUtils::Load();
  return game;
}

}  // namespace TarvellGames::Sowmere
