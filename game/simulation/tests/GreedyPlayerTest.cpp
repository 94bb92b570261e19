// Six hours of play by a simple greedy player over the shipped balance,
// through the game module and its systems, on the frame clock: the balance
// never leaves it stuck, and its levels come at a pace a player enjoys.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "game/simulation/tests/GreedyPlayer.h"
#include "game/simulation/tests/SimulationTestSupport.h"
#include "platform/device/Device.h"

namespace {

// The play saves the farm some 950 times, each save synced to the disk twice.
// On a machine whose disk is busy each sync waits its turn, and the waits came
// to more than the play itself. What this test checks is the balance (the
// save tests check what reaches the disk), so where the system has a folder in
// memory the data folder is there, and a sync returns at once.
class GreedyPlayerTest : public SimulationTesting::SimulationFixture {
 protected:
  void SetUp() override {
    SimulationFixture::SetUp();
    std::error_code ec;
    if (!std::filesystem::is_directory("/dev/shm", ec)) return;
    std::string pattern = "/dev/shm/sowmere-greedy-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    memoryFolder_ = pattern;
    Platform::Device::SetDataPath(memoryFolder_);
  }
  void TearDown() override {
    SimulationFixture::TearDown();
    std::error_code ec;
    if (!memoryFolder_.empty()) std::filesystem::remove_all(memoryFolder_, ec);
  }

 private:
  std::string memoryFolder_;
};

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
