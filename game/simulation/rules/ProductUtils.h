#pragma once
// The stock of products in the player record: counting, adding with the
// harvest multiplier, removing, recipe inputs, and which recipe makes a product.
#include <optional>
#include <string>

#include "game/simulation/records/ConfigRecords.h"
#include "platform/core/Event.h"

namespace TarvellGames::Sowmere {

class ProductUtils {
 public:
  static constexpr int HARVEST_ACCELERATE_MULTIPLIER = 2;

  // The stock amount; 0 when there is no entry.
  static int GetNumberOfProduct(const std::string& id);
  // The permanent multiplier, doubled while a harvest accelerate runs.
  static int CurrentHarvestMultiplier();
  // Adds to the stock; positive amounts are multiplied by the current harvest
  // multiplier. An entry brought to 0 or below stays.
  static void AddRemoveProduct(const std::string& id, int amount);
  // Takes from the stock; an entry brought to 0 or below is deleted. Nothing
  // for a product that has no entry.
  static void RemoveProduct(const std::string& id, int amount);
  // Every input of the recipe is in stock.
  static bool CanProduce(const RecipeData& recipe);
  // ConfigurationError for an id the configuration does not define.
  static const ProductConfigData& GetProductConfig(const std::string& id);
  // The first recipe (buildings in order, then level, then slot) making the product.
  static std::optional<RecipeData> GetProductRecipe(const std::string& id);
  static std::optional<BuildingConfigData> GetProductBuildingConfig(const std::string& id);

  // Raised after every stock change.
  static Platform::Event<>& OnProductUpdated();
};

}  // namespace TarvellGames::Sowmere
