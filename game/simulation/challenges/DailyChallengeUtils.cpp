/*
 * Turns the configuration's weight tables and the player's level into a random challenge, and
 * prices a finished one. CreateDailyChallenge first draws how many orders there are, then a crop
 * and a level for each, redrawing when the crop type is already asked for. The weighted draws
 * share one scheme: sum the weights, draw a number below the sum, and take the first entry whose
 * running sum exceeds it. Missing draw tables lead to fallbacks, whereas missing reward entries
 * throw, so that no wrong amount is paid.
 */
#include "game/simulation/challenges/DailyChallengeUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "platform/core/Console.h"
#include "platform/core/Random.h"

namespace TarvellGames::Sowmere {

namespace {

int PlayerLevel() { return PlayerUtils::game()->player->xpLevel; }

// Callers may use the result without a null test, since an absent section throws here.
const DailyChallengeConfigData& Config() {
  auto config = ConfigUtils::config();
  if (!config->dailyChallenges) throw std::out_of_range("[DailyChallengeUtils] No daily-challenge configuration.");
  return *config->dailyChallenges;
}

// A uniform int in [0, sum), for sums beyond the int range too.
int64_t DrawBelow(int64_t sum) {
  return Platform::Random::Range(0, static_cast<int>(std::min<int64_t>(sum, INT_MAX)));
}

// The crop ids that take part in the crop draw, with their weights.
std::vector<std::pair<std::string, int>> CropCandidates() {
  const auto& weights = Config().cropWeights;
  const auto& crops = ConfigUtils::config()->crops;
  const int length = static_cast<int>(weights.size());
  // The level sets how many crops take part, and they get the last weights of the list. With five
  // weights, level 2 pairs the first two crops with weights 3 and 4 (counted from 0), and level 3
  // pairs three crops with weights 2 to 4. Each level thus shifts the earlier crops to an earlier
  // weight, and the newest crop has the last one.
  int c = std::clamp(PlayerLevel(), 0, length);
  c = std::min(c, static_cast<int>(crops.size()));
  std::vector<std::pair<std::string, int>> out;
  int i = 0;
  for (const auto& [id, crop] : crops) {
    if (i >= c) break;
    // Negative weights become 0, so that the running sums in the draw never fall.
    out.emplace_back(id, std::max(weights[static_cast<size_t>(length - c + i)], 0));
    ++i;
  }
  return out;
}

// Converting a float outside the int range is undefined in C++, so those values are caught first.
// The upper limit is written as 2^31 because INT_MAX itself has no exact float.
int SaturatingTruncate(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return INT_MAX;
  if (v <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

size_t DailyChallengeUtils::LevelRow(size_t rows) {
  // The inner max keeps the upper bound at 1 or more, as clamp requires. With three rows, level 5
  // gives row 2. For an empty table the result is 0, which is no valid row, so callers test for
  // that first.
  const int level = std::clamp(PlayerLevel(), 1, static_cast<int>(std::max<size_t>(rows, 1)));
  return static_cast<size_t>(level - 1);
}

int DailyChallengeUtils::GetAmountOfOrders() {
  const auto& table = Config().amountChances;
  const float r = Platform::Random::value();
  if (table.empty()) return 1;
  const auto& row = table[LevelRow(table.size())];
  float sum = 0.0f;
  for (size_t i = 0; i < row.size(); ++i) {
    // With the row 0.5, 0.3, 0.2 and a draw of 0.6, the sum passes it at the second entry, giving
    // 2 orders.
    sum += row[i];
    if (r < sum) return static_cast<int>(i) + 1;
  }
  return 1;
}

std::string DailyChallengeUtils::GetOrderCropId() {
  const auto candidates = CropCandidates();
  int64_t sum = 0;
  for (const auto& [id, w] : candidates) sum += w;
  if (sum <= 0) return FallbackCrop;
  const int64_t a = DrawBelow(sum);
  int64_t running = 0;
  for (const auto& [id, w] : candidates) {
    running += w;
    // The strict comparison keeps zero weights out: with weights 2, 0, 3 a draw of 1 picks the
    // first crop, and a draw of 2 the third.
    if (a < running) return id;
  }
  return FallbackCrop;
}

int DailyChallengeUtils::GetOrderCropLevel() {
  const auto& table = Config().levelWeights;
  if (table.empty()) return FallbackLevel;
  const auto& row = table[LevelRow(table.size())];
  int64_t sum = 0;
  for (int w : row) sum += std::max(w, 0);
  if (sum <= 0) return FallbackLevel;
  const int64_t a = DrawBelow(sum);
  int64_t running = 0;
  for (size_t i = 0; i < row.size(); ++i) {
    running += std::max(row[i], 0);
    // Entry 0 stands for level 2, so level 1 comes only from the fallback. For the row 5, 0, 1 a
    // draw of 5 gives level 4.
    if (a < running) return static_cast<int>(i) + 2;
  }
  return FallbackLevel;
}

size_t DailyChallengeUtils::DrawableCropTypes() {
  size_t n = 0;
  for (const auto& [id, w] : CropCandidates())
    if (w > 0) ++n;
  return std::max<size_t>(n, 1);  // with no weight at all, "tomato" is drawn
}

bool DailyChallengeUtils::IsOrderValid(const std::vector<DailyChallengeOrder>& orders,
                                       const DailyChallengeOrder& newOrder) {
  return std::none_of(orders.begin(), orders.end(),
                      [&](const DailyChallengeOrder& o) { return o.type == newOrder.type; });
}

std::shared_ptr<DailyChallenge> DailyChallengeUtils::CreateDailyChallenge() {
  auto challenge = std::make_shared<DailyChallenge>();
  challenge->startDate = Platform::DateTime::Today();
  // The next local midnight, on the calendar: a day with a clock change is
  // 23 or 25 hours long and still ends at midnight.
  challenge->endDate = challenge->startDate.AddDays(1);
  challenge->isCompleted = false;
  // Crop types may not repeat, so four orders with two drawable types are cut to two; otherwise
  // the third would use up all its attempts in vain.
  const size_t n = std::min(static_cast<size_t>(std::max(GetAmountOfOrders(), 1)), DrawableCropTypes());
  for (size_t k = 0; k < n; ++k) {
    bool added = false;
    // Bounded because a type with a tiny weight may be all that is left, and could take very many
    // draws to appear.
    for (int attempt = 0; attempt < MaxDrawsPerOrder && !added; ++attempt) {
      DailyChallengeOrder order;
      order.type = GetOrderCropId();
      order.level = GetOrderCropLevel();
      if (IsOrderValid(challenge->orders, order)) {
        challenge->orders.push_back(order);
        added = true;
      }
    }
    if (!added) {
      Platform::Console::LogWarning("[DailyChallengeUtils] No further crop type could be drawn; the challenge has " +
                                    std::to_string(challenge->orders.size()) + " orders.");
      break;
    }
  }
  return challenge;
}

int DailyChallengeUtils::GetCoinReward(const DailyChallenge& challenge) {
  auto config = ConfigUtils::config();
  const auto& modifiers = Config().rewardSaleModifier;
  int64_t total = 0;
  for (const auto& order : challenge.orders) {
    // The lookups throw for a crop type that is not configured, which CompleteChallenge relies on
    // to stop before paying.
    const float modifier = modifiers.at(order.type);
    const auto& crop = config->crops.at(order.type);
    if (crop.purchaseCost.empty())
      throw std::out_of_range("[DailyChallengeUtils] The crop " + order.type + " has no purchase cost.");
    const float levelFactor =
        static_cast<float>(std::pow(2.0, static_cast<double>(static_cast<float>(order.level - 1))));
    // Level 3 gives the factor 4, so a cost of 10 with modifier 1.5 pays 60. Truncating per order
    // matters: two orders worth 10.6 each pay 20, not 21.
    total += SaturatingTruncate(modifier * (levelFactor * static_cast<float>(crop.purchaseCost[0])));
  }
  return static_cast<int>(std::clamp<int64_t>(total, INT_MIN, INT_MAX));
}

int DailyChallengeUtils::GetXPReward(const DailyChallenge& challenge) {
  const auto& rewards = Config().xpRewards;
  if (challenge.orders.empty() || challenge.orders.size() > rewards.size())
    throw std::out_of_range("[DailyChallengeUtils] No experience reward for a challenge of " +
                            std::to_string(challenge.orders.size()) + " orders.");
  return rewards[challenge.orders.size() - 1];
}

}  // namespace TarvellGames::Sowmere
