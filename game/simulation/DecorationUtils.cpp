/*
 * Looks up decoration configurations and decides from the player's level what is unlocked. Nothing
 * is written to the player. An unknown id throws, also through IsDecorationUnlocked.
 */
#include "game/simulation/DecorationUtils.h"

#include "game/simulation/ConfigUtils.h"
#include "game/simulation/PlayerUtils.h"
#include "game/simulation/RuleSupport.h"
#include "game/simulation/ports/UiUtils.h"

namespace TarvellGames::Sowmere {

const DecorationConfigData& DecorationUtils::GetDecorationConfig(const std::string& id) {
  const auto& decorations = ConfigUtils::config()->decoration;
  auto it = decorations.find(id);
  if (it == decorations.end()) throw ConfigurationError("[Config] Unknown decoration id \"" + id + "\".");
  return it->second;
}

DecorationConfigData DecorationUtils::GetUnlockedBuilding(int level) {
  // Only an exact level matches; the first in map order is copied, and an empty record means none.
  for (const auto& [id, decoration] : ConfigUtils::config()->decoration)
    if (decoration.unlockLevel == level) return decoration;
  return DecorationConfigData();
}

bool DecorationUtils::IsDecorationUnlocked(const std::string& id) {
  return PlayerUtils::game()->player->xpLevel >= GetDecorationConfig(id).unlockLevel;
}

void DecorationUtils::UpdateDecorationLocks() {
  // The list is rebuilt only while its own tab is showing.
  if (UiUtils::Shop::GetCurrentTab() == "decoration") UiUtils::Shop::UpdateShopList("decoration");
}

}  // namespace TarvellGames::Sowmere
