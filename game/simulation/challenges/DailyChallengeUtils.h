#pragma once
// Draws the day's challenge and computes what it pays. Every draw is made at
// the player's current level and ends, whatever the configuration holds.
#include <memory>
#include <string>
#include <vector>

#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere {

class DailyChallengeUtils {
 public:
  // Fallbacks of the draws when nothing can be drawn.
  static inline const std::string FallbackCrop = "tomato";
  static constexpr int FallbackLevel = 1;
  // Redraws of one order before the challenge is cut short.
  static constexpr int MaxDrawsPerOrder = 1000;

  // A new challenge for today (local midnight to the next), not completed,
  // with one order per drawn crop type. It never holds more orders than
  // there are crop types to draw from at the player's level.
  static std::shared_ptr<DailyChallenge> CreateDailyChallenge();
  // 1, 2, ...: the first entry of the level's chances row that the running sum
  // passes a uniform draw in [0, 1]; 1 when none does.
  static int GetAmountOfOrders();
  // A crop of the first (level) crop types, weighted by the last weights of
  // cropWeights; "tomato" when every weight is 0.
  static std::string GetOrderCropId();
  // Level i + 2 weighted by entry i of the level's levelWeights row; 1 when the row sums to 0.
  static int GetOrderCropLevel();
  // No order of the list asks for the new order's crop type (levels are not compared).
  static bool IsOrderValid(const std::vector<DailyChallengeOrder>& orders, const DailyChallengeOrder& newOrder);
  // The sum over the orders of modifier x 2^(level - 1) x the crop's first
  // purchase cost, each truncated toward zero.
  static int GetCoinReward(const DailyChallenge& challenge);
  // xpRewards[number of orders - 1].
  static int GetXPReward(const DailyChallenge& challenge);

  // Row of a per-level table for the player's level: level L uses row L - 1,
  // levels past the end the last row, levels below 1 the first row.
  static size_t LevelRow(size_t rows);
  // The crop types GetOrderCropId can draw at the player's level (positive weight).
  static size_t DrawableCropTypes();
};

}  // namespace TarvellGames::Sowmere
