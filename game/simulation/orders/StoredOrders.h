#pragma once
// Orders read back from a save (or carried over from the old quests) are
// repaired before anything can complete them: a requirement of zero or fewer
// units would be met at once and, taken from the stock, would add to it.
#include <string>

#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere::StoredOrders {

// Raises every requirement below 1 unit to 1, logging each under `source`.
// Returns how many were raised.
int RepairRequirements(OrderData& order, const std::string& source);

}  // namespace TarvellGames::Sowmere::StoredOrders
