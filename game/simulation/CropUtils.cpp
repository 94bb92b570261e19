/*
 * Looks up crop configurations, creates the data for crops on the board and keeps the player's
 * discovered level per crop. Whether a crop is available is computed from its first stock level
 * and the player's level, not saved. The created records are handed to the caller and not placed
 * anywhere here.
 */
#include "game/simulation/CropUtils.h"

#include "game/simulation/ConfigUtils.h"
#include "game/simulation/PlayerUtils.h"
#include "game/simulation/RuleSupport.h"
#include "game/simulation/ports/UiUtils.h"

namespace TarvellGames::Sowmere {

namespace {
std::shared_ptr<PlayerData> Player() { return PlayerUtils::game()->player; }
}  // namespace

const CropConfigData& CropUtils::GetCropConfig(const std::string& id) {
  const auto& crops = ConfigUtils::config()->crops;
  auto it = crops.find(id);
  if (it == crops.end()) throw ConfigurationError("[Config] Unknown crop id \"" + id + "\".");
  return it->second;
}

std::shared_ptr<CropGridData> CropUtils::CreateCropData(const std::string& id, int level, bool hasSpeedBoost) {
  auto data = std::make_shared<CropGridData>();
  data->id = id;
  data->level = level;
  // A new crop starts ungrown and without fruit, whatever its level.
  data->timer = 0;
  data->fruitAmount = 0;
  data->hasSeedBoost = hasSpeedBoost;
  return data;
}

std::shared_ptr<UnidentifiedCropData> CropUtils::CreateUnidentifiedCropData(int level) {
  auto data = std::make_shared<UnidentifiedCropData>();
  data->id = UNIDENTIFIED;
  data->level = level;
  return data;
}

int CropUtils::GetDiscoveredLevel(const std::string& id) {
  auto& crops = Player()->crops;
  auto it = crops.find(id);
  // Never discovered reads as level 1, without adding an entry.
  if (it == crops.end() || !it->second) return 1;
  return it->second->discoveredLevel;
}

void CropUtils::SetDiscoveredLevel(const std::string& id, int level) {
  auto& entry = Player()->crops[id];
  // The first discovery creates the record with its id; later ones only replace the level.
  if (!entry) {
    entry = std::make_shared<CropPlayerData>();
    entry->id = id;
  }
  entry->discoveredLevel = level;
}

bool CropUtils::IsCropInStock(const std::string& id) {
  const auto& crops = ConfigUtils::config()->crops;
  auto it = crops.find(id);
  // Unlike GetCropConfig this doesn't throw for an unknown id, so callers can pass the id of an
  // ingredient that isn't a crop and get false.
  if (it == crops.end() || it->second.stockLevel.empty()) return false;
  return Player()->xpLevel >= it->second.stockLevel[0];
}

CropConfigData CropUtils::GetUnlockedCrop(int level) {
  for (const auto& [id, crop] : ConfigUtils::config()->crops)
    if (!crop.stockLevel.empty() && crop.stockLevel[0] == level) return crop;
  return CropConfigData();
}

void CropUtils::UpdateCropLocks() { UiUtils::UpdateCatalogueItems(CROP_CATALOGUE_TAB); }

}  // namespace TarvellGames::Sowmere
