/*
 * Creates, sells and unlocks decorations by joining their configuration to the shared item rules.
 * Each decoration's record carries just an id; size, price and sale value are looked up from it
 * when needed. A purchase passes ItemRules::Buy a price and a function that creates the entity,
 * and a sale finds its target first and then hands it to ItemRules::CompleteSale.
 */
#include "game/simulation/rules/DecorationUtils.h"

#include "game/simulation/rules/AnimationUtils.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/ItemRules.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/ports/UiUtils.h"
#include "platform/core/Console.h"

namespace TarvellGames::Sowmere {

const DecorationConfigData& DecorationUtils::GetDecorationConfig(const std::string& id) {
  const auto& decorations = ConfigUtils::config()->decoration;
  auto it = decorations.find(id);
  if (it == decorations.end()) throw ConfigurationError("[Config] Unknown decoration id \"" + id + "\".");
  return it->second;
}

std::shared_ptr<DecorationGridData> DecorationUtils::CreateDecorationData(const std::string& id) {
  auto data = std::make_shared<DecorationGridData>();
  data->id = id;
  return data;
}

Entity DecorationUtils::CreateDecorationEntity(Pool& pool, const IntVector2& cell,
                                               std::shared_ptr<DecorationGridData> data) {
  // Missing data yields an empty entity, so callers must test valid() on the result.
  if (!data) return Entity();
  const auto size = RuleSupport::ConfiguredSize([&] { return GetDecorationConfig(data->id).gridSize; },
                                                "The decoration is left out.");
  if (!size) return Entity();
  return RuleSupport::CreateBoardEntity(pool, DECORATION_TEMPLATE, cell, *size,
                                        [&](Entity& e) { e.AddDecoration(data); });
}

Entity DecorationUtils::CreateDecorationEntityAtRandomPosition(Pool& pool, std::shared_ptr<DecorationGridData> data) {
  if (!data) return Entity();
  // An id without configuration is reported by ConfiguredSize and gives no size, so no entity is
  // created.
  const auto size = RuleSupport::ConfiguredSize([&] { return GetDecorationConfig(data->id).gridSize; },
                                                "The decoration is left out.");
  if (!size) return Entity();
  return RuleSupport::CreateBoardEntityAtRandomPosition(pool, DECORATION_TEMPLATE, *size,
                                                        [&](Entity& e) { e.AddDecoration(data); });
}

bool DecorationUtils::BuyDecoration(const std::string& id) {
  int price;
  // The price is fetched outside the shared purchase so that an unknown id ends here with a log
  // entry and false, before any gold is touched.
  try {
    price = GetDecorationConfig(id).purchaseCost;
  } catch (const ConfigurationError& e) {
    Platform::Console::LogError(std::string(e.what()) + " Nothing is bought.");
    return false;
  }
  // Creation is passed as a function: the board stays unchanged until Buy calls it.
  return ItemRules::Buy(id, price, [&] {
    return CreateDecorationEntityAtRandomPosition(RuleSupport::GamePool(), CreateDecorationData(id));
  });
}

void DecorationUtils::SellDecoration(const Entity& decoration) {
  // Both candidates are evaluated before the call, so the menu's current decoration is asked for
  // even when one is given.
  Entity e = ItemRules::Target(decoration, UiUtils::Decoration::GetCurrentDecoration(), &Entity::hasDecoration,
                               "DecorationUtils");
  if (!e.valid() || !e.decoration().data) return;
  auto data = e.decoration().data;
  // Throws for an unknown id before the sale begins, leaving the decoration in place.
  int value = GetDecorationConfig(data->id).sellPrice;
  ItemRules::CompleteSale(e, data->id, 1, value);
}

// Despite its name this searches the decoration table, not the buildings.
DecorationConfigData DecorationUtils::GetUnlockedBuilding(int level) {
  return ItemRules::UnlockedAt(ConfigUtils::config()->decoration, level);
}

bool DecorationUtils::IsDecorationUnlocked(const std::string& id) {
  return ItemRules::IsUnlocked(ConfigUtils::config()->decoration, id, PlayerUtils::game()->player->xpLevel);
}

void DecorationUtils::UpdateDecorationLocks() {
  if (UiUtils::Shop::GetCurrentTab() == "decoration") UiUtils::Shop::UpdateShopList("decoration");
}

}  // namespace TarvellGames::Sowmere
