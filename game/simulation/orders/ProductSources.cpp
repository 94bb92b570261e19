/*
 * Linear searches through the configuration that return pointers into it, so a result is usable
 * only while that configuration stays alive and unchanged.
 */
#include "game/simulation/orders/ProductSources.h"

namespace TarvellGames::Sowmere {

ProductSource ProductSources::Recipe(const ConfigData& config, const std::string& productId) {
  for (const auto& [buildingId, building] : config.buildings)
    for (int i = 0; i < building.recipes.GetLength(0); ++i)
      for (int j = 0; j < building.recipes.GetLength(1); ++j) {
        const RecipeData& r = building.recipes(i, j);
        // The empty check must come before `[0]`; a product listed only as a later output is not
        // matched.
        if (!r.outputId.empty() && r.outputId[0] == productId) return {&r, &building};
      }
  return {};
}

const AnimalConfigData* ProductSources::Animal(const ConfigData& config, const std::string& productId) {
  for (const auto& [animalId, animal] : config.animals)
    if (animal.productId == productId) return &animal;
  return nullptr;
}

}  // namespace TarvellGames::Sowmere
