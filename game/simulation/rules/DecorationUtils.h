#pragma once
// The rules of decorations: creating, buying, selling and unlocks.
#include <memory>
#include <string>

#include "game/simulation/values/IntVector2.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/records/ConfigRecords.h"
#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere {

class DecorationUtils {
 public:
  static inline const std::string DECORATION_TEMPLATE = "Decoration";

  // ConfigurationError for an id the configuration does not define.
  static const DecorationConfigData& GetDecorationConfig(const std::string& id);
  static std::shared_ptr<DecorationGridData> CreateDecorationData(const std::string& id);
  static Entity CreateDecorationEntity(Pool& pool, const IntVector2& cell, std::shared_ptr<DecorationGridData> data);
  static Entity CreateDecorationEntityAtRandomPosition(Pool& pool, std::shared_ptr<DecorationGridData> data);

  static bool BuyDecoration(const std::string& id);
  // Sells the decoration (the one open in its info menu when none is given).
  static void SellDecoration(const Entity& decoration = Entity());

  // The first decoration unlocked exactly at the level; a record without id when none.
  static DecorationConfigData GetUnlockedBuilding(int level);
  static bool IsDecorationUnlocked(const std::string& id);
  // Rebuilds the shop's decoration list while it is the shop's current tab.
  static void UpdateDecorationLocks();
};

}  // namespace TarvellGames::Sowmere
