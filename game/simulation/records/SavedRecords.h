#pragma once
// The saved game (player progress under "player", the board under
// "worlddatakey") and the session and legacy records. Field names are the JSON
// keys; a key that is absent keeps the default below, a key the record does not
// know is ignored. Records are shared by reference where the game shares them:
// a board item's record is both in its component and in the saved lists.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/simulation/values/IntVector2.h"
#include "game/simulation/values/ValueTypes.h"
#include "game/simulation/records/ConfigRecords.h"
#include "game/simulation/records/RecordJson.h"
#include "platform/core/DateTime.h"

namespace TarvellGames::Sowmere {

struct CropPlayerData {
  std::string id;
  int discoveredLevel = 1;
  SOWMERE_RECORD(FIELD(id) FIELD(discoveredLevel))
};
struct BuildingPlayerData {
  std::string id;
  int discoveredLevel = 1;
  SOWMERE_RECORD(FIELD(id) FIELD(discoveredLevel))
};
struct AnimalPlayerData {
  std::string id;
  int discoveredLevel = 1;
  SOWMERE_RECORD(FIELD(id) FIELD(discoveredLevel))
};

struct ProductData {
  std::string id;
  std::string sourceType;
  int amount = 0;
  SOWMERE_RECORD(FIELD(id) FIELD(sourceType) FIELD(amount))
};

struct OrderData {
  int id = 0;
  Dictionary<int> requirements;
  int customer = 0;
  int rewardGold = 0;
  uint64_t rewardXp = 0;
  std::string story;
  SOWMERE_RECORD(FIELD(id) FIELD(requirements) FIELD(customer) FIELD(rewardGold) FIELD(rewardXp) FIELD(story))
};

struct OrdersData {
  std::vector<std::shared_ptr<OrderData>> activeOrders;
  int lastGivenOrderId = 0;
  Platform::DateTime nextGenerationTime;
  int completedOrders = 0;
  int version = 2;
  SOWMERE_RECORD(FIELD(activeOrders) FIELD(lastGivenOrderId) FIELD(nextGenerationTime) FIELD(completedOrders)
                     FIELD(version))
};

// The player's analytics milestones.
struct InnerMetrics {
  Platform::DateTime FirstSession;
  bool eventSentDay7 = false;
  bool eventSentDay30 = false;
  bool eventSentTutorialComplete = false;
  SOWMERE_RECORD(FIELD(FirstSession) FIELD(eventSentDay7) FIELD(eventSentDay30) FIELD(eventSentTutorialComplete))
};

struct DailyChallengeOrder {
  std::string type;  // crop id
  int level = 0;
  SOWMERE_RECORD(FIELD(type) FIELD(level))
};

struct DailyChallenge {
  Platform::DateTime startDate;
  Platform::DateTime endDate;
  bool isCompleted = false;
  std::vector<DailyChallengeOrder> orders;
  SOWMERE_RECORD(FIELD(startDate) FIELD(endDate) FIELD(isCompleted) FIELD(orders))
  // The end date minus the current local time (negative once expired).
  Platform::TimeSpan GetRemainingTime() const;
};

struct PlayerData {
  int softCurrency = 0;
  int xpLevel = 0;
  uint64_t xpAfterCurrentLevel = 0;
  Dictionary<std::shared_ptr<CropPlayerData>> crops;
  Dictionary<std::shared_ptr<BuildingPlayerData>> buildings;
  Dictionary<std::shared_ptr<AnimalPlayerData>> animals;
  Dictionary<std::shared_ptr<ProductData>> products;
  Dictionary<bool> tutorialData;
  std::shared_ptr<OrdersData> orders;
  float harvestAccelerateTimer = 0;
  float seedBoostTimer = 0;
  bool hasRemoveAds = false;
  bool hasPermanentSeedBoost = false;
  bool hasPermanentHarvestBoost = false;
  int permanentHarvestMultiplier = 1;
  int permanentTimeBoost = 1;
  std::shared_ptr<InnerMetrics> metrics;
  std::shared_ptr<DailyChallenge> dailyChallenge;
  // The last level whose level-up popup was closed (its bonus paid); -1 in a
  // record from before it was kept, whose level counts as acknowledged.
  int acknowledgedLevel = -1;
  SOWMERE_RECORD(FIELD(softCurrency) FIELD(xpLevel) FIELD(xpAfterCurrentLevel) FIELD(crops) FIELD(buildings)
                     FIELD(animals) FIELD(products) FIELD(tutorialData) FIELD(orders) FIELD(harvestAccelerateTimer)
                         FIELD(seedBoostTimer) FIELD(hasRemoveAds) FIELD(hasPermanentSeedBoost)
                             FIELD(hasPermanentHarvestBoost) FIELD(permanentHarvestMultiplier)
                                 FIELD(permanentTimeBoost) FIELD(metrics) FIELD(dailyChallenge)
                                     FIELD(acknowledgedLevel))
};

struct TileData {
  IntVector2 position;
  int price = 0;
  bool isUnlocked = false;
  bool isBought = false;
  bool isSelected = false;
  SOWMERE_RECORD(FIELD(position) FIELD(price) FIELD(isUnlocked) FIELD(isBought) FIELD(isSelected))
};

struct CropGridData {
  std::string id;
  int level = 0;
  float timer = 0;
  int fruitAmount = 0;
  IntVector2 gridPosition;
  bool hasSeedBoost = false;
  SOWMERE_RECORD(FIELD(id) FIELD(level) FIELD(timer) FIELD(fruitAmount) FIELD(gridPosition) FIELD(hasSeedBoost))
};

struct UnidentifiedCropData {
  std::string id;
  int level = 0;
  IntVector2 gridPosition;
  SOWMERE_RECORD(FIELD(id) FIELD(level) FIELD(gridPosition))
};

struct BuildingGridData {
  std::string id;
  int level = 0;
  IntVector2 gridPosition;
  std::shared_ptr<RecipeData> activeRecipe;
  std::shared_ptr<RecipeData> readyRecipe;
  int readyAmount = 0;
  int activeAmount = 0;
  float timer = 0;
  bool isUnderConstruction = false;
  SOWMERE_RECORD(FIELD(id) FIELD(level) FIELD(gridPosition) FIELD(activeRecipe) FIELD(readyRecipe)
                     FIELD(readyAmount) FIELD(activeAmount) FIELD(timer) FIELD(isUnderConstruction))
};

struct AnimalGridData {
  std::string id;
  int level = 0;
  IntVector2 gridPosition;
  int productAmount = 0;
  bool isActive = false;
  float productTimer = 0;
  float generalTimer = 0;
  bool isUnderConstruction = false;
  SOWMERE_RECORD(FIELD(id) FIELD(level) FIELD(gridPosition) FIELD(productAmount) FIELD(isActive)
                     FIELD(productTimer) FIELD(generalTimer) FIELD(isUnderConstruction))
};

struct DecorationGridData {
  std::string id;
  IntVector2 gridPosition;
  SOWMERE_RECORD(FIELD(id) FIELD(gridPosition))
};

struct WorldData {
  std::vector<std::shared_ptr<TileData>> tiles;
  std::vector<std::shared_ptr<CropGridData>> crops;
  std::vector<std::shared_ptr<UnidentifiedCropData>> unidentifiedCrops;
  std::vector<std::shared_ptr<BuildingGridData>> buildings;
  std::vector<std::shared_ptr<DecorationGridData>> decorations;
  std::vector<std::shared_ptr<AnimalGridData>> animals;
  Platform::DateTime savedTime;
  SOWMERE_RECORD(FIELD(tiles) FIELD(crops) FIELD(unidentifiedCrops) FIELD(buildings) FIELD(decorations)
                     FIELD(animals) FIELD(savedTime))
};

// The saved game of one run: the player first loaded second, the world (none
// when no world of the current format is stored).
struct GameData {
  std::shared_ptr<PlayerData> player;
  std::shared_ptr<WorldData> world;
  SOWMERE_RECORD(FIELD(player) FIELD(world))
};

// Harvest counters of one session; never saved.
struct HarvestData {
  int tomatoAmount = 0;
  int wheatAmount = 0;
  int eggplantAmount = 0;
  int cucumberAmount = 0;
  int pepperAmount = 0;
  int pumpkinAmount = 0;
  int grapeAmount = 0;
  int carrotAmount = 0;
  int blueberryAmount = 0;
  int cabbageAmaount = 0;
  int cornAmount = 0;
  int potatoAmount = 0;
  int strawberryAmount = 0;
  int watermelonAmount = 0;
  float ripeness = 0;
  int plantCount = 0;
  SOWMERE_RECORD(FIELD(tomatoAmount) FIELD(wheatAmount) FIELD(eggplantAmount) FIELD(cucumberAmount)
                     FIELD(pepperAmount) FIELD(pumpkinAmount) FIELD(grapeAmount) FIELD(carrotAmount)
                         FIELD(blueberryAmount) FIELD(cabbageAmaount) FIELD(cornAmount) FIELD(potatoAmount)
                             FIELD(strawberryAmount) FIELD(watermelonAmount) FIELD(ripeness) FIELD(plantCount))
};

// A quest of the older quest system, read once by the orders migration.
struct QuestData {
  int id = 0;
  Platform::DateTime completionTime;
  Platform::TimeSpan recycleDuration;
  Dictionary<int> requirements;
  Dictionary<std::string> customer;
  int rewardGold = 0;
  uint64_t rewardXp = 0;
  SOWMERE_RECORD(FIELD(id) FIELD(completionTime) FIELD(recycleDuration) FIELD(requirements) FIELD(customer)
                     FIELD(rewardGold) FIELD(rewardXp))
};

struct WallObjectData {
  int wallObjectId = 0;
  CustomVector3 position;
  CustomVector3 scale;
  CustomVector3 eulerAngles;
  CustomVector3 color;
  float speed = 0;
  float range = 0;
  SOWMERE_RECORD(FIELD(wallObjectId) FIELD(position) FIELD(scale) FIELD(eulerAngles) FIELD(color) FIELD(speed)
                     FIELD(range))
};

struct LevelData {
  std::vector<WallObjectData> pieces;
  SOWMERE_RECORD(FIELD(pieces))
};

}  // namespace TarvellGames::Sowmere
