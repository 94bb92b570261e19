/*
 * Runs a building's life on its BuildingGridData record, which the entity shares and the methods
 * change in place. A purchase creates a record under construction, and AddTimeForBuildings counts
 * its timer up until it is built. StartCrafting then takes the inputs and sets the active recipe
 * and amount, further time moves units from active to ready, and CollectProducts puts them into
 * storage. The same timer serves construction and crafting, so each stage leaves it at 0 for the
 * next. Steps shared with other board items go through ItemRules and RuleSupport.
 */
#include "game/simulation/rules/BuildingUtils.h"

#include <cmath>

#include "game/simulation/rules/AnimationUtils.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/GameAudio.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/ItemRules.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/ProductUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/MenuManagerPort.h"
#include "game/simulation/ports/SessionUtils.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/visuals/VisualCatalogues.h"
#include "platform/core/Console.h"

namespace TarvellGames::Sowmere {

namespace {

std::shared_ptr<PlayerData> Player() { return PlayerUtils::game()->player; }

// The methods below call this before they dereference the record, so an empty entity or one
// without data ends them quietly.
bool IsBuildingEntity(const Entity& e) { return e.valid() && e.hasBuilding() && e.building().data; }

// Returns a reference into the recipe, valid only as long as the recipe lives.
const std::string& FirstOutput(const RecipeData& recipe) {
  if (recipe.outputId.empty() || recipe.outputAmount.empty())
    throw ConfigurationError("[Config] Recipe " + std::to_string(recipe.id) + " makes nothing.");
  return recipe.outputId[0];
}

}  // namespace

// The reference points into the loaded configuration, so it must not be kept beyond that
// configuration's life.
const BuildingConfigData& BuildingUtils::GetBuildingConfig(const std::string& id) {
  const auto& buildings = ConfigUtils::config()->buildings;
  auto it = buildings.find(id);
  if (it == buildings.end()) throw ConfigurationError("[Config] Unknown building id \"" + id + "\".");
  return it->second;
}

std::shared_ptr<BuildingGridData> BuildingUtils::CreateBuildingData(const std::string& id, int level) {
  auto data = std::make_shared<BuildingGridData>();
  data->id = id;
  data->level = level;
  data->isUnderConstruction = true;
  data->timer = 0;
  return data;
}

// The size is looked up before anything is created, so a building without a configured size yields
// an empty Entity and no half-made one on the board. The new entity holds the same record as the
// caller, not a copy.
Entity BuildingUtils::CreateBuildingEntity(Pool& pool, const IntVector2& cell, std::shared_ptr<BuildingGridData> data) {
  if (!data) return Entity();
  const auto size = RuleSupport::ConfiguredSize([&] { return GetBuildingConfig(data->id).gridSize; },
                                                "The building is left out.");
  if (!size) return Entity();
  return RuleSupport::CreateBoardEntity(pool, BUILDING_TEMPLATE, cell, *size,
                                        [&](Entity& e) { e.AddBuilding(0.0f, data); });
}

Entity BuildingUtils::CreateBuildingEntityAtRandomPosition(Pool& pool, std::shared_ptr<BuildingGridData> data) {
  if (!data) return Entity();
  const auto size = RuleSupport::ConfiguredSize([&] { return GetBuildingConfig(data->id).gridSize; },
                                                "The building is left out.");
  if (!size) return Entity();
  return RuleSupport::CreateBoardEntityAtRandomPosition(pool, BUILDING_TEMPLATE, *size,
                                                        [&](Entity& e) { e.AddBuilding(0.0f, data); });
}

bool BuildingUtils::BuyBuilding(const std::string& id) {
  int price;
  // The price is read before ItemRules::Buy is called, so an unknown id ends here with nothing
  // created.
  try {
    price = GetBuildingConfig(id).purchaseCost;
  } catch (const ConfigurationError& e) {
    Platform::Console::LogError(std::string(e.what()) + " Nothing is bought.");
    return false;
  }
  // Creation is handed over as a callback, which leaves it to Buy to decide whether and when the
  // building is made.
  return ItemRules::Buy(id, price, [&] {
    return CreateBuildingEntityAtRandomPosition(RuleSupport::GamePool(), CreateBuildingData(id, 1));
  });
}

void BuildingUtils::SellBuilding(const Entity& building) {
  Entity e = ItemRules::Target(building, UiUtils::Building::GetCurrentBuilding(), &Entity::hasBuilding, "BuildingUtils");
  if (!IsBuildingEntity(e)) return;
  // This shared pointer keeps the record alive through the sale, whatever becomes of the entity's
  // component.
  auto data = e.building().data;
  const BuildingConfigData& config = GetBuildingConfig(data->id);
  int value = RuleSupport::LevelEntry(config.sellPrice, data->level, "buildings." + data->id + ".sellPrice");
  ItemRules::CompleteSale(e, data->id, data->level, value);
}

bool BuildingUtils::IsMergeable(const BuildingGridData& a, const BuildingGridData& b) {
  return ItemRules::IsMergeable(ConfigUtils::config()->buildings, a, b);
}

// Raises the level in place and cancels the recipe in progress, while units already finished stay
// ready to collect. The leftover activeAmount has no effect, because the checks here also ask for
// an activeRecipe.
void BuildingUtils::UpgradeBuilding(const Entity& entity) {
  if (!IsBuildingEntity(entity)) return;
  auto data = entity.building().data;
  const BuildingConfigData& config = GetBuildingConfig(data->id);
  data->level += 1;
  data->timer = 0;
  data->activeRecipe = nullptr;
  RuleSupport::UpdateVisual(entity);
  // The level has already been raised here. With 3 discovered, reaching level 3 only opens the
  // reward menu, while reaching 4 goes on to record and announce the discovery.
  if (GetDiscoveredLevel(data->id) >= data->level) {
    MenuManagerPort::ShowAdsRewardMenu();
    return;
  }
  SetDiscoveredLevel(data->id, data->level);
  GameAudio::PlayEffect("cropdiscovered");
  if (data->level > 1)
    UiUtils::ShowItemDiscoveredPopup(
        RuleSupport::LevelEntry(config.names, data->level, "buildings." + data->id + ".names"),
        BuildingVisualFactory::Instance().GetBuildingSprite(data->id, data->level));
  AnalyticsUtils::SendDiscoverEvent(data->id, data->level);
}

int BuildingUtils::GetDiscoveredLevel(const std::string& id) {
  return ItemRules::DiscoveredLevel(Player()->buildings, id);
}

void BuildingUtils::SetDiscoveredLevel(const std::string& id, int level) {
  ItemRules::SetDiscoveredLevel(Player()->buildings, id, level);
}

BuildingConfigData BuildingUtils::GetUnlockedBuilding(int level) {
  return ItemRules::UnlockedAt(ConfigUtils::config()->buildings, level);
}

bool BuildingUtils::IsBuildingUnlocked(const std::string& id) {
  return ItemRules::IsUnlocked(ConfigUtils::config()->buildings, id, Player()->xpLevel);
}

void BuildingUtils::UpdateBuildingLocks() {
  if (UiUtils::Shop::GetCurrentTab() == "building") UiUtils::Shop::UpdateShopList("building");
}

// All checks come before the first change, so a refused start leaves stock and record as they
// were. The timer is not reset here because the end of construction, of a batch or of an upgrade
// leaves it at 0.
void BuildingUtils::StartCrafting(const Entity& building, const RecipeData& recipe) {
  if (!IsBuildingEntity(building) || building.isDestroy()) return;
  auto data = building.building().data;
  if (recipe.outputId.empty() || recipe.outputAmount.empty() || recipe.inputId.empty() || recipe.inputAmount.empty()) {
    Platform::Console::LogError("[Config] Recipe " + std::to_string(recipe.id) +
                                " lacks its first input or output; it cannot be started.");
    return;
  }
  // One recipe at a time: a second would take its inputs and lose the units still to make.
  if (data->activeRecipe && data->activeAmount >= 1) {
    Platform::Console::LogWarning("[BuildingUtils] " + data->id + " is crafting already; the recipe is not started.");
    return;
  }
  if (!ProductUtils::CanProduce(recipe)) {
    RuleSupport::ShowInfoPopup("not enough resources");
    return;
  }
  // Finished units must go out first: there is one ready slot, and AddTimeForBuildings overwrites
  // its recipe, so older units would otherwise turn into the new product.
  CollectProducts(building);
  SessionUtils::IncreaseCraft();
  // The record gets its own copy, so the craft does not depend on how long the caller's recipe
  // lives.
  data->activeRecipe = std::make_shared<RecipeData>(recipe);
  data->activeAmount = recipe.outputAmount[0];
  // Every input is taken, as every input was checked.
  for (size_t i = 0; i < recipe.inputAmount.size() && i < recipe.inputId.size(); ++i)
    ProductUtils::RemoveProduct(recipe.inputId[i], recipe.inputAmount[i]);
  // The event reports only the first output and first input, which the check at the top guarantees
  // to exist.
  AnalyticsUtils::SendCraftEvent(recipe.outputId[0], recipe.outputAmount[0], recipe.inputId[0], recipe.inputAmount[0]);
  if (data->id == "bakery")
    GameAudio::PlayEffect("crafting_started_bread");
  else if (data->id == "juicery")
    GameAudio::PlayEffect("crafting_started_juice");
}

// One call advances either construction or crafting, never both, so accelerating a building site
// does not touch its recipe.
void BuildingUtils::AddTimeForBuildings(const Entity& building, float dt) {
  if (!IsBuildingEntity(building)) return;
  auto data = building.building().data;
  const BuildingConfigData& config = GetBuildingConfig(data->id);
  // Written as a negated test so that NaN becomes 0 too, along with negative steps.
  if (!(dt > 0.0f)) dt = 0.0f;
  // A step of 2^31 seconds or more (the accelerate) finishes whatever is pending.
  bool finishAll = dt >= ACCELERATE_SECONDS;
  if (data->isUnderConstruction) {
    // The comparison is strict: with a construction time of 60, a timer that lands exactly on 60
    // waits for the next step. Time beyond the end is not carried over.
    if (finishAll || data->timer + dt > static_cast<float>(config.constructionTime)) {
      data->isUnderConstruction = false;
      data->timer = 0;
      UiUtils::Building::UpdateBuildingMenu(building);
    } else {
      data->timer += dt;
    }
    RuleSupport::UpdateVisual(building);
    UiUtils::Building::UpdateBuildingMenuTimer(building, nullptr);
    return;
  }
  if (data->activeRecipe && data->activeAmount >= 1) {
    // Units only move from active to ready, so their sum is the upper bound for both. It is taken
    // in 64 bits because two ints could overflow.
    long long total = static_cast<long long>(data->activeAmount) + data->readyAmount;
    int required = data->activeRecipe->requiredTime;
    float sum = data->timer + dt;
    if (finishAll || sum > static_cast<float>(required)) {
      // Whole units in 64-bit terms: never more than are still to make.
      long long n = data->activeAmount;
      // requiredTime is per unit. With 3 units to make, 60 s each and a sum of 130, q is 2, so 1
      // stays active, 2 become ready and the timer restarts at 0. A required time of 0 skips the
      // division and finishes all units.
      if (!finishAll && required > 0) {
        float q = std::trunc(sum / static_cast<float>(required));
        // Compared as floats before the cast, so a quotient too large for an integer is never
        // converted.
        if (q < static_cast<float>(data->activeAmount)) n = static_cast<long long>(q);
      }
      auto clamp = [total](long long v) { return static_cast<int>(v < 0 ? 0 : (v > total ? total : v)); };
      data->activeAmount = clamp(data->activeAmount - n);
      data->readyAmount = clamp(data->readyAmount + n);
      // Must come before activeRecipe is cleared below, or the ready units would lose the recipe
      // that says what they are.
      data->readyRecipe = data->activeRecipe;
      data->timer = 0;
      if (data->activeAmount <= 0) {
        data->activeRecipe = nullptr;
        UiUtils::Building::UpdateBuildingMenu(building);
      }
    } else {
      data->timer = sum;
    }
    // After the last unit activeRecipe is null, so the menu timer is told that nothing is being
    // crafted.
    UiUtils::Building::UpdateBuildingMenuTimer(building, data->activeRecipe);
  }
  RuleSupport::UpdateVisual(building);
}

void BuildingUtils::CollectProducts(const Entity& building) {
  if (!IsBuildingEntity(building)) return;
  auto data = building.building().data;
  // Also makes a repeated call harmless, since collecting clears readyRecipe.
  if (!data->readyRecipe) return;
  // What is collected is noted before the record is cleared.
  auto recipe = data->readyRecipe;
  int amount = data->readyAmount;
  if (recipe->outputId.empty()) {
    Platform::Console::LogError("[Config] Recipe " + std::to_string(recipe->id) + " makes nothing; its units are dropped.");
    // The record is cleared here too, or the same units would be reported again on each
    // collection.
    data->readyRecipe = nullptr;
    data->readyAmount = 0;
    return;
  }
  std::string id = recipe->outputId[0];
  if (ProductUtils::CurrentHarvestMultiplier() > 1) AnimationUtils::CreateBoostedHarvestEffect(building);
  ProductUtils::AddRemoveProduct(id, amount);
  data->readyRecipe = nullptr;
  data->readyAmount = 0;
  RuleSupport::UpdateVisual(building);
  GameAudio::PlayEffect("building_harvested");
  AnimationUtils::CreateProductCollectionAnimation(building, id, amount);
}

// The event goes out before the time is added, because AddTimeForBuildings resets the timer and
// may clear the recipe that the event describes.
void BuildingUtils::AccelerateBuilding(const Entity& building) {
  if (!IsBuildingEntity(building) || building.isDestroy()) return;
  auto data = building.building().data;
  const BuildingConfigData& config = GetBuildingConfig(data->id);
  // Share of the wait already served: 30 s of 120 gives 0.25. A wait of 0 counts as 0 instead of
  // being divided by.
  auto ratio = [](float timer, int whole) { return whole == 0 ? 0.0f : timer / static_cast<float>(whole); };
  if (data->isUnderConstruction)
    AnalyticsUtils::SendAccelerateEvent(data->id, data->level, 0, ratio(data->timer, config.constructionTime));
  else if (data->activeRecipe)
    AnalyticsUtils::SendAccelerateEvent(FirstOutput(*data->activeRecipe), data->level, 0,
                                        ratio(data->timer, data->activeRecipe->requiredTime));
  // This step is large enough to set finishAll, so the pending construction or all remaining units
  // finish at once. An idle building only has its visual refreshed.
  AddTimeForBuildings(building, ACCELERATE_SECONDS);
}

}  // namespace TarvellGames::Sowmere
