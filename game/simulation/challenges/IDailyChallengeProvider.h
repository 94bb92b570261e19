#pragma once
// The daily challenges as the rules, the panels and the analytics use them.
// The daily-challenge service implements it and is loaded in the service
// locator under this type; users look it up with TryGetService and, while it
// is not loaded, do nothing and read "cannot be completed".
#include "framework/core/services/IService.h"
#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere {

class IDailyChallengeProvider : public virtual Framework::Services::IProvider {
 public:
  // Creates today's challenge when the player has none for today and has
  // reached the level at which challenges start (asked by a level-up).
  virtual void CreateNewDailyChallenge() = 0;
  // A challenge exists, is not completed, and for each of its orders a crop of
  // that type and level stands on the board, not flagged for destruction.
  virtual bool CanCompleteChallenge() = 0;
  // The challenge's coin reward, as DailyChallengeUtils::GetCoinReward gives it.
  virtual int GetCoinReward(const DailyChallenge& challenge) = 0;
};

}  // namespace TarvellGames::Sowmere
