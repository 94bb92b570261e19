#pragma once
// The customer orders service as the game's analytics and panels read it.
// The orders service implements it and is loaded under this type; readers
// look it up with ServiceLocator::TryGetService and read "nothing pending"
// while it is not loaded.
#include "framework/core/services/IService.h"

namespace TarvellGames::Sowmere {

class IOrderProvider : public virtual Framework::Services::IService {
 public:
  // Whole seconds until the next order is generated (rounded towards zero),
  // 0 when no generation is pending.
  virtual int getNextOrderCooldownForAnalytics() = 0;
};

}  // namespace TarvellGames::Sowmere
