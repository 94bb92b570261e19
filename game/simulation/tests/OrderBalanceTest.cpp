#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "game/simulation/orders/OrderBalance.h"
#include "game/simulation/tests/OrdersTestSupport.h"
#include "platform/core/Console.h"

using namespace TarvellGames::Sowmere;

namespace {

class OrderBalanceTest : public OrdersTesting::OrdersFixture {
 protected:
  // The units asked for a product on an order: the orders service has already
  // counted that order's id when it sizes it.
  int AmountAt(const std::string& product, int orderId) {
    SetLastOrderId(orderId);
    return OrderBalance::GetRequirementItemAmount(product);
  }
};

TEST_F(OrderBalanceTest, EachOrderNumberTakesThePieceItsRangeNames) {
  using F = OrderBalance::RequirementCalculationFunc;
  struct Case {
    int n;
    F piece;
  };
  const F expo = &OrderBalance::GetRequirementExpo, log = &OrderBalance::GetRequirementLog,
          lin = &OrderBalance::GetRequirementLinear;
  for (Case c : {Case{1, expo}, Case{20, expo}, Case{21, log}, Case{63, log}, Case{64, lin}, Case{1000, lin},
                 Case{1001, lin}, Case{5000, lin}})
    EXPECT_EQ(OrderBalance::GetRequirementFuncForOrder(c.n), c.piece) << c.n;

  UseEarlyGameVariant();
  OrderBalance::CheckAndApplyABTest();
  for (Case c : {Case{10, expo}, Case{11, log}, Case{63, log}, Case{64, lin}})
    EXPECT_EQ(OrderBalance::GetRequirementFuncForOrder(c.n), c.piece) << "variant " << c.n;
}

// The expected units were worked out in single precision, step by step, as
// the curve is defined: expo (2 + s) + 1.1^(n - s) - 1, log 3 ln(n - s) + s,
// linear 0.2 (n - s) + s + 1.5 sin(n 0.017453292 10), each rounded halves to even.
TEST_F(OrderBalanceTest, AmountsFollowTheCurveAcrossTheRanges) {
  struct Case {
    int n;
    int tomato;  // capacity modifier 1
    int wheat;   // capacity modifier 0.97
  };
  for (Case c : {Case{1, 2, 2}, Case{7, 3, 3}, Case{10, 4, 4}, Case{20, 8, 8}, Case{21, 8, 8}, Case{40, 17, 16},
                 Case{63, 19, 18}, Case{64, 18, 17}, Case{100, 25, 24}, Case{1001, 205, 199}}) {
    EXPECT_EQ(AmountAt("tomato", c.n), c.tomato) << "order " << c.n;
    EXPECT_EQ(AmountAt("wheat", c.n), c.wheat) << "order " << c.n;
  }
}

TEST_F(OrderBalanceTest, EachProductsCurveStartsAtItsUnlockOrder) {
  // Eggplant unlocks at order 10 and has a capacity modifier of 0.5: on order
  // 10 + 13 it is at n = 14, value 5, and 0.5 x 5 = 2.5 rounds to the even 2.
  EXPECT_EQ(AmountAt("eggplant", 23), 2);
  // n = 19: value 7, 3.5 rounds to the even 4.
  EXPECT_EQ(AmountAt("eggplant", 28), 4);
  // n = 1: value 2.
  EXPECT_EQ(AmountAt("eggplant", 10), 1);
  Platform::ConsoleCapture log;
  EXPECT_EQ(AmountAt("eggplant", 23), 2);
  EXPECT_TRUE(log.Contains("[Orders] (sindex: 0) Final calculation for order #14, of eggplant: 2."));
}

TEST_F(OrderBalanceTest, AnOrderBeforeTheUnlockIsLoggedAndSizedWithTheFirstPiece) {
  Platform::ConsoleCapture log;
  // Corn unlocks at order 25; on order 2 its n is -22: 2 + 1.1^-22 - 1 = 1.12, times 0.8 -> 1.
  EXPECT_EQ(AmountAt("corn", 2), 1);
  EXPECT_EQ(log.Count(Platform::LogType::Error), 1u);
  EXPECT_TRUE(log.Contains("[OrderBalance] ERROR: Cannot match order number -22 to a function in our curve! "
                           "Defaulting to first function.",
                           Platform::LogType::Error));
}

TEST_F(OrderBalanceTest, TheEarlyGameVariantMovesTheLogPieceForward) {
  UseEarlyGameVariant();
  EXPECT_EQ(AmountAt("tomato", 10), 4);   // still exponential
  EXPECT_EQ(AmountAt("tomato", 11), 4);   // 3 ln 1 + the exponential value at 10
  EXPECT_EQ(AmountAt("tomato", 20), 11);  // 3 ln 10 + 4 = 10.9
  EXPECT_EQ(AmountAt("tomato", 63), 16);
  EXPECT_EQ(AmountAt("tomato", 64), 15);
  // The switch lasts for the run, even once the key is gone.
  db->Remove(OrderBalance::ABTestVariantKey);
  EXPECT_EQ(AmountAt("tomato", 20), 11);
}

TEST_F(OrderBalanceTest, OtherStoredVariantsKeepTheStandardRanges) {
  db->SetString(OrderBalance::ABTestVariantKey, "something_else", true);
  EXPECT_EQ(AmountAt("tomato", 20), 8);
}

TEST_F(OrderBalanceTest, CraftedProductsAskForTheirInputsAmountPerUnitAtLeastOne) {
  // Wheat asks for 3 on order 6; the bakery uses wheat per bread as configured.
  struct Case {
    int inputAmount;
    int bread;
  };
  for (Case c : {Case{1, 3}, Case{2, 1}, Case{4, 1}, Case{0, 1}}) {
    config->buildings.at("bakery").recipes(0, 0).inputAmount = {c.inputAmount};
    EXPECT_EQ(AmountAt("bread", 6), c.bread) << "input amount " << c.inputAmount;
  }
  // Wheat asks for 2 on order 1: 2 / 2 = 1.
  config->buildings.at("bakery").recipes(0, 0).inputAmount = {2};
  EXPECT_EQ(AmountAt("bread", 1), 1);
  // Toast is made from bread: sized through bread's own rule.
  config->buildings.at("bakery").recipes(0, 0).inputAmount = {1};
  EXPECT_EQ(AmountAt("toast", 6), 3);
  // Eggs: wheat over the feed cost 2.
  EXPECT_EQ(AmountAt("egg", 6), 1);
  config->animals.at("chicken").feedCost = {1};
  EXPECT_EQ(AmountAt("egg", 6), 3);
}

TEST_F(OrderBalanceTest, RecipesThatFeedEachOtherFailInsteadOfRecursingForever) {
  config->buildings.at("bakery").recipes(0, 0).inputId = {"toast"};  // bread from toast, toast from bread
  EXPECT_THROW(AmountAt("bread", 6), std::runtime_error);
  // The next sizing is not affected.
  EXPECT_EQ(AmountAt("tomato", 6), 3);
}

TEST_F(OrderBalanceTest, MissingConfigurationIsALookupFailure) {
  EXPECT_THROW(AmountAt("caviar", 0), std::out_of_range);
  config->buildings.clear();
  EXPECT_THROW(AmountAt("bread", 0), std::out_of_range);
  config->animals.clear();
  EXPECT_THROW(AmountAt("egg", 0), std::out_of_range);
  OrderBalance::SetRangesForTests({});
  Platform::ConsoleCapture log;
  EXPECT_THROW(OrderBalance::GetRequirementFuncForOrder(3), std::out_of_range);
  EXPECT_TRUE(log.Contains("[OrderBalance] No order functions have been defined. Crashing."));
}

TEST_F(OrderBalanceTest, ABreadOrderDuringItsTutorialStepTellsTheTutorial) {
  int triggers = 0;
  TutorialController::context().TriggerAdded.Add([&](const std::string& name) {
    if (name == OrderBalance::BreadTrigger) ++triggers;
  });
  AmountAt("bread", 6);
  EXPECT_EQ(ui->calls, (std::vector<std::string>{"PopToRoot", "ShopUpdateShopList building", "ShopUpdateTabs building"}));
  AmountAt("bread", 6);
  EXPECT_EQ(triggers, 2) << "every bread sizing while the step is open";
  EXPECT_EQ(ui->Count("PopToRoot"), 2u);
  EXPECT_TRUE(TutorialController::context().HasTrigger("received_first_order_for_bread"));
  AmountAt("egg", 6);
  EXPECT_EQ(triggers, 2);

  CompleteTutorials(5);
  ui->calls.clear();
  AmountAt("bread", 6);
  EXPECT_EQ(triggers, 2);
  EXPECT_TRUE(ui->calls.empty());
  // A script too short to have the step has nothing to wait for.
  config->tutorials.resize(5);
  AmountAt("bread", 6);
  EXPECT_EQ(triggers, 2);
}

TEST_F(OrderBalanceTest, GoldIsTheCeilingOfThePriceAndTheVariantPaysMoreEarly) {
  SetLastOrderId(24);
  EXPECT_EQ(OrderBalance::GetRewardGold("tomato", 3), 4);  // 1.2 x 3 = 3.6000001
  EXPECT_EQ(OrderBalance::GetRewardGold("tomato", 0), 0);
  UseEarlyGameVariant();
  EXPECT_EQ(OrderBalance::GetRewardGold("tomato", 3), 9) << "3.6000001 x 2.5 is exactly 9 in single precision";
  SetLastOrderId(25);
  EXPECT_EQ(OrderBalance::GetRewardGold("tomato", 3), 4);
}

TEST_F(OrderBalanceTest, ExperienceFollowsThePlayersLevel) {
  struct Case {
    int level;
    uint64_t xp;
  };
  // 15.5 rounds to the even 16; level 0 pays as level 1; past the table, the last entry.
  for (Case c : {Case{0, 10}, Case{1, 10}, Case{2, 12}, Case{3, 16}, Case{40, 16}}) {
    player->xpLevel = c.level;
    EXPECT_EQ(OrderBalance::GetRewardXp(), c.xp) << "level " << c.level;
  }
  config->orders->rewardXp.clear();
  EXPECT_THROW(OrderBalance::GetRewardXp(), std::out_of_range);
}

TEST_F(OrderBalanceTest, TheCooldownTableStartsAfterTheEggplantOrder) {
  using Platform::TimeSpan;
  SetLastOrderId(10);  // eggplant's unlock order: not past it yet
  EXPECT_EQ(OrderBalance::GetCooldownForActiveOrdersCount(2), TimeSpan::FromSeconds(10));
  SetLastOrderId(11);
  EXPECT_EQ(OrderBalance::GetCooldownForActiveOrdersCount(0), TimeSpan::FromSeconds(20));
  EXPECT_EQ(OrderBalance::GetCooldownForActiveOrdersCount(2), TimeSpan::FromSeconds(60));
  EXPECT_EQ(OrderBalance::GetCooldownForActiveOrdersCount(9), TimeSpan::FromSeconds(90)) << "last of 4 entries";
  Main::DEBUG_MODE = true;
  EXPECT_EQ(OrderBalance::GetCooldownForActiveOrdersCount(9), TimeSpan::FromSeconds(10));
  Main::DEBUG_MODE = false;
  config->orders->cooldowns.clear();
  EXPECT_THROW(OrderBalance::GetCooldownForActiveOrdersCount(1), std::out_of_range);
  config->products.erase("eggplant");
  EXPECT_THROW(OrderBalance::GetCooldownForActiveOrdersCount(1), std::out_of_range);
}

TEST_F(OrderBalanceTest, FloatConversionsSaturateInsteadOfOverflowing) {
  EXPECT_EQ(OrderBalance::RoundToNearest(2.5f), 2);
  EXPECT_EQ(OrderBalance::RoundToNearest(3.5f), 4);
  EXPECT_EQ(OrderBalance::RoundToNearest(-2.5f), -2);
  EXPECT_EQ(OrderBalance::Ceiling(3.6000001f), 4);
  EXPECT_EQ(OrderBalance::Ceiling(std::numeric_limits<float>::infinity()), INT_MAX);
  EXPECT_EQ(OrderBalance::RoundToNearest(-std::numeric_limits<float>::infinity()), INT_MIN);
  EXPECT_EQ(OrderBalance::Ceiling(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(OrderBalance::RoundToNearest(3e9f), INT_MAX);
}

}  // namespace
