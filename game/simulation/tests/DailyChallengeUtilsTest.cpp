/*
 * Checks the random draws behind a daily challenge and the rewards computed from its orders. Tests
 * overwrite tables of the fixture's config in place and then call the functions, which read that
 * config and the player's level. Where chance decides, thousands of draws are counted and compared
 * with the expected share; elsewhere the weights are chosen to leave one possible result.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/simulation/challenges/DailyChallengeUtils.h"
#include "game/simulation/tests/OrdersTestSupport.h"
#include "platform/core/Clock.h"

using namespace TarvellGames::Sowmere;

namespace {

class DailyChallengeUtilsTest : public OrdersTesting::OrdersFixture {
 protected:
  DailyChallengeConfigData& dc() { return *config->dailyChallenges; }

  template <class F>
  auto Histogram(int draws, F draw) {
    std::map<decltype(draw()), int> counts;
    for (int i = 0; i < draws; ++i) ++counts[draw()];
    return counts;
  }
};

TEST_F(DailyChallengeUtilsTest, TheNumberOfOrdersFollowsTheLevelsChances) {
  player->xpLevel = 3;  // row [0.5, 0.3, 0.2]
  auto counts = Histogram(4000, [] { return DailyChallengeUtils::GetAmountOfOrders(); });
  // Checked before the bracket lookups below, because those insert a zero for a missing key and
  // would change the size.
  EXPECT_EQ(counts.size(), 3u);
  // 4000 draws times 0.5 is 2000, with a standard deviation of about 32, so a margin of 150 makes
  // a failure by chance very rare.
  EXPECT_NEAR(counts[1], 2000, 150);
  EXPECT_NEAR(counts[2], 1200, 150);
  EXPECT_NEAR(counts[3], 800, 150);

  // A row that sums below 1 gives one order for the rest of the chance.
  dc().amountChances = {{0.1f, 0.1f}};
  counts = Histogram(4000, [] { return DailyChallengeUtils::GetAmountOfOrders(); });
  // One order gets its own 0.1 plus the missing 0.8, so 0.9 of the 4000 draws.
  EXPECT_NEAR(counts[1], 3600, 150);
  EXPECT_NEAR(counts[2], 400, 150);

  // Levels past the table use its last row; level 0 its first.
  dc().amountChances = {{1.0f}, {0.0f, 1.0f}};
  player->xpLevel = 9;
  EXPECT_EQ(DailyChallengeUtils::GetAmountOfOrders(), 2);
  player->xpLevel = 0;
  EXPECT_EQ(DailyChallengeUtils::GetAmountOfOrders(), 1);
  dc().amountChances.clear();
  EXPECT_EQ(DailyChallengeUtils::GetAmountOfOrders(), 1);
}

TEST_F(DailyChallengeUtilsTest, CropsOfThePlayersLevelTakeTheLastWeights) {
  // Ten weights at level 3: the first three crops take the 8th, 9th and 10th.
  dc().cropWeights = {50, 50, 50, 50, 50, 50, 50, 1, 0, 3};
  player->xpLevel = 3;
  auto counts = Histogram(4000, [] { return DailyChallengeUtils::GetOrderCropId(); });
  EXPECT_EQ(counts.count("wheat"), 0u) << "weight 0";
  EXPECT_EQ(counts.count("corn"), 0u) << "beyond the player's level";
  // Tomato has weight 1 and eggplant 3, a total of 4: a quarter of 4000 draws is 1000, the rest
  // 3000.
  EXPECT_NEAR(counts["tomato"], 1000, 120);
  EXPECT_NEAR(counts["eggplant"], 3000, 120);

  // The crop list is shorter than the level: every crop takes part, the newest the last weight.
  player->xpLevel = 8;
  // Four crops take the last four weights, 0, 0, 0 and 1, which leaves corn alone. Counting back
  // by the level of 8 would give them the four 9s instead.
  dc().cropWeights = {9, 9, 9, 9, 0, 0, 0, 1};
  counts = Histogram(200, [] { return DailyChallengeUtils::GetOrderCropId(); });
  EXPECT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts.begin()->first, "corn");

  dc().cropWeights = {0, 0, 0};
  EXPECT_EQ(DailyChallengeUtils::GetOrderCropId(), "tomato");
  player->xpLevel = 0;
  dc().cropWeights = {4, 3};
  EXPECT_EQ(DailyChallengeUtils::GetOrderCropId(), "tomato") << "no crop at level 0: nothing to draw";
  dc().cropWeights.clear();
  EXPECT_EQ(DailyChallengeUtils::GetOrderCropId(), "tomato");
}

TEST_F(DailyChallengeUtilsTest, LevelsAreDrawnFromTwoUp) {
  player->xpLevel = 1;
  dc().levelWeights = {{0, 5}};
  // A weight's position, counted from 0, plus 2 is the level: the 5 at position 1 gives 3.
  for (int i = 0; i < 50; ++i) ASSERT_EQ(DailyChallengeUtils::GetOrderCropLevel(), 3);
  dc().levelWeights = {{0, 0}};
  // With no weight to draw, the result is 1, a level that no weight can give.
  EXPECT_EQ(DailyChallengeUtils::GetOrderCropLevel(), 1);
  dc().levelWeights = {{}};
  EXPECT_EQ(DailyChallengeUtils::GetOrderCropLevel(), 1);
  dc().levelWeights.clear();
  EXPECT_EQ(DailyChallengeUtils::GetOrderCropLevel(), 1);
  player->xpLevel = 0;
  // The two rows give different levels, 3 and 2, so the result shows which one was read.
  dc().levelWeights = {{0, 1}, {1}};
  EXPECT_EQ(DailyChallengeUtils::GetOrderCropLevel(), 3) << "level 0 reads the first row";
}

TEST_F(DailyChallengeUtilsTest, AChallengeRunsFromTodaysLocalMidnightToTheNextWithDistinctCrops) {
  Platform::ManualClock clock(Platform::DateTime(2026, 5, 12, 15, 30, 0, 0, Platform::DateTimeKind::Utc)
                                  .ToUnixMilliseconds());
  player->xpLevel = 3;
  // Always three orders at a level with three crops, so a repeated crop has to be drawn again
  // rather than dropped.
  dc().amountChances = {{0.0f, 0.0f, 1.0f}};
  for (int i = 0; i < 100; ++i) {
    auto challenge = DailyChallengeUtils::CreateDailyChallenge();
    ASSERT_EQ(challenge->orders.size(), 3u);
    std::set<std::string> types;
    for (const auto& o : challenge->orders) {
      types.insert(o.type);
      EXPECT_GE(o.level, 2);
      EXPECT_LE(o.level, 4);
    }
    ASSERT_EQ(types.size(), 3u) << "two orders never share a crop type";
  }
  auto challenge = DailyChallengeUtils::CreateDailyChallenge();
  EXPECT_EQ(challenge->startDate, Platform::DateTime::Today());
  EXPECT_EQ(challenge->startDate.kind(), Platform::DateTimeKind::Local);
  EXPECT_EQ(challenge->endDate, Platform::DateTime::Today().AddDays(1));
  EXPECT_FALSE(challenge->isCompleted);
}

TEST_F(DailyChallengeUtilsTest, MoreOrdersThanDrawableCropTypesStillEnds) {
  player->xpLevel = 3;
  dc().amountChances = {{0.0f, 0.0f, 1.0f}};
  // Three orders are wanted but a second wheat is refused, so the drawing has to give up and keep
  // the one it has.
  dc().cropWeights = {0, 5, 0};  // only wheat can be drawn at level 3
  auto challenge = DailyChallengeUtils::CreateDailyChallenge();
  ASSERT_EQ(challenge->orders.size(), 1u);
  EXPECT_EQ(challenge->orders[0].type, "wheat");

  dc().cropWeights = {0, 0, 0};  // nothing: the fallback crop
  challenge = DailyChallengeUtils::CreateDailyChallenge();
  ASSERT_EQ(challenge->orders.size(), 1u);
  EXPECT_EQ(challenge->orders[0].type, "tomato");
}

TEST_F(DailyChallengeUtilsTest, RewardsScaleWithTheCropsLevelAndType) {
  DailyChallenge challenge;
  challenge.orders = {{"tomato", 3}, {"wheat", 2}};
  // 1.5 x (4 x 10) + 2.0 x (2 x 20)
  EXPECT_EQ(DailyChallengeUtils::GetCoinReward(challenge), 140);
  EXPECT_EQ(DailyChallengeUtils::GetXPReward(challenge), 45);
  // Each order's value is truncated: 1.12 x (2 x 30) = 67.2 -> 67.
  challenge.orders = {{"eggplant", 2}};
  EXPECT_EQ(DailyChallengeUtils::GetCoinReward(challenge), 67);
  EXPECT_EQ(DailyChallengeUtils::GetXPReward(challenge), 20);

  challenge.orders = {{"tomato", 2}, {"wheat", 2}, {"eggplant", 2}, {"corn", 2}};
  EXPECT_THROW(DailyChallengeUtils::GetXPReward(challenge), std::out_of_range);
  // A crop without a modifier makes the coin reward throw; it is not priced at a factor of 1.
  dc().rewardSaleModifier.erase("corn");
  EXPECT_THROW(DailyChallengeUtils::GetCoinReward(challenge), std::out_of_range);
}

TEST_F(DailyChallengeUtilsTest, OrdersAreValidWhenTheirCropTypeIsNew) {
  std::vector<DailyChallengeOrder> orders = {{"tomato", 2}};
  // The level plays no part: a tomato of level 4 is refused because a tomato of level 2 is already
  // there.
  EXPECT_FALSE(DailyChallengeUtils::IsOrderValid(orders, {"tomato", 4}));
  EXPECT_TRUE(DailyChallengeUtils::IsOrderValid(orders, {"wheat", 2}));
  EXPECT_TRUE(DailyChallengeUtils::IsOrderValid({}, {"tomato", 2}));
}

}  // namespace
