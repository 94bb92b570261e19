#pragma once
// What makes a product, looked up in place in the configuration (nothing is
// copied): the first recipe whose first output is the product (buildings in
// order, then level, then slot) and the building holding it, or the first
// animal producing it. Null when nothing makes it.
#include <string>

#include "game/simulation/records/ConfigRecords.h"

namespace TarvellGames::Sowmere {

struct ProductSource {
  const RecipeData* recipe = nullptr;
  const BuildingConfigData* building = nullptr;
};

class ProductSources {
 public:
  static ProductSource Recipe(const ConfigData& config, const std::string& productId);
  static const AnimalConfigData* Animal(const ConfigData& config, const std::string& productId);
};

}  // namespace TarvellGames::Sowmere
