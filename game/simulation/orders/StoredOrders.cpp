#include "game/simulation/orders/StoredOrders.h"

#include "platform/Console.h"

namespace TarvellGames::Sowmere::StoredOrders {

int RepairRequirements(OrderData& order, const std::string& source) {
  int repaired = 0;
  for (auto& [product, units] : order.requirements) {
    if (units >= 1) continue;
    Platform::Console::LogError("[" + source + "] Saved order " + std::to_string(order.id) + " asks for " +
                                std::to_string(units) + " of \"" + product + "\"; it asks for 1.");
    units = 1;
    ++repaired;
  }
  return repaired;
}

}  // namespace TarvellGames::Sowmere::StoredOrders
