#pragma once
// Orders read back from a save (or carried over from the old quests) are
// repaired before anything can complete them: a requirement of zero or fewer
// units would be met at once and, taken from the stock, would add to it.
#include <string>
#include <vector>

#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere::StoredOrders {

// Raises every requirement below 1 unit to 1, logging each under `source`.
// Returns how many were raised.
int RepairRequirements(OrderData& order, const std::string& source);

// An order pays at most the experience the largest entry of `rewardXp` (see
// EveryRewardXp) pays, and no gold below 0, logging each change under
// `source`; no table leaves the experience as it is. A saved reward of
// 2^64 - 1 would otherwise run level-ups for minutes.
void RepairRewards(OrderData& order, const std::vector<float>& rewardXp, const std::string& source);

// The `rewardXp` entries a saved order may have been made with: those of
// `running` (the loaded configuration's) and of the orders file of every
// folder that either shipped variant table (release and test) names. An order
// made under one variant keeps its whole reward when read under another.
// A table that cannot be read is left out, logged.
std::vector<float> EveryRewardXp(const std::vector<float>& running);

}  // namespace TarvellGames::Sowmere::StoredOrders
