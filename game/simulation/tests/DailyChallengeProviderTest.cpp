/*
 * Checks how a daily challenge is created, expires and is completed, with the real provider
 * running on a hand-moved clock in Berlin time. The provider's three signals append letters to one
 * string, so a single comparison covers both which signals fired and in what order. Moving the
 * clock changes nothing by itself: a test has to call into the provider, mostly through the frame
 * helper, before an expiry shows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/challenges/DailyChallengeProvider.h"
#include "game/simulation/challenges/DailyChallengeUtils.h"
#include "game/simulation/tests/OrdersTestSupport.h"
#include "platform/core/Clock.h"

using namespace TarvellGames::Sowmere;
using Platform::DateTime;
using Platform::TimeSpan;

namespace {

class DailyChallengeProviderTest : public OrdersTesting::OrdersFixture {
 protected:
  void SetUp() override {
    OrdersFixture::SetUp();
    // The zone has to be set before the clock, because LocalInstant converts through it: in
    // another zone, 10:00 on 12 May would be a different instant. TearDown undoes the two in
    // reverse order.
    Platform::Clock::SetTimeZone("Europe/Berlin");
    clock.emplace(LocalInstant(2026, 5, 12, 10, 0));
    challenges = std::make_shared<DailyChallengeProvider>();
    using namespace TarvellGames::Framework::Services;
    ServiceLocator::Instance().LoadServices(ServiceBatch().Add<IDailyChallengeProvider>(challenges));
    started = challenges->OnDailyChallengeStarted.AddScoped([this] { events += "S"; });
    expired = challenges->OnDailyChallengeExpired.AddScoped([this] { events += "E"; });
    completed = challenges->OnDailyChallengeCompleted.AddScoped([this] { events += "C"; });
    player->xpLevel = 3;
  }
  void TearDown() override {
    started = {};
    expired = {};
    completed = {};
    clock.reset();
    Platform::Clock::SetTimeZone("");
    OrdersFixture::TearDown();
  }

  static int64_t LocalInstant(int y, int mo, int d, int h, int mi, int s = 0) {
    Platform::CivilTime c;
    c.year = y, c.month = mo, c.day = d, c.hour = h, c.minute = mi, c.second = s;
    return Platform::Clock::FromLocal(c);
  }
  Entity PlaceCrop(const std::string& id, int level) {
    auto data = std::make_shared<CropGridData>();
    data->id = id;
    data->level = level;
    return pool->CreateEntity().AddCrop(data);
  }
  // Writes the challenge straight into the player, past the provider, so no S is recorded. The
  // default start is evaluated at each call and follows the clock the test has set.
  void SetChallenge(std::vector<DailyChallengeOrder> orders, const DateTime& start = DateTime::Today()) {
    auto c = std::make_shared<DailyChallenge>();
    c->startDate = start;
    c->endDate = start.AddDays(1);
    c->orders = std::move(orders);
    player->dailyChallenge = c;
  }
  // Runs the per-frame expiry test, as the daily-challenge system does.
  void Frame() {
    if (challenges->GetActiveChallenge() && challenges->IsActiveChallengeExpired())
      challenges->ExpireDailyChallengeAndCreateNew();
  }

  std::optional<Platform::ManualClock> clock;
  std::shared_ptr<DailyChallengeProvider> challenges;
  Platform::Subscription started, expired, completed;
  std::string events;
};

TEST_F(DailyChallengeProviderTest, ChallengesStartAtTheConfiguredLevelWithTheLevelUpThatReachesIt) {
  player->xpLevel = 2;
  challenges->CreateNewDailyChallenge();
  EXPECT_FALSE(challenges->GetActiveChallenge());
  EXPECT_FALSE(challenges->IsChallengeActive());
  EXPECT_FALSE(challenges->ShouldCreateNewChallenge());

  // 55 + 10 = 65 passes the 60 needed, so the level-up itself must create the challenge; the test
  // makes no create call here.
  player->xpAfterCurrentLevel = 55;
  PlayerUtils::AddXp(10);  // 60 reaches level 3
  ASSERT_EQ(player->xpLevel, 3);
  ASSERT_TRUE(challenges->GetActiveChallenge());
  EXPECT_TRUE(challenges->IsChallengeActive());
  EXPECT_EQ(events, "S");
  EXPECT_EQ(recorded->CountPrefix("daily_challenges generate "), 1u);
  EXPECT_EQ(challenges->GetActiveChallenge()->startDate, DateTime::Today());

  // One a day: asking again the same day changes nothing.
  auto first = challenges->GetActiveChallenge();
  challenges->CreateNewDailyChallenge();
  EXPECT_EQ(challenges->GetActiveChallenge(), first);
  EXPECT_EQ(events, "S");
}

TEST_F(DailyChallengeProviderTest, AtLocalMidnightTheChallengeExpiresCompletedOrNotAndANewOneStarts) {
  clock->Set(LocalInstant(2026, 5, 12, 23, 59, 30));
  challenges->CreateNewDailyChallenge();
  auto first = challenges->GetActiveChallenge();
  // Set directly, so no C is recorded; a completed challenge must still expire at midnight.
  first->isCompleted = true;
  EXPECT_EQ(first->GetRemainingTime(), TimeSpan::FromSeconds(30));
  Frame();
  EXPECT_EQ(events, "S");

  // 23:59:30 plus 31 seconds is 00:00:01 on 13 May, one second past the end.
  clock->Advance(31);
  Frame();
  EXPECT_EQ(events, "SES");
  auto second = challenges->GetActiveChallenge();
  ASSERT_NE(second, first);
  EXPECT_EQ(second->startDate, DateTime(2026, 5, 13, 0, 0, 0, 0, Platform::DateTimeKind::Local));
  EXPECT_FALSE(second->isCompleted);
  Frame();
  // Called without Frame's expiry check, so the provider has to refuse by itself while the
  // challenge is still running.
  challenges->ExpireDailyChallengeAndCreateNew();
  EXPECT_EQ(events, "SES") << "the new one has not expired";
}

TEST_F(DailyChallengeProviderTest, AStartOnALaterDayReplacesTheStoredChallengeWithoutExpiring) {
  // Runs from 9 May to 10 May, so it is long over on the clock's 12 May. Creating directly
  // replaces it without an E.
  SetChallenge({{"tomato", 2}}, DateTime::Today().AddDays(-3));
  challenges->CreateNewDailyChallenge();
  EXPECT_EQ(events, "S");
  EXPECT_EQ(challenges->GetActiveChallenge()->startDate, DateTime::Today());
}

// On the day the clocks go back the local day has 25 hours; on the day they
// go forward, 23. Either way the challenge lasts until the calendar's midnight.
TEST_F(DailyChallengeProviderTest, DaysFollowTheLocalCalendarAcrossClockChanges) {
  struct Day {
    int month, day;
  };
  for (Day d : {Day{10, 25}, Day{3, 29}}) {
    events.clear();
    // The second pass jumps back from October to March, so the October challenge is removed first.
    player->dailyChallenge = nullptr;
    clock->Set(LocalInstant(2026, d.month, d.day, 1, 0));
    challenges->CreateNewDailyChallenge();
    auto challenge = challenges->GetActiveChallenge();
    ASSERT_TRUE(challenge);

    // The record survives a save and a load with its calendar days.
    auto reloaded = FromJson<DailyChallenge>(ToJson(*challenge));
    EXPECT_EQ(reloaded.startDate, challenge->startDate);
    EXPECT_EQ(reloaded.endDate, challenge->endDate);

    clock->Set(LocalInstant(2026, d.month, d.day, 23, 30));
    // A flat 24 hours from midnight would end at 23:00 in October and at 01:00 the next day in
    // March, giving -30 and 90 minutes here instead of 30.
    EXPECT_EQ(challenge->GetRemainingTime(), TimeSpan::FromMinutes(30)) << d.month;
    for (int minute = 0; minute < 29; ++minute) {
      clock->Advance(60);
      Frame();
    }
    EXPECT_EQ(events, "S") << "not before midnight, month " << d.month;
    // 23:30 plus 29 minutes is 23:59; two more minutes reach 00:01. The repeated frames then show
    // that one midnight gives one expiry.
    clock->Advance(120);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(events, "SES") << "once at midnight, month " << d.month;
    EXPECT_EQ(challenges->GetActiveChallenge()->startDate,
              DateTime(2026, d.month, d.day, 0, 0, 0, 0, Platform::DateTimeKind::Local).AddDays(1));
  }
}

TEST_F(DailyChallengeProviderTest, CompletingTradesOneCropPerOrderForTheRewards) {
  SetChallenge({{"tomato", 3}, {"wheat", 2}});
  Entity tomato = PlaceCrop("tomato", 3);
  Entity spare = PlaceCrop("tomato", 3);
  // An order needs the exact level, so a level 3 wheat does not serve the level 2 order.
  PlaceCrop("wheat", 3);
  EXPECT_FALSE(challenges->CanCompleteChallenge()) << "no wheat of level 2";
  challenges->CompleteChallenge();
  EXPECT_FALSE(challenges->GetActiveChallenge()->isCompleted);

  Entity wheat = PlaceCrop("wheat", 2);
  wheat.isDestroy(true);
  EXPECT_FALSE(challenges->CanCompleteChallenge()) << "a crop on its way out does not count";
  wheat = PlaceCrop("wheat", 2);
  ASSERT_TRUE(challenges->CanCompleteChallenge());

  player->softCurrency = 10;
  challenges->CompleteChallenge();
  EXPECT_EQ(player->softCurrency, 150) << "140 for the challenge, no sale reward";
  EXPECT_EQ(player->xpAfterCurrentLevel, 45u);
  EXPECT_TRUE(challenges->GetActiveChallenge()->isCompleted);
  EXPECT_FALSE(challenges->IsChallengeActive());
  // Of two tomatoes that both match, the one placed first is taken and the other stays.
  EXPECT_TRUE(tomato.isDestroy());
  EXPECT_FALSE(spare.isDestroy());
  EXPECT_TRUE(wheat.isDestroy());
  EXPECT_EQ(events, "C");
  EXPECT_EQ(recorded->Count("daily_challenges collect 2"), 1u);
  EXPECT_EQ(challenges->GetCoinReward(*challenges->GetActiveChallenge()), 140);

  challenges->CompleteChallenge();
  EXPECT_EQ(player->softCurrency, 150) << "collected once";
  EXPECT_FALSE(challenges->ShouldCreateNewChallenge()) << "the day's challenge stays";
}

TEST_F(DailyChallengeProviderTest, AChallengeWhoseRewardCannotBeComputedPaysNothing) {
  SetChallenge({{"tomato", 2}, {"wheat", 2}, {"eggplant", 2}, {"corn", 2}});  // 4 orders, 3 xp rewards
  // Each configured crop type gets a level 2 entity, so the orders can be met and the failure
  // comes from the reward lookup.
  for (const auto& [id, crop] : config->crops) PlaceCrop(id, 2);
  player->softCurrency = 10;
  EXPECT_THROW(challenges->CompleteChallenge(), std::out_of_range);
  // Both rewards have to be worked out before anything is paid: coins added ahead of the XP lookup
  // would already show here.
  EXPECT_EQ(player->softCurrency, 10);
  EXPECT_FALSE(challenges->GetActiveChallenge()->isCompleted);
}

TEST_F(DailyChallengeProviderTest, WithoutAChallengeNothingExpiresOrCompletes) {
  EXPECT_FALSE(challenges->IsActiveChallengeExpired());
  // Despite its name, this creates nothing when there is no challenge to expire, so no S follows.
  challenges->ExpireDailyChallengeAndCreateNew();
  EXPECT_FALSE(challenges->CanCompleteChallenge());
  challenges->CompleteChallenge();
  EXPECT_EQ(events, "");
}

}  // namespace
