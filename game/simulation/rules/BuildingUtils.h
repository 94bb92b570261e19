#pragma once
// The rules of buildings: creating, buying, selling, merging up a level,
// discovery and unlocks; construction, crafting recipes over time, collecting
// and accelerating.
#include <memory>
#include <string>

#include "game/simulation/values/IntVector2.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/records/ConfigRecords.h"
#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere {

class BuildingUtils {
 public:
  static inline const std::string BUILDING_TEMPLATE = "Building";
  // The accelerate of a building: 2^31 seconds.
  static constexpr float ACCELERATE_SECONDS = 2147483648.0f;

  // ConfigurationError for an id the configuration does not define.
  static const BuildingConfigData& GetBuildingConfig(const std::string& id);
  // Under construction.
  static std::shared_ptr<BuildingGridData> CreateBuildingData(const std::string& id, int level);
  static Entity CreateBuildingEntity(Pool& pool, const IntVector2& cell, std::shared_ptr<BuildingGridData> data);
  static Entity CreateBuildingEntityAtRandomPosition(Pool& pool, std::shared_ptr<BuildingGridData> data);

  // Level 1 at a random free spot for its price; false (with a popup) for too
  // little gold or no room.
  static bool BuyBuilding(const std::string& id);
  // Sells the building (the one open in the building menu when none is given);
  // its ready units go with it.
  static void SellBuilding(const Entity& building = Entity());

  // Same id and level, neither under construction, both below the top level.
  static bool IsMergeable(const BuildingGridData& a, const BuildingGridData& b);
  static void UpgradeBuilding(const Entity& entity);

  static int GetDiscoveredLevel(const std::string& id);
  static void SetDiscoveredLevel(const std::string& id, int level);
  // The first building unlocked exactly at the level; a record without id when none.
  static BuildingConfigData GetUnlockedBuilding(int level);
  static bool IsBuildingUnlocked(const std::string& id);
  // Rebuilds the shop's building list while it is the shop's current tab.
  static void UpdateBuildingLocks();

  // Starts a recipe when its inputs are in stock and no recipe runs here
  // (ready units are collected first, every input is taken); otherwise the
  // "not enough resources" popup (inputs) or a logged refusal (busy).
  static void StartCrafting(const Entity& building, const RecipeData& recipe);
  // Advances construction or crafting by `dt` seconds.
  static void AddTimeForBuildings(const Entity& building, float dt);
  // Ready units go into stock.
  static void CollectProducts(const Entity& building);
  // Ends construction or the whole active recipe at once.
  static void AccelerateBuilding(const Entity& building);
};

}  // namespace TarvellGames::Sowmere
