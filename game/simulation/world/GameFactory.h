#pragma once
// The saved game of one run: the world first (fitted to the board size, or
// none for a new farm), then the player.
#include <memory>

#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere {

class GameFactory {
 public:
  static std::shared_ptr<GameData> Create();
};

}  // namespace TarvellGames::Sowmere
