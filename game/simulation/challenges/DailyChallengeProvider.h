#pragma once
// Owns the player's daily challenge (PlayerData::dailyChallenge): one per
// local calendar day once the player has reached the configured level,
// replaced when it expires at local midnight, and completed by trading the
// crops it asks for against gold and experience. The daily-challenge system
// drives expiry each frame; a level-up asks for a new challenge.
#include <memory>

#include "framework/core/events/Signal.h"
#include "game/simulation/challenges/IDailyChallengeProvider.h"
#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere {

class DailyChallengeProvider : public IDailyChallengeProvider {
 public:
  Framework::Core::EventSystem::Signal<> OnDailyChallengeStarted;
  // Raised before the replacement is created.
  Framework::Core::EventSystem::Signal<> OnDailyChallengeExpired;
  Framework::Core::EventSystem::Signal<> OnDailyChallengeCompleted;

  void Awake() override {}
  void Start() override {}
  void Destroy() override {}

  // The player's current challenge; none before the first one.
  std::shared_ptr<DailyChallenge> GetActiveChallenge();
  // A challenge exists and is not completed.
  bool IsChallengeActive();
  // The player has reached the start level, and has no challenge or one that
  // did not start on today's local date.
  bool ShouldCreateNewChallenge();
  void CreateNewDailyChallenge() override;
  // No time remains until the challenge's end (false while there is none).
  bool IsActiveChallengeExpired();
  // When the challenge has expired: OnDailyChallengeExpired, then a new one.
  void ExpireDailyChallengeAndCreateNew();
  // A challenge exists, is not completed, and each of its crops stands on the board.
  bool CanCompleteChallenge() override;
  // Pays the rewards, marks it completed and takes the crops off the board
  // without their sale reward; nothing unless it can be completed.
  void CompleteChallenge();
  int GetCoinReward(const DailyChallenge& challenge) override;
};

}  // namespace TarvellGames::Sowmere
