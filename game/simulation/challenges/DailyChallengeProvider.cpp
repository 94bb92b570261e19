/*
 * Runs the life of the daily challenge stored in the player's record: creation, expiry, and
 * completion against the crops on the board. Each method reads the record afresh and keeps no copy
 * here, so a replaced challenge is seen at once. Creating, expiring and completing each test their
 * own condition first, which makes a repeated or untimely call do nothing. The drawing and the
 * reward sums are left to DailyChallengeUtils, while signals and analytics go out after the record
 * has changed, except for the expiry signal.
 */
#include "game/simulation/challenges/DailyChallengeProvider.h"

#include <algorithm>
#include <stdexcept>

#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/challenges/DailyChallengeUtils.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "platform/core/Console.h"

namespace TarvellGames::Sowmere {

namespace {

std::shared_ptr<PlayerData> Player() { return PlayerUtils::player(); }

// The local calendar day a date-time falls on.
Platform::DateTime LocalDate(const Platform::DateTime& t) {
  // Only UTC times are converted; other kinds are taken as local already.
  return (t.kind() == Platform::DateTimeKind::Utc ? t.ToLocalTime() : t).Date();
}

}  // namespace

std::shared_ptr<DailyChallenge> DailyChallengeProvider::GetActiveChallenge() { return Player()->dailyChallenge; }

bool DailyChallengeProvider::IsChallengeActive() {
  auto challenge = GetActiveChallenge();
  return challenge && !challenge->isCompleted;
}

bool DailyChallengeProvider::ShouldCreateNewChallenge() {
  auto player = Player();
  auto config = ConfigUtils::config();
  if (!config->dailyChallenges || player->xpLevel < config->dailyChallenges->dailyChallengesStartLevel) return false;
  auto challenge = player->dailyChallenge;
  // A completed challenge still counts for its day, so finishing one early does not bring a second
  // before midnight.
  return !challenge || LocalDate(challenge->startDate) != Platform::DateTime::Today();
}

void DailyChallengeProvider::CreateNewDailyChallenge() {
  if (!ShouldCreateNewChallenge()) return;
  auto challenge = DailyChallengeUtils::CreateDailyChallenge();
  Player()->dailyChallenge = challenge;
  OnDailyChallengeStarted.Invoke();
  AnalyticsUtils::SendDailyChallengeEvent("generate", challenge);
  Platform::Console::Log("[DailyChallengeProvider] Created new daily challenge");
}

bool DailyChallengeProvider::IsActiveChallengeExpired() {
  auto challenge = GetActiveChallenge();
  return challenge && challenge->GetRemainingTime() <= Platform::TimeSpan();
}

void DailyChallengeProvider::ExpireDailyChallengeAndCreateNew() {
  if (!IsActiveChallengeExpired()) return;
  // Handlers still find the old challenge through GetActiveChallenge here.
  OnDailyChallengeExpired.Invoke();
  CreateNewDailyChallenge();
}

bool DailyChallengeProvider::CanCompleteChallenge() {
  auto challenge = GetActiveChallenge();
  if (!challenge || challenge->isCompleted) return false;
  for (const auto& order : challenge->orders)
    if (!CropUtils::GetCrop(order.type, order.level).valid()) return false;
  return true;
}

void DailyChallengeProvider::CompleteChallenge() {
  if (!CanCompleteChallenge()) return;
  // Held for the whole method: the experience paid below can cause a level-up, which asks for a
  // new challenge, and the later steps must still act on this one.
  auto challenge = GetActiveChallenge();
  Platform::Console::Log("[DailyChallengeProvider] CHALLENGE COMPLETED");
  // Both rewards first: a configuration that lacks one pays neither.
  const int coins = DailyChallengeUtils::GetCoinReward(*challenge);
  const int xp = DailyChallengeUtils::GetXPReward(*challenge);
  PlayerUtils::EarnSoftCurrency(coins);
  // A negative value would wrap to a huge number in the unsigned cast.
  PlayerUtils::AddXp(static_cast<uint64_t>(std::max(xp, 0)));
  // Set before the crops go, so a call made from within their sale finds nothing left to complete.
  challenge->isCompleted = true;
  for (const auto& order : challenge->orders) CropUtils::SellCrop(CropUtils::GetCrop(order.type, order.level), false);
  OnDailyChallengeCompleted.Invoke();
  AnalyticsUtils::SendDailyChallengeEvent("collect", challenge);
}

int DailyChallengeProvider::GetCoinReward(const DailyChallenge& challenge) {
  return DailyChallengeUtils::GetCoinReward(challenge);
}

}  // namespace TarvellGames::Sowmere
