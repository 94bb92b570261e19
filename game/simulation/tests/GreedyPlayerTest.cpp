// Six hours of play by a simple greedy player over the shipped balance,
// through the game module and its systems, on the frame clock: the balance
// never leaves it stuck, and its levels come at a pace a player enjoys.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/simulation/tests/GreedyPlayer.h"
#include "game/simulation/tests/SimulationTestSupport.h"

namespace {

class GreedyPlayerTest : public SimulationTesting::SimulationFixture {};

TEST_F(GreedyPlayerTest, SixHoursOfPlayNeverDeadEndAndReachEveryUnlock) {
  GreedyPlay::Options options;
  GreedyPlay::Result result;
  {
    GreedyPlay::GreedyFarm farm(options.seed);
    result = farm.Play(options);
    for (const auto& error : farm.errors()) ADD_FAILURE() << "console error: " << error;
  }

  std::printf("hour level  gold orders crops top-crop tiles buildings animals\n");
  for (const auto& h : result.hours)
    std::printf("%4d %5d %5d %6d %5d %8d %5d %9d %7d\n", h.hour, h.level, h.gold, h.completedOrders, h.crops,
                h.highestCrop, h.boughtTiles, h.buildings, h.animals);
  std::printf("level-ups (play minutes):");
  for (double t : result.levelUpAt) std::printf(" %.1f", t / 60);
  std::printf("\n");

  for (const auto& failure : result.failures) ADD_FAILURE() << failure;
  EXPECT_GE(result.playedSeconds, 6 * 3600.0);
  EXPECT_GE(result.level, result.topLevel) << "every unlock is reached";
  ASSERT_GE(result.levelUpAt.size(), 3u);
  EXPECT_LE(result.levelUpAt[0], 5 * 60.0) << "the first level-up comes within minutes";
  EXPECT_LE(result.levelUpAt[2], 20 * 60.0) << "and the next ones soon after";
  // Later levels take longer: the mean gap of the last third of the level-ups
  // is longer than that of the first third.
  std::vector<double> gaps;
  double previous = 0;
  for (double t : result.levelUpAt) gaps.push_back(t - previous), previous = t;
  const size_t third = gaps.size() / 3;
  double early = 0, late = 0;
  for (size_t i = 0; i < third; ++i) early += gaps[i], late += gaps[gaps.size() - 1 - i];
  EXPECT_GT(late, early);
}

}  // namespace
