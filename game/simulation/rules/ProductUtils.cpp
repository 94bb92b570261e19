/*
 * The stock is a map from product id to record inside the player of the saved game, and it is
 * looked up again on each call rather than cached. Adding and removing change that map first, then
 * refresh the storage display, then raise the update event, so listeners read the new amounts.
 * Adding also refreshes the orders and applies the harvest multiplier. The recipe lookups do not
 * touch the stock; they walk the building configuration and hand back copies.
 */
#include "game/simulation/rules/ProductUtils.h"

#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/ports/UiUtils.h"
#include "platform/core/Console.h"

namespace TarvellGames::Sowmere {

namespace {
// A reference to the live map, not a copy, so edits through it change the player record itself.
// Throws when no saved game is stored, because game() does.
Dictionary<std::shared_ptr<ProductData>>& Stock() { return PlayerUtils::game()->player->products; }
}  // namespace

Platform::Event<>& ProductUtils::OnProductUpdated() {
  static Platform::Event<> event;
  return event;
}

int ProductUtils::GetNumberOfProduct(const std::string& id) {
  auto& stock = Stock();
  auto it = stock.find(id);
  // Uses find, since indexing would create an entry just by asking. An entry holding a null record
  // counts as 0.
  if (it == stock.end() || !it->second) return 0;
  return it->second->amount;
}

// HasGamePool is asked first because GamePool() throws before the pools are set up; without a pool
// the permanent multiplier stands alone. A permanent 3 becomes 6 while boosted, and two boost
// entities still give 6.
int ProductUtils::CurrentHarvestMultiplier() {
  int multiplier = PlayerUtils::game()->player->permanentHarvestMultiplier;
  // The group, not the single-entity accessor: a stray second boost entity must not stop a harvest.
  if (RuleSupport::HasGamePool() && RuleSupport::GamePool().GetGroup(GameMatcher::HarvestAccelerate())->count() > 0)
    return RuleSupport::ClampToInt(static_cast<long long>(multiplier) * HARVEST_ACCELERATE_MULTIPLIER);
  return multiplier;
}

void ProductUtils::AddRemoveProduct(const std::string& id, int amount) {
  // Only gains are multiplied: with a multiplier of 4, adding 5 stores 20, while -5 takes exactly
  // 5. The product is formed in 64 bits and clamped, so a large gain stops at the int limit
  // instead of wrapping.
  if (amount > 0) amount = RuleSupport::ClampToInt(static_cast<long long>(amount) * CurrentHarvestMultiplier());
  auto& stock = Stock();
  // Indexing creates a null entry for an unknown id. The else branch fills it, and likewise
  // replaces a null record that was already stored.
  auto& entry = stock[id];
  if (entry) {
    entry->amount = RuleSupport::ClampToInt(static_cast<long long>(entry->amount) + amount);
  } else {
    entry = std::make_shared<ProductData>();
    entry->id = id;
    entry->amount = amount;
  }
  UiUtils::UpdateStorage();
  UiUtils::Order::UpdateOrders(0, nullptr);
  OnProductUpdated().Invoke();
}

void ProductUtils::RemoveProduct(const std::string& id, int amount) {
  auto& stock = Stock();
  auto it = stock.find(id);
  if (it != stock.end()) {
    if (!it->second) {
      // A null record holds no amount to subtract from, so the entry is simply dropped.
      stock.erase(id);
    } else {
      // Taking 5 from 3 gives -2, and the entry is erased rather than kept at a negative amount.
      it->second->amount = RuleSupport::ClampToInt(static_cast<long long>(it->second->amount) - amount);
      if (it->second->amount <= 0) stock.erase(id);
    }
  }
  UiUtils::UpdateStorage();
  OnProductUpdated().Invoke();
}

bool ProductUtils::CanProduce(const RecipeData& recipe) {
  for (size_t i = 0; i < recipe.inputAmount.size(); ++i) {
    // The amounts drive the loop, so a recipe without amounts can be produced. An amount with no
    // matching id refuses the recipe instead of reading past the id list.
    if (i >= recipe.inputId.size()) {
      Platform::Console::LogError("[ProductUtils] Recipe " + std::to_string(recipe.id) + " names " +
                                  std::to_string(recipe.inputId.size()) + " inputs for " +
                                  std::to_string(recipe.inputAmount.size()) + " amounts.");
      return false;
    }
    if (GetNumberOfProduct(recipe.inputId[i]) < recipe.inputAmount[i]) return false;
  }
  return true;
}

// Returns a reference into the configuration, unlike the recipe lookups below, which copy.
const ProductConfigData& ProductUtils::GetProductConfig(const std::string& id) {
  const auto& products = ConfigUtils::config()->products;
  auto it = products.find(id);
  if (it == products.end()) throw ConfigurationError("[Config] Unknown product id \"" + id + "\".");
  return it->second;
}

namespace {
// Stops at the first match and passes it to `found` by reference. Only the first output of a
// recipe is compared, so a product listed solely as a later output is not found.
template <class F>
bool FirstRecipeMaking(const std::string& id, F found) {
  for (const auto& [buildingId, building] : ConfigUtils::config()->buildings)
    for (int i = 0; i < building.recipes.GetLength(0); ++i)
      for (int j = 0; j < building.recipes.GetLength(1); ++j) {
        const RecipeData& recipe = building.recipes.at(i, j);
        if (!recipe.outputId.empty() && recipe.outputId[0] == id) {
          found(building, recipe);
          return true;
        }
      }
  return false;
}
}  // namespace

std::optional<RecipeData> ProductUtils::GetProductRecipe(const std::string& id) {
  std::optional<RecipeData> result;
  FirstRecipeMaking(id, [&](const BuildingConfigData&, const RecipeData& recipe) { result = recipe; });
  return result;
}

std::optional<BuildingConfigData> ProductUtils::GetProductBuildingConfig(const std::string& id) {
  std::optional<BuildingConfigData> result;
  FirstRecipeMaking(id, [&](const BuildingConfigData& building, const RecipeData&) { result = building; });
  return result;
}

}  // namespace TarvellGames::Sowmere
