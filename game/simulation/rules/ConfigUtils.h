#pragma once
// Static access to the loaded configuration, kept in the framework's context
// store under "config_context" / "config_data".
#include <memory>
#include <string>

#include "game/simulation/records/ConfigRecords.h"

namespace TarvellGames::Sowmere {

class ConfigUtils {
 public:
  static inline const std::string CONTEXT_NAME = "config_context";
  static inline const std::string DATA_KEY = "config_data";

  // Looked up on every read; std::logic_error when no configuration is stored.
  static std::shared_ptr<ConfigData> config();
  // Loads the tutorial steps into config().tutorials and marks each step whose
  // id the player's tutorialData lists with the stored flag.
  static void InitTutorialData();
};

}  // namespace TarvellGames::Sowmere
