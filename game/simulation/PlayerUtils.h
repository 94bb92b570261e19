#pragma once
// The player's progress. (The static access to the saved game lives here so
// far; it is kept in the framework's context store under "game_context" /
// "game_data".)
#include <memory>
#include <string>

#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere {

class PlayerUtils {
 public:
  static inline const std::string CONTEXT_NAME = "game_context";
  static inline const std::string DATA_KEY = "game_data";

  // Looked up on every read; std::logic_error when no saved game is stored.
  static std::shared_ptr<GameData> game();
};

}  // namespace TarvellGames::Sowmere
