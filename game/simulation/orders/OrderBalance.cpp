/*
 * Works out an order's size, pay and waiting time from the configuration, the saved player and one
 * shared range table. Sizing enters at GetRequirementItemAmount: basic products run through the
 * curve pieces, while others go to GetRequirementsForCraftComponent, which calls back with their
 * input. Sizing is no pure calculation: it first applies the stored variant to the shared table,
 * and sizing bread can fire a tutorial trigger. Missing configuration raises exceptions, whereas
 * numbers out of range are clamped.
 */
#include "game/simulation/orders/OrderBalance.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <typeinfo>

#include "framework/core/services/ServiceLocator.h"
#include "framework/persistence/IPersistencyService.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/values/DebugMode.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/orders/ProductSources.h"
#include "game/simulation/ports/MenuManagerPort.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "game/simulation/tutorial/TutorialMilestones.h"
#include "platform/core/Console.h"

namespace TarvellGames::Sowmere {

namespace {

using Framework::Services::ServiceLocator;
using Framework::Services::Database::IPersistencyService;

OrderBalance::RangeTable& Table() {
  static OrderBalance::RangeTable table = OrderBalance::StandardRanges();
  return table;
}

// The engine's single-precision maths goes through double and rounds once.
float PowF(float b, float e) { return static_cast<float>(std::pow(static_cast<double>(b), static_cast<double>(e))); }
float LogF(float x) { return static_cast<float>(std::log(static_cast<double>(x))); }
float SinF(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }

// 2147483648 is the first float above INT_MAX, which a float cannot hold exactly, so that test
// uses >=; INT_MIN is exact, so its test uses <. NaN goes first because it fails both comparisons
// and would reach the cast.
int SaturatingInt(float rounded) {
  if (std::isnan(rounded)) return 0;
  if (rounded >= 2147483648.0f) return INT_MAX;
  if (rounded < -2147483648.0f) return INT_MIN;
  return static_cast<int>(rounded);
}

const ProductConfigData& ProductConfig(const std::string& id) { return ConfigUtils::config()->products.at(id); }

// Read on every sizing and every reward: the type's name is worked out once.
std::string StoredVariant() {
  static const Framework::Common::Type persistency = Framework::Common::Type::Of<IPersistencyService>();
  auto db = std::dynamic_pointer_cast<IPersistencyService>(ServiceLocator::Instance().GetService(persistency));
  if (!db) throw std::bad_cast();
  return db->GetString(OrderBalance::ABTestVariantKey, "");
}

// A crafted product sizes itself from its input, which may be crafted too; a
// recipe chain that loops back on itself would never end.
constexpr int MaxCraftDepth = 16;
// Counted outside the functions because the depth has to survive the trips through
// GetRequirementItemAmount, which has no parameter for it.
thread_local int craftDepth = 0;

struct CraftDepthGuard {
  explicit CraftDepthGuard(const std::string& itemType) {
    if (++craftDepth > MaxCraftDepth) {
      // An object whose constructor throws never has its destructor run, so the count is taken
      // back here.
      --craftDepth;
      throw std::runtime_error("[OrderBalance] The recipes that make " + itemType +
                               " feed back into each other; it cannot be sized.");
    }
  }
  ~CraftDepthGuard() { --craftDepth; }
};

int DivideOrZero(int amount, int per) { return per == 0 ? 0 : amount / per; }

// The first bread order leads the tutorial to the shop's buildings.
void OnBreadOrderDuringTutorial() {
  MenuManagerPort::PopToRoot();
  TutorialController::context().AddTrigger(OrderBalance::BreadTrigger);
  UiUtils::Shop::UpdateShopList(OrderBalance::BreadShopCategory);
  UiUtils::Shop::UpdateTabs(OrderBalance::BreadShopCategory);
}

}  // namespace

int OrderBalance::RoundToNearest(float x) { return SaturatingInt(std::nearbyint(x)); }
int OrderBalance::Ceiling(float x) { return SaturatingInt(std::ceil(x)); }

OrderBalance::RangeTable OrderBalance::StandardRanges() {
  return {{Tuple<int, int>(1, 20), &GetRequirementExpo},
          {Tuple<int, int>(21, 63), &GetRequirementLog},
          {Tuple<int, int>(64, 1000), &GetRequirementLinear}};
}

OrderBalance::RangeTable OrderBalance::VariantRanges() {
  return {{Tuple<int, int>(1, 10), &GetRequirementExpo},
          {Tuple<int, int>(11, 63), &GetRequirementLog},
          {Tuple<int, int>(64, 1000), &GetRequirementLinear}};
}

const OrderBalance::RangeTable& OrderBalance::functionThresholds() { return Table(); }
void OrderBalance::ResetForTests() { Table() = StandardRanges(); }
void OrderBalance::SetRangesForTests(RangeTable table) { Table() = std::move(table); }

void OrderBalance::CheckAndApplyABTest() {
  if (StoredVariant() == EarlyGameVariant) Table() = VariantRanges();
}

int OrderBalance::GetRequirementItemAmount(const std::string& itemType) {
  CheckAndApplyABTest();
  const ProductConfigData& product = ProductConfig(itemType);
  if (product.type != "basic") return GetRequirementsForCraftComponent(itemType);

  // n counts from 1 at the product's own unlock number: with an unlock at 12, order 12 gives 12 +
  // 1 - 12 = 1 and order 15 gives 4. The sum is made in 64 bits, so a last id of INT_MAX does not
  // overflow.
  const int n = RuleSupport::ClampToInt(static_cast<long long>(PlayerUtils::game()->player->orders->lastGivenOrderId) + 1 -
                                        product.unlockForOrdersAtOrderNumber);
  RequirementCalculationFunc f = GetRequirementFuncForOrder(n);
  int s = 0;
  int v = 0;
  // Pieces before the matching one run over their full length and add up; the matching piece
  // starts from that sum. For n = 25 in the standard table, the exponential piece is taken at 20,
  // leaving s = 20 and v at its value, and the logarithmic piece then adds its value for 25 - 20 =
  // 5 to v.
  for (const auto& [range, g] : Table()) {
    if (g == f) {
      v = f(itemType, n, s, v);
      break;
    }
    v = v + g(itemType, range.Item2() - s, 0, 0);
    s = range.Item2();
  }
  const int result = RoundToNearest(product.capacityModifier * static_cast<float>(v));
  Platform::Console::Log("[Orders] (sindex: " + std::to_string(s) + ") Final calculation for order #" +
                         std::to_string(n) + ", of " + itemType + ": " + std::to_string(result) + ".");
  return result;
}

OrderBalance::RequirementCalculationFunc OrderBalance::GetRequirementFuncForOrder(int orderNum) {
  const RangeTable& table = Table();
  if (table.empty()) {
    Platform::Console::LogError("[OrderBalance] No order functions have been defined. Crashing.");
    throw std::out_of_range("No keys found that matches order number: " + std::to_string(orderNum));
  }
  RequirementCalculationFunc chosen = nullptr;
  // The ranges ascend, so the last match wins. Their upper ends are not consulted: order 1500
  // still takes the piece that begins at 64.
  for (const auto& [range, f] : table)
    if (range.Item1() <= orderNum) chosen = f;
  if (chosen) return chosen;
  Platform::Console::LogError("[OrderBalance] ERROR: Cannot match order number " + std::to_string(orderNum) +
                              " to a function in our curve! Defaulting to first function.");
  return table.front().second;
}

// Turns the input's size into units made, rounding down: 17 units of input at 3 per unit give 5,
// while 2 at 3 give 0, which the final max lifts to 1. The input is sized by its own order number,
// not by the product's.
int OrderBalance::GetRequirementsForCraftComponent(const std::string& itemType) {
  CraftDepthGuard depth(itemType);
  auto config = ConfigUtils::config();
  const ProductConfigData& product = ProductConfig(itemType);
  int q = 0;
  if (product.type == "recipe") {
    const RecipeData* recipe = ProductSources::Recipe(*config, itemType).recipe;
    if (!recipe || recipe->inputId.empty() || recipe->inputAmount.empty())
      throw std::out_of_range("[OrderBalance] No recipe makes " + itemType + ".");
    q = DivideOrZero(GetRequirementItemAmount(recipe->inputId[0]), recipe->inputAmount[0]);
    if (recipe->outputId[0] == BreadProduct && !TutorialMilestones::Reached(BreadStep))
      OnBreadOrderDuringTutorial();
  } else if (product.type == "animal") {
    const AnimalConfigData* animal = ProductSources::Animal(*config, itemType);
    if (!animal || animal->feedCost.empty())
      throw std::out_of_range("[OrderBalance] No animal produces " + itemType + ".");
    q = DivideOrZero(GetRequirementItemAmount(animal->animalFeed), animal->feedCost[0]);
  } else {
    return 1;
  }
  return std::max(q, 1);
}

// With expoA = 2, expoB = 1.1, expoM = 1, no start value and a distance of 10, the power is about
// 2.594, so x is 3.594 and the result 4.
int OrderBalance::GetRequirementExpo(const std::string&, int orderNum, int startIndex, int startValue) {
  const auto& orders = *ConfigUtils::config()->orders;
  const float x = ((orders.expoA + static_cast<float>(startValue)) +
                   PowF(orders.expoB, static_cast<float>(orderNum - startIndex))) -
                  orders.expoM;
  return RoundToNearest(x);
}

// In the standard and variant tables the distance is at least 1. There the logarithm is 0, so the
// piece begins at startValue plus logB.
int OrderBalance::GetRequirementLog(const std::string&, int orderNum, int startIndex, int startValue) {
  const auto& orders = *ConfigUtils::config()->orders;
  const float x = orders.logA * LogF(static_cast<float>(orderNum - startIndex)) + orders.logB +
                  static_cast<float>(startValue);
  return RoundToNearest(x);
}

int OrderBalance::GetRequirementLinear(const std::string& itemType, int orderNum, int startIndex, int startValue) {
  const auto& orders = *ConfigUtils::config()->orders;
  const float x = orders.linM * static_cast<float>(orderNum - startIndex) + static_cast<float>(startValue) +
                  orders.linB + GetSupplementalSineWaveForOrder(orderNum, itemType);
  return RoundToNearest(x);
}

// By the formula, periodCoefficient sets the height of the wave and amplitudeCoefficient its
// speed. At order 90 with a speed of 1 the sine is 1 and the full height is added.
float OrderBalance::GetSupplementalSineWaveForOrder(int orderNum, const std::string& resourceType) {
  const ProductConfigData& product = ProductConfig(resourceType);
  return product.periodCoefficient *
         SinF(static_cast<float>(orderNum) * DegreesToRadians * product.amplitudeCoefficient);
}

// Fractions round up in the player's favour: 3 units at 1.5 gold make 4.5 and pay 5, while the
// variant up to order 24 makes that 11.25 and pays 12.
int OrderBalance::GetRewardGold(const std::string& itemType, int itemCount) {
  const float gold = ProductConfig(itemType).rewardGold * static_cast<float>(itemCount);
  if (StoredVariant() == EarlyGameVariant &&
      PlayerUtils::game()->player->orders->lastGivenOrderId <= VariantGoldLastOrderId)
    return Ceiling(gold * VariantGoldFactor);
  return Ceiling(gold);
}

uint64_t OrderBalance::GetRewardXp() {
  const auto& rewardXp = ConfigUtils::config()->orders->rewardXp;
  if (rewardXp.empty()) throw std::out_of_range("[OrderBalance] The orders configuration has no rewardXp.");
  // A level of 0 (a player who never gained experience) pays as level 1.
  const int level = PlayerUtils::game()->player->xpLevel;
  // Levels beyond the table keep its last entry: with 5 entries, level 9 reads entry 4. The max
  // comes before the cast because a negative number would turn into a huge index.
  const size_t index = std::min(static_cast<size_t>(std::max(level - 1, 0)), rewardXp.size() - 1);
  return static_cast<uint64_t>(std::max(RoundToNearest(rewardXp[index]), 0));
}

Platform::TimeSpan OrderBalance::GetCooldownForActiveOrdersCount(int count) {
  const ProductConfigData& eggplant = ProductConfig(CooldownProduct);
  const int lastGivenOrderId = PlayerUtils::game()->player->orders->lastGivenOrderId;
  // Up to and including eggplant's unlock number, and in debug mode at any time, the short fixed
  // wait applies. After that the active count picks the entry; with 4 entries, a count of 6 reads
  // entry 3.
  if (!DEBUG_MODE && lastGivenOrderId > eggplant.unlockForOrdersAtOrderNumber) {
    const auto& cooldowns = ConfigUtils::config()->orders->cooldowns;
    if (cooldowns.empty()) throw std::out_of_range("[OrderBalance] The orders configuration has no cooldowns.");
    const size_t index = std::min(static_cast<size_t>(std::max(count, 0)), cooldowns.size() - 1);
    return Platform::TimeSpan::FromSeconds(cooldowns[index]);
  }
  return Platform::TimeSpan::FromSeconds(EarlyCooldownSeconds);
}

}  // namespace TarvellGames::Sowmere
