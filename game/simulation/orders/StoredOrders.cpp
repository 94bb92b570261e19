/*
 * Makes saved orders fit to be completed by changing them in place. EveryRewardXp gathers the
 * experience entries of the running configuration and the shipped tables, and RepairRewards takes
 * the largest of such a list as its ceiling. RepairRequirements needs no table and works on its
 * own.
 */
#include "game/simulation/orders/StoredOrders.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "game/simulation/config/ConfigFactory.h"
#include "game/simulation/records/ResourceLoader.h"
#include "game/simulation/orders/OrderProvider.h"
#include "platform/core/Console.h"

namespace TarvellGames::Sowmere::StoredOrders {

int RepairRequirements(OrderData& order, const std::string& source) {
  int repaired = 0;
  // Bound by reference, so the assignment below changes the order itself: units of -2 and 3 become
  // 1 and 3, and the result is 1.
  for (auto& [product, units] : order.requirements) {
    if (units >= 1) continue;
    Platform::Console::LogError("[" + source + "] Saved order " + std::to_string(order.id) + " asks for " +
                                std::to_string(units) + " of \"" + product + "\"; it asks for 1.");
    units = 1;
    ++repaired;
  }
  return repaired;
}

void RepairRewards(OrderData& order, const std::vector<float>& rewardXp, const std::string& source) {
  if (order.rewardGold < 0) {
    Platform::Console::LogError("[" + source + "] Saved order " + std::to_string(order.id) + " pays " +
                                std::to_string(order.rewardGold) + " gold; it pays 0.");
    order.rewardGold = 0;
  }
  // max_element of an empty list gives its end, which must not be dereferenced below.
  if (rewardXp.empty()) return;
  // As the reward is worked out when an order is made: the nearest whole number, not below 0.
  const float largest = std::nearbyint(*std::max_element(rewardXp.begin(), rewardXp.end()));
  // The float literal rounds up to 2^64, and converting a float that large to uint64_t is
  // undefined, so it saturates instead. The negated test sends NaN as well as zero and negatives
  // to 0. With a largest entry of 40.3 the cap is 40, and a saved 55 becomes 40.
  const uint64_t cap = !(largest > 0.0f) ? 0 : largest >= 18446744073709551615.0f ? UINT64_MAX
                                                                                   : static_cast<uint64_t>(largest);
  if (order.rewardXp <= cap) return;
  Platform::Console::LogError("[" + source + "] Saved order " + std::to_string(order.id) + " pays " +
                              std::to_string(order.rewardXp) + " experience, more than any order; it pays " +
                              std::to_string(cap) + ".");
  order.rewardXp = cap;
}

std::vector<float> EveryRewardXp(const std::vector<float>& running) {
  std::vector<float> every = running;
  // A set, so a folder named several times has its orders file read once.
  std::set<std::string> folders;
  for (const char* table : {"Data/data_variants", "Data/data_variants_test"}) {
    try {
      const auto variants = LoadResource<DataABTestConfig>(table);
      // The default folder counts even without a variant; the others count only when their variant
      // lists "orders".
      folders.insert(variants.defaultFolder);
      for (const auto& [key, variant] : variants.variants)
        if (std::find(variant.effectedJsons.begin(), variant.effectedJsons.end(), "orders") !=
            variant.effectedJsons.end())
          folders.insert(variant.folder);
    } catch (const std::exception& e) {
      Platform::Console::LogWarning(std::string("[StoredOrders] The variant table cannot be read: ") + e.what());
    }
  }
  for (const auto& folder : folders) {
    // Caught per folder, so one unreadable file does not lose the entries of the rest.
    try {
      const auto orders = OrderProvider::CreateConfigData(ConfigFactory::GetDataPath(folder, "orders"));
      every.insert(every.end(), orders->rewardXp.begin(), orders->rewardXp.end());
    } catch (const std::exception& e) {
      Platform::Console::LogWarning(std::string("[StoredOrders] A shipped orders table cannot be read: ") + e.what());
    }
  }
  return every;
}

}  // namespace TarvellGames::Sowmere::StoredOrders
