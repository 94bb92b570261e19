#pragma once
// Rules of the board grid. (Only the configuration loader lives here so far.)
#include <memory>
#include <string>

#include "game/simulation/records/ConfigRecords.h"

namespace TarvellGames::Sowmere {

class GridUtils {
 public:
  // The grid configuration record of a named resource.
  static std::shared_ptr<GridConfigData> CreateGridConfigData(const std::string& path);
};

}  // namespace TarvellGames::Sowmere
