#pragma once
// The daily challenges as the game's panels and analytics read them. The
// daily-challenge service implements it and is loaded under this type;
// readers look it up with ServiceLocator::TryGetService and read "cannot be
// completed" while it is not loaded.
#include "framework/core/services/IService.h"
#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere {

class IDailyChallengeProvider : public virtual Framework::Services::IService {
 public:
  // A challenge exists, is not completed, and for each of its orders a crop of
  // that type and level stands on the board, not flagged for destruction.
  virtual bool CanCompleteChallenge() = 0;
  // The challenge's coin reward (DailyChallengeUtils.GetCoinReward): from the
  // crops' purchase costs and the configured reward modifiers.
  virtual int GetCoinReward(const DailyChallenge& challenge) = 0;
};

}  // namespace TarvellGames::Sowmere
