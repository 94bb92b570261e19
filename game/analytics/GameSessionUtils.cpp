/*
 * Fills two in-memory records from game actions: one for the play session, replaced by
 * InitSessionData, and one for the harvest gesture, replaced by InitHarvestData. Until its Init
 * method has run a record is null, and the methods that add to it return without effect. Bought
 * tiles and crops per minute are instead computed from the live entity pool at the moment of the
 * call. The bought-tile count enters the session record once, at its start, and moves afterwards
 * only through IncreaseBoardSize.
 */
#include "game/analytics/GameSessionUtils.h"

#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/LevelTable.h"
#include "platform/core/Console.h"

namespace TarvellGames::Sowmere {

// Position matters: HarvestCounter pairs entry i with entry i of its own pointer array, so both
// lists must change together.
const char* const kReportedCropIds[14] = {"tomato", "wheat",     "eggplant", "cucumber", "pepper",
                                          "pumpkin", "grape",    "carrot",   "blueberry", "cabbage",
                                          "corn",    "potato",   "strawberry", "watermelon"};

// The record is filled before it is swapped in. A caller that still holds the earlier shared_ptr
// keeps the old totals, which no longer change.
void GameSessionUtils::InitSessionData() {
  auto data = std::make_shared<SessionData>();
  data->boardSize = CalculateBoardSize();
  sessionData_ = std::move(data);
}

int GameSessionUtils::CalculateBoardSize() {
  auto pool = Pools::sharedInstance().game;
  if (!pool || !pool->hasGrid()) return 0;
  const auto& tiles = pool->grid().tiles;
  int bought = 0;
  for (int x = 0; x < tiles.GetLength(0); ++x) {
    for (int y = 0; y < tiles.GetLength(1); ++y) {
      const Entity& tile = tiles(x, y);
      if (tile.valid() && tile.hasTile() && tile.tile().data && tile.tile().data->isBought) ++bought;
    }
  }
  return bought;
}

// Reads the record and does not rescan the tiles. The fallback is 1 without a session, while a
// session started without a board stores 0.
int GameSessionUtils::GetBoardSize() { return sessionData_ ? sessionData_->boardSize : 1; }

// Example: tomatoes at levels 2 and 3 with intervals 60 and 45 give 1 + 1.3333 = 2.3333.
float GameSessionUtils::GetCpmForPlantType(const std::string& id) {
  auto pool = Pools::sharedInstance().game;
  if (!pool) return 0.0f;
  auto config = ConfigUtils::config();
  float cpm = 0.0f;
  auto group = pool->GetGroup(Platform::Ecs::Matcher::AllOf({GameMatcher::Crop(), GameMatcher::View()}));
  for (Entity e : group->GetEntities()) {
    const auto& crop = e.crop().data;
    // Level 1 is skipped before the configuration lookup, so an id that has only level-1 crops on
    // the board logs no error.
    if (!crop || crop->id != id || crop->level == 1) continue;
    auto it = config->crops.find(id);
    if (it == config->crops.end()) {
      Platform::Console::LogError("Crop \"" + id + "\" is not configured; it counts no crops per minute.");
      // Every later match has the same id and would fail the same lookup, so leaving here logs the
      // error once per call; cpm is still 0.
      return cpm;
    }
    const int* interval = LevelTableEntry(it->second.yieldInterval, crop->level);
    // A missing or zero interval produces nothing per minute.
    if (!interval || *interval <= 0) continue;
    cpm += 60.0f / static_cast<float>(*interval);
  }
  return cpm;
}

void GameSessionUtils::SetEndGameType(const std::string& type) {
  if (sessionData_) sessionData_->endGameType = type;
}

// Guards each counter against a missing record. The caller's semicolon ends the statement, so use
// it only as a whole statement.
#define SOWMERE_COUNT(field, amount) \
  if (sessionData_) sessionData_->field += (amount)

void GameSessionUtils::IncreaseDuration(float seconds) { SOWMERE_COUNT(duration, seconds); }
void GameSessionUtils::IncreaseCompletedOrders() { SOWMERE_COUNT(ordersCompleted, 1); }
void GameSessionUtils::IncreaseMergeCount() { SOWMERE_COUNT(mergeCount, 1); }
void GameSessionUtils::IncreaseLeavesDropped() { SOWMERE_COUNT(leavesDropped, 1); }
void GameSessionUtils::IncreaseLeavesCaught() { SOWMERE_COUNT(leavesCaught, 1); }
void GameSessionUtils::Increasel1LeavesMerged() { SOWMERE_COUNT(l1LeavesMerged, 1); }
void GameSessionUtils::Increasel2LeavesMerged() { SOWMERE_COUNT(l2Leavesmerged, 1); }
void GameSessionUtils::IncreaseTilesBought() { SOWMERE_COUNT(tilesBought, 1); }
void GameSessionUtils::IncreaseBoardSize() { SOWMERE_COUNT(boardSize, 1); }
void GameSessionUtils::IncreaseCraft() { SOWMERE_COUNT(totalCraft, 1); }
void GameSessionUtils::IncreaseGoldSpent(int amount) { SOWMERE_COUNT(goldSpent, amount); }
void GameSessionUtils::IncreaseGoldEarned(int amount) { SOWMERE_COUNT(goldEarned, amount); }
void GameSessionUtils::IncraseXpEarned(int amount) { SOWMERE_COUNT(xpEarned, amount); }

#undef SOWMERE_COUNT

void GameSessionUtils::InitHarvestData() { harvestData_ = std::make_shared<HarvestData>(); }

// The returned pointer points into d and is valid only as long as that record lives.
int* GameSessionUtils::HarvestCounter(HarvestData& d, const std::string& id) {
  int* counters[14] = {&d.tomatoAmount,  &d.wheatAmount,     &d.eggplantAmount,  &d.cucumberAmount,
                       &d.pepperAmount,  &d.pumpkinAmount,   &d.grapeAmount,     &d.carrotAmount,
                       &d.blueberryAmount, &d.cabbageAmaount, &d.cornAmount,     &d.potatoAmount,
                       &d.strawberryAmount, &d.watermelonAmount};
  for (int i = 0; i < 14; ++i)
    if (id == kReportedCropIds[i]) return counters[i];
  return nullptr;
}

void GameSessionUtils::HarvestItem(const Entity& entity) {
  if (!harvestData_) return;
  if (!entity.valid() || !entity.hasCrop() || !entity.crop().data) return;
  const auto& crop = *entity.crop().data;
  // Fruit of a reported crop is counted even when the configuration lookup below fails.
  if (int* counter = HarvestCounter(*harvestData_, crop.id)) *counter += crop.fruitAmount;
  auto config = ConfigUtils::config();
  auto it = config->crops.find(crop.id);
  if (it == config->crops.end()) {
    Platform::Console::LogError("Crop \"" + crop.id + "\" is not configured; its ripeness is not counted.");
  } else {
    const int* capacity = LevelTableEntry(it->second.capacity, crop.level);
    // A plant without capacity adds no ripeness (never a division by zero).
    if (capacity && *capacity > 0)
      harvestData_->ripeness += static_cast<float>(crop.fruitAmount) / static_cast<float>(*capacity);
  }
  // Unconfigured and capacityless crops count as plants too, so they lower the average taken from
  // ripeness / plantCount.
  harvestData_->plantCount += 1;
}

}  // namespace TarvellGames::Sowmere
