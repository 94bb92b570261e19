#pragma once
// The rules of crops and unidentified seeds on the board: creating, buying,
// selling, harvesting, merging up a level, growing, accelerating, discovery
// and unlocks. The state lives in the entity pool, the player record and the
// configuration; nothing is kept here.
#include <memory>
#include <string>

#include "game/simulation/values/IntVector2.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/records/ConfigRecords.h"
#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere {

class CropUtils {
 public:
  static inline const std::string UNIDENTIFIED = "unidentified";
  static inline const std::string FALLBACK_CROP = "tomato";
  static inline const std::string CROP_TEMPLATE = "Crop";
  static inline const std::string UNIDENTIFIED_TEMPLATE = "UnidentifiedCrop";
  static inline const std::string CROP_CATALOGUE_TAB = "catalogue_cropTab";

  // ConfigurationError for an id the configuration does not define.
  static const CropConfigData& GetCropConfig(const std::string& id);
  static const CropConfigData& GetCropConfig(const CropGridData& data) { return GetCropConfig(data.id); }

  static std::shared_ptr<CropGridData> CreateCropData(const std::string& id, int level, bool hasSpeedBoost);
  static std::shared_ptr<UnidentifiedCropData> CreateUnidentifiedCropData(int level);

  // A crop entity placed on the grid at the cell (it stays off the board when
  // it does not fit there). None, logged, for a crop the configuration lacks.
  static Entity CreateCropEntity(Pool& pool, const IntVector2& cell, std::shared_ptr<CropGridData> data);
  // At a random free spot; none when there is no room.
  static Entity CreateCropEntityAtRandomPosition(Pool& pool, std::shared_ptr<CropGridData> data);
  static Entity CreateUnidentifiedCropEntity(Pool& pool, const IntVector2& cell,
                                             std::shared_ptr<UnidentifiedCropData> data, bool isVisible);

  // Crops: same id and level, neither a seed, both below their top level.
  static bool IsMergeable(const CropGridData& a, const CropGridData& b);
  // Seeds: same id and level.
  static bool IsMergeable(const UnidentifiedCropData& a, const UnidentifiedCropData& b);

  // Raises the level by `amount`; a seed past the seeds' top level becomes a
  // level-1 crop on its cell.
  static void UpgradeCrop(const Entity& entity, int amount);
  // A seed becomes a full plant (two levels up under a seed boost).
  static void UpgradeSeedToPlant(const Entity& entity);
  // One growth step of a plant that is not full.
  static void CompleteYieldForCrop(const Entity& entity);
  // The plant is filled to capacity.
  static void CompleteAllYieldsForCrop(const Entity& entity);
  // Ready fruit goes into stock (times the harvest multiplier).
  static void HarvestCrop(const Entity& entity);
  // Harvests, takes the crop off the board and flags it for destruction; pays
  // its sell reward when `takeReward`.
  static void SellCrop(const Entity& entity, bool takeReward);
  // A new crop at a random free spot, paid for when `spendCoin`.
  static void BuyCrop(const std::string& id, int level, bool spendCoin);
  // A new crop with its origin on the cell, paid for when `spendCoin`; nothing
  // (and false) when it does not fit there.
  static bool BuyCropAt(const std::string& id, int level, bool spendCoin, const IntVector2& cell);
  // After a watched rewarded video: a seed sprouts, a plant fills at once.
  static void AccelerateCrop(const Entity& entity);

  // The crop an unidentified seed turns into.
  static std::string getRandomPlantToTurnIntoFromUnidentified();
  // The first crop of that id and level on the board not flagged for destruction; none otherwise.
  static Entity GetCrop(const std::string& id, int level);
  // The player's discovered level of the crop, 1 when none is recorded.
  static int GetDiscoveredLevel(const std::string& id);
  static void SetDiscoveredLevel(const std::string& id, int level);
  // The player's level reaches the crop's unlock level (false for an unknown crop).
  static bool IsCropInStock(const std::string& id);
  // The first crop unlocked exactly at the level; a record without id when none.
  static CropConfigData GetUnlockedCrop(int level);
  // Refreshes the crop catalogue.
  static void UpdateCropLocks();
  // The time a crop still needs until full, in seconds: for a seed its level's
  // interval less its timer; for a plant the yields the missing fruit still
  // needs (a last partial yield counts whole, as the growth caps it at the
  // capacity) less its timer. Negative once full; 0 for a yield below 1, which
  // never fills.
  static float GetRemainingFillTime(const CropGridData& crop);
  // The longest time any crop on the board still needs until full.
  static float GetLongestRemainingFillTime();
  // The summed capacity of that crop type on the board (a seed counts as level 2).
  static int GetTotalCapacityOnFieldForPlantType(const std::string& id);
};

}  // namespace TarvellGames::Sowmere
