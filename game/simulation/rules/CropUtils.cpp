/*
 * Turns requests to buy, merge, grow, harvest and sell into changes of a crop's shared
 * CropGridData, then lets view, sound, menus and counters follow. A purchase checks configuration,
 * level and room before the gold, and pays once the crop stands on the board. Level increases go
 * through UpgradeCrop, which UpgradeSeedToPlant and, for a seed, AccelerateCrop call in turn. The
 * two yield methods fill fruitAmount up to the capacity and HarvestCrop empties it into stock;
 * SellCrop harvests first, then frees the cells and flags the entity. Unidentified seeds also pass
 * through UpgradeCrop until they outgrow their top level and are replaced by a real crop.
 */
#include "game/simulation/rules/ItemRules.h"
#include "game/simulation/rules/CropUtils.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/simulation/rules/AnimationUtils.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/GameAudio.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/ProductUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/values/Util.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/MenuManagerPort.h"
#include "game/simulation/ports/SessionUtils.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/visuals/VisualCatalogues.h"
#include "platform/core/Console.h"

namespace TarvellGames::Sowmere {

namespace {

std::shared_ptr<PlayerData> Player() { return PlayerUtils::game()->player; }

const std::string kNoSpace = "Cannot place new item on to grid. There is no empty space.";

// Reads a per-level table at the given level. The name is used to build a path such as
// "crops.tomato.capacity", so that a problem with the table can be traced to its place in the
// configuration.
int Entry(const CropConfigData& config, const std::vector<int>& table, int level, const char* name) {
  return RuleSupport::LevelEntry(table, level, "crops." + config.id + "." + name);
}

// The common guard of the methods that take an entity: a dead handle, an entity without a crop
// component and a component without data all count as no crop, and the callers return without
// changing anything.
bool IsCropEntity(const Entity& e) { return e.valid() && e.hasCrop() && e.crop().data; }

}  // namespace


// Hands out a reference into the stored configuration rather than a copy, so it stays usable as
// long as the context store keeps that ConfigData. Use it within a call and don't keep it across a
// reload.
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
  data->timer = 0;
  data->fruitAmount = 0;
  // The argument called hasSpeedBoost ends up in hasSeedBoost, the flag by which
  // UpgradeSeedToPlant later raises the seed by two levels instead of one.
  data->hasSeedBoost = hasSpeedBoost;
  return data;
}

std::shared_ptr<UnidentifiedCropData> CropUtils::CreateUnidentifiedCropData(int level) {
  auto data = std::make_shared<UnidentifiedCropData>();
  data->id = UNIDENTIFIED;
  data->level = level;
  return data;
}

int CropUtils::GetDiscoveredLevel(const std::string& id) { return ItemRules::DiscoveredLevel(Player()->crops, id); }

void CropUtils::SetDiscoveredLevel(const std::string& id, int level) {
  ItemRules::SetDiscoveredLevel(Player()->crops, id, level);
}

// Searches the table directly instead of calling GetCropConfig, so an unknown id answers false
// rather than throwing. The first stockLevel entry is the player level that counts; with 5 there,
// level 4 gives false and level 5 gives true.
bool CropUtils::IsCropInStock(const std::string& id) {
  const auto& crops = ConfigUtils::config()->crops;
  auto it = crops.find(id);
  if (it == crops.end() || it->second.stockLevel.empty()) return false;
  return Player()->xpLevel >= it->second.stockLevel[0];
}

// The match is exact, not "at or below": a crop whose first stockLevel entry is 5 is found for
// level 5 but not for 6. Callers recognise "nothing unlocked" by the missing id.
CropConfigData CropUtils::GetUnlockedCrop(int level) {
  for (const auto& [id, crop] : ConfigUtils::config()->crops)
    if (!crop.stockLevel.empty() && crop.stockLevel[0] == level) return crop;
  return CropConfigData();
}

void CropUtils::UpdateCropLocks() { UiUtils::UpdateCatalogueItems(CROP_CATALOGUE_TAB); }

Entity CropUtils::CreateCropEntity(Pool& pool, const IntVector2& cell, std::shared_ptr<CropGridData> data) {
  if (!data) return Entity();
  // The lookup is passed as a function so that ConfiguredSize can deal with an unknown id: it
  // gives no size, and the crop is left out instead of the exception ending, say, the restoring of
  // a whole board.
  const auto size = RuleSupport::ConfiguredSize([&] { return GetCropConfig(data->id).gridSize; },
                                                "The crop is left out.");
  if (!size) return Entity();
  return RuleSupport::CreateBoardEntity(pool, CROP_TEMPLATE, cell, *size, [&](Entity& e) { e.AddCrop(data); });
}

Entity CropUtils::CreateCropEntityAtRandomPosition(Pool& pool, std::shared_ptr<CropGridData> data) {
  if (!data) return Entity();
  const auto size = RuleSupport::ConfiguredSize([&] { return GetCropConfig(data->id).gridSize; },
                                                "The crop is left out.");
  if (!size) return Entity();
  return RuleSupport::CreateBoardEntityAtRandomPosition(pool, CROP_TEMPLATE, *size,
                                                        [&](Entity& e) { e.AddCrop(data); });
}

Entity CropUtils::CreateUnidentifiedCropEntity(Pool& pool, const IntVector2& cell,
                                               std::shared_ptr<UnidentifiedCropData> data, bool isVisible) {
  if (!data) return Entity();
  // An unidentified seed takes exactly one cell whatever its level.
  // getRandomPlantToTurnIntoFromUnidentified depends on this when it restricts the resulting crop
  // to the same size.
  return RuleSupport::CreateBoardEntity(pool, UNIDENTIFIED_TEMPLATE, cell, IntVector2(1, 1),
                          [&](Entity& e) { e.AddUnidentifiedCrop(data, isVisible); });
}

bool CropUtils::IsMergeable(const CropGridData& a, const CropGridData& b) {
  const auto& crops = ConfigUtils::config()->crops;
  auto ca = crops.find(a.id);
  auto cb = crops.find(b.id);
  if (ca == crops.end() || cb == crops.end()) return false;
  // Level 1 is the seed stage, which is left by growing and not by merging. With a maxLevel of 5,
  // two equal crops merge at levels 2 to 4, but not at 1 or 5.
  return a.id == b.id && a.level == b.level && a.level != 1 && b.level != 1 && a.level < ca->second.maxLevel &&
         b.level < cb->second.maxLevel;
}

bool CropUtils::IsMergeable(const UnidentifiedCropData& a, const UnidentifiedCropData& b) {
  // No top level is checked here, unlike for crops: merging seeds at their top level is how they
  // turn into a crop in UpgradeCrop.
  return a.id == b.id && a.level == b.level;
}

// Serves both kinds of entity. The unidentified seed is handled first and returns early, so seed
// merges touch neither the discovered levels nor the catalogue.
void CropUtils::UpgradeCrop(const Entity& entity, int amount) {
  if (!entity.valid()) return;
  if (entity.hasUnidentifiedCrop() && entity.unidentifiedCrop().data) {
    auto seed = entity.unidentifiedCrop().data;
    seed->level += amount;
    int maxLevel = ConfigUtils::config()->unidentifiedCrop ? ConfigUtils::config()->unidentifiedCrop->maxLevel : 0;
    // With a top level of 3, a seed going from 2 to 3 only changes its look, while one going from
    // 3 to 4 becomes a crop. Without an unidentifiedCrop configuration the top level is 0, so a
    // seed raised to level 1 or more converts at once.
    if (seed->level > maxLevel) {
      auto data = CreateCropData(getRandomPlantToTurnIntoFromUnidentified(), 1, false);
      Pool& pool = RuleSupport::GamePool();
      // The origin is copied before the removal, because GridUtils::Remove resets the element's
      // origin to (-1, -1) and the new crop still needs the old cell.
      IntVector2 origin = entity.hasGridElement() ? entity.gridElement().origin : IntVector2(-1, -1);
      // The old seed has to leave the grid before the crop is created, since a cell that still
      // names a valid item is not free and the crop would stay off the board.
      if (entity.hasGridElement()) GridUtils::Remove(entity.gridElement().gridEntity, origin);
      Entity(entity).isDestroy(true);
      Entity crop = CreateCropEntity(pool, origin, data);
      if (crop.valid()) {
        crop.crop().data->timer = 0;
        // Marks the crop as sprung from an unidentified seed; the mark is removed below at the
        // crop's first level increase.
        crop.isUnidentifiedSeed(true);
      }
      SessionUtils::Increasel2LeavesMerged();
      return;
    }
    if (auto* view = RuleSupport::ViewOf(entity)) {
      view->UpdateVisual();
      view->UpgradeAnimation();
    }
    SessionUtils::Increasel1LeavesMerged();
    return;
  }
  if (!IsCropEntity(entity)) return;
  auto data = entity.crop().data;
  // Looked up before the level changes, so an id missing from the configuration throws while the
  // crop is still untouched.
  const CropConfigData& config = GetCropConfig(data->id);
  data->level += amount;
  if (auto* view = RuleSupport::ViewOf(entity)) {
    view->UpdateVisual();
    view->UpgradeAnimation();
  }
  Entity(entity).isUnidentifiedSeed(false);
  data->timer = 0;
  int level = data->level;
  // Compared before the new level is recorded, so the discovery sound, event and popup come once
  // per crop and level. A level reached again takes the other branch to the rewards menu.
  if (level > GetDiscoveredLevel(data->id)) {
    SetDiscoveredLevel(data->id, level);
    GameAudio::PlayEffect("cropdiscovered");
    AnalyticsUtils::SendDiscoverEvent(data->id, level);
    // The first plant stage gets no popup. An ordinary seed arrives at level 2 and a boosted one
    // at 3, so the popup starts at level 3 without the boost and at level 4 with it.
    if ((data->hasSeedBoost && level > 3) || (!data->hasSeedBoost && level > 2)) {
      const std::string& name = RuleSupport::LevelEntry(config.plantNames, level, "crops." + data->id + ".plantNames");
      UiUtils::ShowItemDiscoveredPopup(name, CropVisualFactory::Instance().GetCropImage(data->id, level, false));
    }
  } else {
    MenuManagerPort::ShowAdsRewardMenu();
  }
  if (UiUtils::GetCurrentCatalogueTab() == CROP_CATALOGUE_TAB) UiUtils::UpdateCatalogueItems(CROP_CATALOGUE_TAB);
  UiUtils::UpdateDailyChallengeButton();
}

// Sprouting raises the level through UpgradeCrop, with its discovery and catalogue updates, and
// then gives the new plant a full load of fruit.
void CropUtils::UpgradeSeedToPlant(const Entity& entity) {
  if (!IsCropEntity(entity)) return;
  auto data = entity.crop().data;
  const CropConfigData& config = GetCropConfig(data->id);
  UpgradeCrop(entity, data->hasSeedBoost ? 2 : 1);
  // `data` is the same record UpgradeCrop has just raised, so the capacity is that of the new
  // level. Reading it before the upgrade would fill the plant by the seed's entry.
  data->fruitAmount = Entry(config, config.capacity, data->level, "capacity");
  RuleSupport::UpdateVisual(entity);
  UiUtils::UpdateDailyChallengeButton();
}

void CropUtils::CompleteYieldForCrop(const Entity& entity) {
  if (!IsCropEntity(entity)) return;
  auto data = entity.crop().data;
  const CropConfigData& config = GetCropConfig(data->id);
  int yield = Entry(config, config.yield, data->level, "yield");
  int capacity = Entry(config, config.capacity, data->level, "capacity");
  if (data->fruitAmount == 0) GameAudio::PlayEffect("fruitready");
  // Added in 64 bits so that a large yield can't overflow before the clamp. With 8 fruit, a yield
  // of 5 and a capacity of 10, the sum 13 is cut to 10; a negative sum becomes 0.
  long long fruit = static_cast<long long>(data->fruitAmount) + yield;
  data->fruitAmount = static_cast<int>(fruit < 0 ? 0 : (fruit > capacity ? capacity : fruit));
  RuleSupport::UpdateVisual(entity);
  data->timer = 0;
}

void CropUtils::CompleteAllYieldsForCrop(const Entity& entity) {
  if (!IsCropEntity(entity)) return;
  auto data = entity.crop().data;
  const CropConfigData& config = GetCropConfig(data->id);
  int capacity = Entry(config, config.capacity, data->level, "capacity");
  // The ready sound marks the change from empty to bearing, so it must be decided before
  // fruitAmount is overwritten.
  if (data->fruitAmount == 0) GameAudio::PlayEffect("fruitready");
  data->fruitAmount = capacity;
  RuleSupport::UpdateVisual(entity);
  data->timer = 0;
}

void CropUtils::HarvestCrop(const Entity& entity) {
  if (!IsCropEntity(entity)) return;
  auto data = entity.crop().data;
  // Copied first because fruitAmount is set to 0 before the stock and the animation use the
  // number. An empty crop returns here without sound or effect, which lets SellCrop call this
  // unconditionally.
  int amount = data->fruitAmount;
  if (amount <= 0) return;
  // The multiplier only decides on the extra effect here; the stock call below receives the plain
  // fruit count.
  if (ProductUtils::CurrentHarvestMultiplier() > 1) AnimationUtils::CreateBoostedHarvestEffect(entity);
  SessionUtils::HarvestItem(entity);
  GameAudio::PlayEffect("cropharvested");
  AnimationUtils::CreateHarvestEffect(entity, data->id);
  data->fruitAmount = 0;
  RuleSupport::UpdateVisual(entity);
  ProductUtils::AddRemoveProduct(data->id, amount);
  // The animation count is limited to 10, so a harvest of 25 puts 25 into the stock call but shows
  // 10 pieces.
  AnimationUtils::CreateProductCollectionAnimation(entity, data->id, amount < 1 ? 1 : (amount > 10 ? 10 : amount));
}

void CropUtils::SellCrop(const Entity& entity, bool takeReward) {
  if (!IsCropEntity(entity)) return;
  auto data = entity.crop().data;
  const CropConfigData& config = GetCropConfig(data->id);
  // Read before anything is changed: an unknown id throws here while the fruit, the cells and the
  // entity are still as they were.
  int reward = Entry(config, config.sellReward, data->level, "sellReward");
  // Ripe fruit is harvested into stock even when `takeReward` is false; that flag governs only the
  // gold and its event.
  HarvestCrop(entity);
  if (entity.hasGridElement()) GridUtils::Remove(entity.gridElement().gridEntity, entity.gridElement().origin);
  if (takeReward) {
    PlayerUtils::EarnSoftCurrency(reward);
    AnalyticsUtils::SendEconEarnEvent("sell", data->id, data->level, reward);
  }
  if (reward < 1) GameAudio::PlayEffect("cropdestroyed");
  AnimationUtils::CreateCoinCollectionAnimation(reward, RuleSupport::ViewPositionOf(entity));
  Entity(entity).isDestroy(true);
  UiUtils::UpdateDailyChallengeButton();
}

namespace {

// Buys a crop onto the cell, or onto a random free spot without one; false
// when nothing was placed.
bool BuyCropOn(const std::string& id, int level, bool spendCoin, const std::optional<IntVector2>& cell) {
  const CropConfigData* config = nullptr;
  try {
    config = &CropUtils::GetCropConfig(id);
  } catch (const ConfigurationError& e) {
    Platform::Console::LogError(std::string(e.what()) + " Nothing is bought.");
    return false;
  }
  // A crop above its top level could never merge and would sell at a price
  // meant for another level: the buy is abandoned.
  if (level < 1 || level > config->maxLevel || static_cast<size_t>(level) > config->purchaseCost.size()) {
    Platform::Console::LogError("[Config] crops." + id + " has no level " + std::to_string(level) + " (top level " +
                                std::to_string(config->maxLevel) + "). Nothing is bought.");
    return false;
  }
  Pool& pool = RuleSupport::GamePool();
  // A crop let go where it does not fit is simply not bought.
  if (cell && !GridUtils::FitsAt(RuleSupport::GridEntityOf(pool), *cell, config->gridSize)) return false;
  int price = Entry(*config, config->purchaseCost, level, "purchaseCost");
  auto player = Player();
  bool placed = false;
  if (spendCoin && player->softCurrency < price) {
    RuleSupport::ShowInfoPopup("not enough gold!");
    Platform::Console::Log("Don't have enough currency.");
  } else {
    // Only a seed can carry the boost, and it is fixed at purchase: a boost that ends later does
    // not take it back from seeds already bought.
    bool seedBoost = level == 1 && pool.GetGroup(GameMatcher::SeedBoost())->count() > 0;
    auto data = CropUtils::CreateCropData(id, level, seedBoost);
    Entity e = cell ? CropUtils::CreateCropEntity(pool, *cell, data) : CropUtils::CreateCropEntityAtRandomPosition(pool, data);
    placed = e.valid();
    // Gold is taken only once the entity exists, so a failed placement costs nothing and needs no
    // refund.
    if (placed) {
      GameAudio::PlayEffect("productpurchasedsmall");
      if (spendCoin) {
        PlayerUtils::SpendSoftCurrency(price);
        UiUtils::Player::UpdateGold();
        AnalyticsUtils::SendEconSpendEvent("buy", id, level, price);
      }
    } else {
      RuleSupport::ShowInfoPopup(kNoSpace);
      Platform::Console::Log(kNoSpace);
    }
  }
  // Reached after a refusal for gold or space too, but not after the earlier returns for a bad id,
  // level or cell.
  UiUtils::UpdateDailyChallengeButton();
  return placed;
}

}  // namespace

void CropUtils::BuyCrop(const std::string& id, int level, bool spendCoin) { BuyCropOn(id, level, spendCoin, std::nullopt); }

bool CropUtils::BuyCropAt(const std::string& id, int level, bool spendCoin, const IntVector2& cell) {
  return BuyCropOn(id, level, spendCoin, cell);
}

void CropUtils::AccelerateCrop(const Entity& entity) {
  // SellCrop leaves a crop flagged for destruction, and its handle may still be valid for a while,
  // so the flag is checked as well as the component.
  if (!IsCropEntity(entity) || entity.isDestroy()) {
    Platform::Console::LogWarning("[CropUtils] The crop to accelerate is gone; nothing is done.");
    return;
  }
  auto data = entity.crop().data;
  const CropConfigData& config = GetCropConfig(data->id);
  // The gate stays as the game has it: too little gold for the quick-grow
  // cost refuses; enough gold is not taken (the video pays).
  if (Player()->softCurrency < Entry(config, config.quickGrowCost, data->level, "quickGrowCost")) {
    MenuManagerPort::Pop();
    RuleSupport::ShowInfoPopup("not enough gold!");
    Platform::Console::Log("Dont have enough currency.");
    return;
  }
  // Fruit and capacity are noted before the growth below overwrites them; otherwise the reported
  // ripeness would describe the filled crop. With 3 fruit of 12 it is 0.25, and a capacity of 0
  // reports 0 instead of dividing by it.
  int fruit = data->fruitAmount;
  int capacity = Entry(config, config.capacity, data->level, "capacity");
  if (data->level == 1)
    UpgradeSeedToPlant(entity);
  else
    CompleteAllYieldsForCrop(entity);
  float ripeness = capacity == 0 ? 0.0f : static_cast<float>(fruit) / static_cast<float>(capacity);
  AnalyticsUtils::SendAccelerateEvent(data->id, data->level, Entry(config, config.quickGrowCost, data->level, "quickGrowCost"),
                                      ripeness);
  GameAudio::PlayEffect("productpurchased");
  UiUtils::Player::UpdateGold();
  UiUtils::Crop::UpdateItemInfoPanel();
}

std::string CropUtils::getRandomPlantToTurnIntoFromUnidentified() {
  // The shared pointer is held for the whole draw because `ratios` points into this configuration.
  auto config = ConfigUtils::config();
  std::string highest = PlayerUtils::getLastUnlockedItemType();
  const auto* ratios = config->unidentifiedCrop ? &config->unidentifiedCrop->ratiosForHighestUnlocked : nullptr;
  // The weights are chosen by the player's last unlocked item type. A missing table or key falls
  // back to FALLBACK_CROP, so the caller always gets an id to work with.
  if (!ratios || !ratios->contains(highest)) {
    Platform::Console::LogError("[Config] unidentifiedCrop.ratiosForHighestUnlocked has no entry for \"" + highest +
                                "\"; the seed becomes \"" + FALLBACK_CROP + "\".");
    return FALLBACK_CROP;
  }
  std::string id = Util::weightedRandom(ratios->at(highest));
  auto crop = config->crops.find(id);
  if (id.empty() || crop == config->crops.end()) {
    Platform::Console::LogError("[Config] unidentifiedCrop.ratiosForHighestUnlocked." + highest +
                                " draws no configured crop; the seed becomes \"" + FALLBACK_CROP + "\".");
    return FALLBACK_CROP;
  }
  // The seed frees a single cell, so a larger crop might not fit there; it is replaced by the
  // fallback instead.
  return crop->second.gridSize == IntVector2(1, 1) ? id : FALLBACK_CROP;
}

Entity CropUtils::GetCrop(const std::string& id, int level) {
  for (Entity e : RuleSupport::GamePool().GetGroup(GameMatcher::Crop())->GetEntities())
    if (e.crop().data && e.crop().data->id == id && e.crop().data->level == level && !e.isDestroy()) return e;
  return Entity();
}

float CropUtils::GetRemainingFillTime(const CropGridData& crop) {
  const CropConfigData& config = GetCropConfig(crop.id);
  const long long interval = Entry(config, config.yieldInterval, crop.level, "yieldInterval");
  // A seed has no fruit to wait for, only its one interval: with an interval of 30 and a timer of
  // 12, 18 seconds remain.
  if (crop.level <= 1) return static_cast<float>(interval) - crop.timer;
  const long long yield = Entry(config, config.yield, crop.level, "yield");
  const long long capacity = Entry(config, config.capacity, crop.level, "capacity");
  if (yield < 1) return 0.0f;
  // The yields still to come; the last one may be partial (the growth caps it).
  const long long missing = capacity - crop.fruitAmount;
  // Rounds the missing yields up. With capacity 10, 4 fruit and a yield of 4, 6 are missing, which
  // takes 2 steps; at an interval of 30 and a timer of 5 that leaves 55 seconds.
  const long long steps = missing / yield + (missing % yield > 0 ? 1 : 0);
  return static_cast<float>(steps * interval) - crop.timer;
}

float CropUtils::GetLongestRemainingFillTime() {
  float longest = 0.0f;
  const auto& crops = ConfigUtils::config()->crops;
  for (Entity e : RuleSupport::GamePool().GetGroup(GameMatcher::Crop())->GetEntities()) {
    auto data = e.crop().data;
    // Crops without a configuration are skipped, because GetRemainingFillTime would throw and one
    // such crop would spoil the answer for the whole board.
    if (!data || crops.find(data->id) == crops.end()) continue;
    longest = std::max(longest, GetRemainingFillTime(*data));
  }
  return longest;
}

int CropUtils::GetTotalCapacityOnFieldForPlantType(const std::string& id) {
  long long total = 0;
  for (Entity e : RuleSupport::GamePool().GetGroup(GameMatcher::Crop())->GetEntities()) {
    auto data = e.crop().data;
    if (!data || data->id != id) continue;
    const CropConfigData& config = GetCropConfig(id);
    // A seed is counted with the capacity it will have as a level-2 plant. With capacities of 4 at
    // level 2 and 9 at level 3, a seed and a level-3 plant give 13.
    total += Entry(config, config.capacity, data->level <= 1 ? 2 : data->level, "capacity");
  }
  return RuleSupport::ClampToInt(total);
}

}  // namespace TarvellGames::Sowmere
