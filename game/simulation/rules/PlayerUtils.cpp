#include "game/simulation/rules/PlayerUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/DecorationUtils.h"
#include "game/simulation/rules/GameAudio.h"
#include "game/simulation/challenges/IDailyChallengeProvider.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/config/ConfigFactory.h"
#include "game/simulation/orders/StoredOrders.h"
#include "game/simulation/ports/AnalyticsManagerPort.h"
#include "game/simulation/ports/MenuManagerPort.h"
#include "game/simulation/ports/SessionUtils.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/values/SaveGate.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/persistence/IPersistencyService.h"
#include "platform/core/Console.h"

namespace TarvellGames::Sowmere {

namespace {

// The highest level a loaded player keeps. Levels past the threshold table's
// last entry are reached in play (each costs that entry), so the table's end
// is no cap; this one is far past any play, and every level up to it is exact
// in the single-precision bonus formula.
constexpr int HIGHEST_LEVEL = 1 << 24;

std::shared_ptr<PlayerData> Player() { return PlayerUtils::player(); }

std::shared_ptr<ConfigData> ConfigOrNull() {
  try {
    return ConfigUtils::config();
  } catch (const std::logic_error&) {
    return nullptr;
  }
}

template <class Entry, class Config>
void SanitizeDiscovered(Dictionary<std::shared_ptr<Entry>>& entries, const Dictionary<Config>& configs,
                        const std::string& kind) {
  Dictionary<std::shared_ptr<Entry>> kept;
  for (auto& [id, entry] : entries) {
    if (!entry) {
      Platform::Console::LogError("[PlayerUtils] Saved " + kind + " entry \"" + id + "\" is empty; left out.");
      continue;
    }
    auto config = configs.find(id);
    if (config == configs.end()) {
      Platform::Console::LogError("[PlayerUtils] Saved " + kind + " \"" + id +
                                  "\" is not in the configuration; left out.");
      continue;
    }
    int maxLevel = config->second.maxLevel < 1 ? 1 : config->second.maxLevel;
    if (entry->discoveredLevel < 1 || entry->discoveredLevel > maxLevel) {
      int clamped = entry->discoveredLevel < 1 ? 1 : maxLevel;
      Platform::Console::LogError("[PlayerUtils] Saved " + kind + " \"" + id + "\" has discovered level " +
                                  std::to_string(entry->discoveredLevel) + "; clamped to " +
                                  std::to_string(clamped) + ".");
      entry->discoveredLevel = clamped;
    }
    if (entry->id.empty()) entry->id = id;
    kept[id] = entry;
  }
  entries = std::move(kept);
}

// The experience that leaves `level`: element `level` of the table (the last
// one past its end), rounded halves to even; 0 when it is not positive.
uint64_t ThresholdOf(const std::vector<float>& table, int level) {
  size_t index = level < 0 ? 0 : static_cast<size_t>(level);
  if (index >= table.size()) index = table.size() - 1;
  float rounded = std::nearbyint(table[index]);
  if (!(rounded > 0.0f)) return 0;  // also NaN
  if (rounded >= 18446744073709551615.0f) return UINT64_MAX;
  return static_cast<uint64_t>(rounded);
}

// A saved experience that reaches the threshold of its level never came from
// a gain (a gain levels up until it is below). The levels it holds are given,
// but not past the last level the table names, where each further level costs
// the same and a huge value would run level-ups for minutes; what is left is
// kept below the threshold.
void SanitizeExperience(PlayerData& player, const std::vector<float>& table) {
  if (table.empty()) return;
  auto threshold = [&](int level) {
    uint64_t t = ThresholdOf(table, level);
    return t == 0 ? uint64_t{1} : t;  // as the gains count it
  };
  int level = player.xpLevel < 1 ? 1 : player.xpLevel;
  if (player.xpAfterCurrentLevel < threshold(level)) return;
  const int top = std::max(level, static_cast<int>(table.size()) - 1);
  const uint64_t savedXp = player.xpAfterCurrentLevel;
  const int savedLevel = player.xpLevel;
  uint64_t xp = savedXp;
  while (level < top && xp >= threshold(level)) xp -= threshold(level++);
  if (xp >= threshold(level)) xp = threshold(level) - 1;
  player.xpLevel = level;
  player.xpAfterCurrentLevel = xp;
  Platform::Console::LogError("[PlayerUtils] Saved experience " + std::to_string(savedXp) + " at level " +
                              std::to_string(savedLevel) + " is past that level; read as level " +
                              std::to_string(level) + " with " + std::to_string(xp) + ".");
}

// The acknowledged level is read within -1 (a record from before it was kept)
// and the player's level: one above it would report level 2 to the tutorial
// early and never show the popup of a level owed at a quit. A level past what
// one gain gives from the acknowledged one (the most a run leaves owed: the
// popup closes before play goes on) was never reached in play; it counts as
// acknowledged, so no popup pays the bonus of a damaged level.
// The last level one gain can reach from `start` (at least 1): the levels the
// threshold table names and one more (past its last entry every level costs the same).
int LastLevelOfOneGain(int start, int tableTop) {
  const int top = std::max(start, tableTop);
  return top == INT_MAX ? INT_MAX : top + 1;
}

void SanitizeAcknowledged(PlayerData& player, const std::vector<float>* table) {
  const int saved = player.acknowledgedLevel;
  if (saved < -1) {
    player.acknowledgedLevel = -1;
    Platform::Console::LogError("[PlayerUtils] Saved acknowledged level " + std::to_string(saved) + " read as -1.");
    return;
  }
  if (saved > player.xpLevel) {
    player.acknowledgedLevel = player.xpLevel;
    Platform::Console::LogError("[PlayerUtils] Saved acknowledged level " + std::to_string(saved) + " is above level " +
                                std::to_string(player.xpLevel) + "; read as " + std::to_string(player.xpLevel) + ".");
    return;
  }
  if (saved < 0 || !table || table->empty()) return;
  // As AddXp counts one gain.
  const int tableTop = static_cast<int>(table->size()) - 1;
  if (player.xpLevel <= LastLevelOfOneGain(std::max(saved, 1), tableTop)) return;
  player.acknowledgedLevel = player.xpLevel;
  Platform::Console::LogError("[PlayerUtils] Level " + std::to_string(player.xpLevel) +
                              " is more than one gain past the acknowledged level " + std::to_string(saved) +
                              "; it counts as acknowledged.");
}

void StoreDurably(const char* what, const std::function<void()>& write) {
  Framework::Services::Database::WriteDurably(std::string("[PlayerUtils] ") + what, write);
}

}  // namespace

std::shared_ptr<PlayerData> PlayerUtils::player() {
  auto player = game()->player;
  if (!player) throw std::logic_error("The saved game has no player.");
  return player;
}

void PlayerUtils::Sanitize(PlayerData& player) {
  auto config = ConfigOrNull();
  if (player.xpLevel < 0) {
    Platform::Console::LogError("[PlayerUtils] Saved level " + std::to_string(player.xpLevel) + " clamped to 0.");
    player.xpLevel = 0;
  }
  if (player.xpLevel > HIGHEST_LEVEL) {
    Platform::Console::LogError("[PlayerUtils] Saved level " + std::to_string(player.xpLevel) + " clamped to " +
                                std::to_string(HIGHEST_LEVEL) + ".");
    player.xpLevel = HIGHEST_LEVEL;
  }
  if (player.permanentHarvestMultiplier < 1) {
    Platform::Console::LogError("[PlayerUtils] Saved harvest multiplier " +
                                std::to_string(player.permanentHarvestMultiplier) + " clamped to 1.");
    player.permanentHarvestMultiplier = 1;
  }
  if (player.orders) {
    auto& active = player.orders->activeOrders;
    for (auto it = active.begin(); it != active.end();) {
      if (!*it) {
        Platform::Console::LogError("[PlayerUtils] A saved order is empty; left out.");
        it = active.erase(it);
        continue;
      }
      StoredOrders::RepairRequirements(**it, "PlayerUtils");
      ++it;
    }
  }
  if (!config) {
    SanitizeAcknowledged(player, nullptr);
    return;
  }
  if (config->orders && player.orders && !player.orders->activeOrders.empty()) {
    const auto rewardXp = StoredOrders::EveryRewardXp(config->orders->rewardXp);
    for (const auto& order : player.orders->activeOrders) StoredOrders::RepairRewards(*order, rewardXp, "PlayerUtils");
  }
  if (config->orders) SanitizeExperience(player, config->orders->xpForNextLevel);
  SanitizeAcknowledged(player, config->orders ? &config->orders->xpForNextLevel : nullptr);
  SanitizeDiscovered(player.crops, config->crops, "crop");
  SanitizeDiscovered(player.buildings, config->buildings, "building");
  SanitizeDiscovered(player.animals, config->animals, "animal");
  Dictionary<std::shared_ptr<ProductData>> products;
  for (auto& [id, entry] : player.products) {
    if (!entry || !config->products.contains(id)) {
      Platform::Console::LogError("[PlayerUtils] Saved product \"" + id + "\" is not in the configuration; left out.");
      continue;
    }
    if (entry->id.empty()) entry->id = id;
    products[id] = entry;
  }
  player.products = std::move(products);
}

std::shared_ptr<PlayerData> PlayerUtils::Load() {
  auto db = RuleSupport::GetDB();
  std::string text = db ? db->GetString(PLAYER_KEY, "") : std::string();
  bool migrated = db ? db->GetBool(MIGRATION_KEY, false) : false;
  if (!db) Platform::Console::LogError("[PlayerUtils] No persistency service: the player starts new.");
  if (text.empty()) {
    Platform::Console::Log("Creating default player");
    if (db) StoreDurably("the migration mark", [&] { db->SetBool(MIGRATION_KEY, true, true); });
    return PlayerFactory::CreateDefault();
  }
  // A stored player is never replaced unseen: without its migration mark
  // (lost, or damaged into another value) it is still read, and marked.
  if (!migrated)
    Platform::Console::LogWarning(std::string("[PlayerUtils] The stored player has no migration mark \"") +
                                  MIGRATION_KEY + "\"; it is read and marked.");
  std::shared_ptr<PlayerData> player;
  try {
    player = std::make_shared<PlayerData>(FromJson<PlayerData>(text));
  } catch (const std::exception& e) {
    Platform::Console::LogError(std::string("[PlayerUtils] The stored player cannot be read (") + e.what() +
                                "); it is kept under \"" + PLAYER_BACKUP_KEY + "\" and a new player starts.");
    StoreDurably("the unreadable player", [&] { db->SetString(PLAYER_BACKUP_KEY, text, true); });
    if (!migrated) StoreDurably("the migration mark", [&] { db->SetBool(MIGRATION_KEY, true, true); });
    return PlayerFactory::CreateDefault();
  }
  if (!migrated) StoreDurably("the migration mark", [&] { db->SetBool(MIGRATION_KEY, true, true); });
  Sanitize(*player);
  AnalyticsManagerPort::LogFromLevelOpen(player->xpLevel);
  Platform::Console::Log("Loaded player: " + text);
  return player;
}

void PlayerUtils::Save(bool flush) {
  if (SaveGate::closed()) return;
  auto player = Player();
  player->harvestAccelerateTimer = 0;
  player->seedBoostTimer = 0;
  if (RuleSupport::HasGamePool()) {
    auto& pool = RuleSupport::GamePool();
    auto accelerate = pool.GetGroup(GameMatcher::HarvestAccelerate())->GetEntities();
    if (accelerate.size() > 0) player->harvestAccelerateTimer = Entity(accelerate[0]).harvestAccelerate().timer;
    auto boost = pool.GetGroup(GameMatcher::SeedBoost())->GetEntities();
    if (boost.size() > 0) player->seedBoostTimer = Entity(boost[0]).seedBoost().timer;
  }
  if (auto config = ConfigOrNull())
    for (const auto& step : config->tutorials)
      if (step) player->tutorialData[step->id] = step->isCompleted;
  std::string text = ToJson(*player);
  Platform::Console::Log("Saving player json: " + text);
  auto db = RuleSupport::GetDB();
  if (!db) {
    Platform::Console::LogError("[PlayerUtils] No persistency service: the player is not saved.");
    return;
  }
  StoreDurably("the player", [&] { db->SetString(PLAYER_KEY, text, flush); });
}

void PlayerUtils::EarnSoftCurrency(int amount) {
  auto player = Player();
  SessionUtils::IncreaseGoldEarned(amount);
  player->softCurrency = RuleSupport::ClampToInt(static_cast<long long>(player->softCurrency) + amount);
  UiUtils::Player::UpdateGold();
  AnalyticsManagerPort::LogEvent("earn_virtual_currency");
}

void PlayerUtils::SpendSoftCurrency(int amount) {
  auto player = Player();
  SessionUtils::IncreaseGoldSpent(amount);
  player->softCurrency = RuleSupport::ClampToInt(static_cast<long long>(player->softCurrency) - amount);
  UiUtils::Player::UpdateGold();
  AnalyticsManagerPort::LogEvent("spend_virtual_currency");
}

uint64_t PlayerUtils::xpForNextLevel() {
  const auto& table = ConfigUtils::config()->orders->xpForNextLevel;
  if (table.empty()) RuleSupport::ThrowEmptyTable("orders.xpForNextLevel");
  return ThresholdOf(table, Player()->xpLevel);
}

void PlayerUtils::AddXp(uint64_t amount) {
  auto player = Player();
  SessionUtils::IncraseXpEarned(amount > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(amount));
  player->xpAfterCurrentLevel =
      player->xpAfterCurrentLevel > UINT64_MAX - amount ? UINT64_MAX : player->xpAfterCurrentLevel + amount;
  if (player->xpLevel < 1) player->xpLevel = 1;
  // A threshold of 0 would level up for ever; it counts as 1.
  auto threshold = [] { return std::max<uint64_t>(xpForNextLevel(), 1); };
  // One gain gives the levels the threshold table names and one more (past
  // its last entry every level costs the same): a huge gain must not run
  // millions of level-ups. What is left stays below the next threshold.
  const int tableTop = static_cast<int>(ConfigUtils::config()->orders->xpForNextLevel.size()) - 1;
  const int last = LastLevelOfOneGain(player->xpLevel, tableTop);
  while (player->xpLevel < last) {
    const uint64_t t = threshold();
    if (player->xpAfterCurrentLevel < t) break;
    GameAudio::PlayEffect("levelup");
    player->xpAfterCurrentLevel -= t;
    AnalyticsManagerPort::LogEvent("level_end");
    LevelUp();
  }
  if (const uint64_t t = threshold(); player->xpAfterCurrentLevel >= t) {
    Platform::Console::LogError("[PlayerUtils] The experience gained runs past level " +
                                std::to_string(player->xpLevel) + "; " +
                                std::to_string(player->xpAfterCurrentLevel - (t - 1)) + " of it is not kept.");
    player->xpAfterCurrentLevel = t - 1;
  }
  UiUtils::Player::UpdateXp();
  Platform::Console::Log("[PlayerUtils] xpAfterCurrentLevel: " + std::to_string(player->xpAfterCurrentLevel));
}

void PlayerUtils::LevelUp() {
  auto player = Player();
  int previous = player->xpLevel;
  player->xpLevel = previous == INT_MAX ? INT_MAX : previous + 1;
  AnalyticsManagerPort::LogEvent("WIN_LEVEL_" + std::to_string(previous));
  AnalyticsManagerPort::LogEvent("level_up");
  AnalyticsManagerPort::LogEvent("level_start");
  CropUtils::UpdateCropLocks();
  BuildingUtils::UpdateBuildingLocks();
  DecorationUtils::UpdateDecorationLocks();
  Platform::Console::Log("[PlayerUtils] Level up: " + std::to_string(player->xpLevel));
  MenuManagerPort::PresentMenu(MenuType::LevelUp);
  UiUtils::UpdateLevelUpInfoPanel();
  if (auto challenges = Framework::Services::ServiceLocator::Instance().TryGetService<IDailyChallengeProvider>())
    challenges->CreateNewDailyChallenge();
}

int PlayerUtils::CalculateLevelUpBonusForLevel() {
  auto config = ConfigUtils::config();
  auto tomato = config->crops.find(TOMATO);
  if (tomato == config->crops.end() || tomato->second.purchaseCost.empty()) {
    Platform::Console::LogError("[PlayerUtils] The crop \"tomato\" and its first price make the level-up bonus; "
                                "the configuration has none, so the bonus is 0.");
    return 0;
  }
  float x = static_cast<float>(Player()->xpLevel);
  float v = ((x * BONUS_A) * x) + (x * BONUS_B) + BONUS_C;
  // In double, where the factor of any int level times any price stays finite
  // and is exact below 2^53: the bonus is clamped into int, never overflows.
  const double bonus = static_cast<double>(std::nearbyint(v)) * static_cast<double>(tomato->second.purchaseCost[0]);
  if (bonus >= 2147483647.0) return INT_MAX;
  if (bonus <= -2147483648.0) return INT_MIN;
  return static_cast<int>(bonus);
}

std::vector<std::string> PlayerUtils::getUnlockedItemTypes() {
  std::vector<std::string> unlocked;
  for (const auto& [id, crop] : ConfigUtils::config()->crops)
    if (CropUtils::IsCropInStock(id)) unlocked.push_back(id);
  return unlocked;
}

std::string PlayerUtils::getLastUnlockedItemType() {
  auto config = ConfigUtils::config();
  int level = Player()->xpLevel;
  std::string best = TOMATO;
  int bestLevel = 1;
  for (const auto& id : getUnlockedItemTypes()) {
    const auto& stock = config->crops.at(id).stockLevel;
    if (stock.empty()) continue;
    if (stock[0] > bestLevel && stock[0] <= level) {
      best = id;
      bestLevel = stock[0];
    }
  }
  return best;
}

void PlayerUtils::MigratePermanentHarvestBoost() {
  auto player = Player();
  if (player->hasPermanentHarvestBoost && player->permanentHarvestMultiplier == 1) {
    player->permanentHarvestMultiplier = 2;
    UiUtils::UpdateContext();
  }
}

}  // namespace TarvellGames::Sowmere
