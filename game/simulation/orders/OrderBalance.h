#pragma once
// Sizes customer orders: how many units of a product an order asks for (a
// piecewise curve over the running order number), the gold and experience it
// pays and the wait before the next one. Every tuning value comes from the
// orders and product configuration; the range boundaries and the early-game
// variant are constants of these rules.
//
// All float arithmetic is single precision, in the order written, so that the
// results are the same bit for bit on every machine.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/simulation/tutorial/TutorialMilestones.h"
#include "game/simulation/values/ValueTypes.h"
#include "platform/core/DateTime.h"

namespace TarvellGames::Sowmere {

class OrderBalance {
 public:
  // (itemType, orderNum, startIndex, startValue) -> units. Two are the same
  // when they are the same function.
  using RequirementCalculationFunc = int (*)(const std::string& itemType, int orderNum, int startIndex,
                                             int startValue);
  // (first order number of the range, last) -> its curve piece, walked in this order.
  using RangeTable = std::vector<std::pair<Tuple<int, int>, RequirementCalculationFunc>>;

  static inline const std::string ABTestVariantKey = "abtestvariantkey";
  static inline const std::string EarlyGameVariant = "early_game_progression";
  static constexpr float VariantGoldFactor = 2.5f;
  static constexpr int VariantGoldLastOrderId = 24;
  static constexpr int EarlyCooldownSeconds = 10;
  static inline const std::string CooldownProduct = "eggplant";
  static constexpr float DegreesToRadians = 0.017453292f;
  static inline const std::string BreadProduct = "bread";
  static constexpr TutorialStep BreadStep = TutorialStep::Bread1;
  static inline const std::string BreadTrigger = "received_first_order_for_bread";
  static inline const std::string BreadShopCategory = "building";

  // Units of the product an order asks for.
  static int GetRequirementItemAmount(const std::string& itemType);
  // The curve piece for an order number: the last range starting at or below
  // it; the first piece (logged) when none does.
  static RequirementCalculationFunc GetRequirementFuncForOrder(int orderNum);
  // Amount of a crafted or animal product: its input's amount per unit made, at least 1.
  static int GetRequirementsForCraftComponent(const std::string& itemType);

  static int GetRequirementExpo(const std::string& itemType, int orderNum, int startIndex, int startValue);
  static int GetRequirementLog(const std::string& itemType, int orderNum, int startIndex, int startValue);
  static int GetRequirementLinear(const std::string& itemType, int orderNum, int startIndex, int startValue);
  static float GetSupplementalSineWaveForOrder(int orderNum, const std::string& resourceType);

  // Gold paid for itemCount units of a product.
  static int GetRewardGold(const std::string& itemType, int itemCount);
  // Experience paid for one order at the player's level.
  static uint64_t GetRewardXp();
  // The wait before the next order while `count` orders are active.
  static Platform::TimeSpan GetCooldownForActiveOrdersCount(int count);
  // Switches to the variant ranges when the early-game variant is stored; the
  // switch lasts for the rest of the run.
  static void CheckAndApplyABTest();

  // The range table in use.
  static const RangeTable& functionThresholds();
  static RangeTable StandardRanges();
  static RangeTable VariantRanges();
  // The standard table again. Only for test isolation.
  static void ResetForTests();
  // Replaces the table (an empty one included). Only for tests.
  static void SetRangesForTests(RangeTable table);

  // Float to int: nearest, halves to even / the ceiling. Values beyond the int
  // range saturate and a NaN gives 0, where a bare conversion would be undefined.
  static int RoundToNearest(float x);
  static int Ceiling(float x);
};

}  // namespace TarvellGames::Sowmere
