/*
 * Looks up building configurations and keeps the player's discovered level per building.
 * Configuration is only read; the discovered levels live in the shared player record. Unlocking
 * isn't stored but worked out on each call from the player's level, so a level change needs only
 * UpdateBuildingLocks to refresh the shop.
 */
#include "game/simulation/BuildingUtils.h"

#include "game/simulation/ConfigUtils.h"
#include "game/simulation/PlayerUtils.h"
#include "game/simulation/RuleSupport.h"
#include "game/simulation/ports/UiUtils.h"

namespace TarvellGames::Sowmere {

namespace {
std::shared_ptr<PlayerData> Player() { return PlayerUtils::game()->player; }
}  // namespace

const BuildingConfigData& BuildingUtils::GetBuildingConfig(const std::string& id) {
  const auto& buildings = ConfigUtils::config()->buildings;
  auto it = buildings.find(id);
  if (it == buildings.end()) throw ConfigurationError("[Config] Unknown building id \"" + id + "\".");
  return it->second;
}

int BuildingUtils::GetDiscoveredLevel(const std::string& id) {
  auto& entries = Player()->buildings;
  auto it = entries.find(id);
  // A missing or null entry reads as level 1, and reading doesn't create one.
  if (it == entries.end() || !it->second) return 1;
  return it->second->discoveredLevel;
}

void BuildingUtils::SetDiscoveredLevel(const std::string& id, int level) {
  // The index operator adds a null entry for a new id, which is then filled.
  auto& entry = Player()->buildings[id];
  if (!entry) {
    entry = std::make_shared<BuildingPlayerData>();
    entry->id = id;
  }
  entry->discoveredLevel = level;
}

BuildingConfigData BuildingUtils::GetUnlockedBuilding(int level) {
  // Returns a copy of the first match in map order, or an empty record if no building unlocks at
  // exactly this level.
  for (const auto& [id, building] : ConfigUtils::config()->buildings)
    if (building.unlockLevel == level) return building;
  return BuildingConfigData();
}

bool BuildingUtils::IsBuildingUnlocked(const std::string& id) {
  return Player()->xpLevel >= GetBuildingConfig(id).unlockLevel;
}

void BuildingUtils::UpdateBuildingLocks() {
  if (UiUtils::Shop::GetCurrentTab() == "building") UiUtils::Shop::UpdateShopList("building");
}

}  // namespace TarvellGames::Sowmere
