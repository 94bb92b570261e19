#pragma once
// The customer orders. (Only the static parts that the records need live here
// so far: the configuration loader and the new orders record.)
#include <memory>
#include <string>

#include "game/simulation/records/ConfigRecords.h"
#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere {

class OrderProvider {
 public:
  // Parses a named text resource as the orders configuration.
  static std::shared_ptr<OrdersConfigData> CreateConfigData(const std::string& path);
  // Version 2, no active orders, last order id 0, none completed, next
  // generation now (UTC).
  static std::shared_ptr<OrdersData> newOrdersData();
};

}  // namespace TarvellGames::Sowmere
