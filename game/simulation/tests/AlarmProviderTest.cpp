/*
 * Runs an AlarmProvider on a hand-set clock and a hand-stepped engine to show when alarms expire
 * and when they are announced. The two times are separate: clock.Advance moves the instant that
 * expiry is measured against, while Step moves the game time that drives the provider's repeating
 * check. An alarm can therefore be expired yet unannounced until a second of game time has passed.
 * Announcements reach the fixture through OnAlarm, whose handler appends the id to fired.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/simulation/challenges/AlarmProvider.h"
#include "game/simulation/tasks/ComponentTaskController.h"
#include "game/simulation/tests/OrdersTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

using namespace TarvellGames::Sowmere;
using Platform::DateTime;
using Platform::TimeSpan;

namespace {

// The object that carries the game's timers, as the entry object does.
class TimerHost : public Platform::Component {};

class AlarmProviderTest : public OrdersTesting::OrdersFixture {
 protected:
  void SetUp() override {
    OrdersFixture::SetUp();
    hostObject = &Platform::GameObject::Create("Main");
    host = &hostObject->AddComponent<TimerHost>();
    alarms = std::make_shared<AlarmProvider>(std::make_shared<ComponentTaskController>(host->ref<Platform::Component>()));
    alarms->Awake();
    alarms->Start();
    subscription = AlarmProvider::OnAlarm.AddScoped([this](uint64_t id) { fired.push_back(id); });
  }
  // Goes in quarter seconds and rounds up: 1.0 takes four steps, 0.6 takes three. The small margin
  // keeps a value a hair above a multiple of 0.25 from costing an extra step.
  void Step(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.25f) Platform::Engine::Current().Step(0.25f);
  }

  Platform::ManualClock clock{1'700'000'000'000};
  Platform::GameObject* hostObject = nullptr;
  TimerHost* host = nullptr;
  std::shared_ptr<AlarmProvider> alarms;
  std::vector<uint64_t> fired;
  // Declared after fired, so it is destroyed before the list its handler writes to.
  Platform::Subscription subscription;
};

TEST_F(AlarmProviderTest, IdsFollowTheLargestActiveOneAndExpiredAlarmsFireInOrder) {
  const DateTime now = DateTime::UtcNow();
  EXPECT_EQ(alarms->setAlarm(now, TimeSpan::FromSeconds(5)), 0u);
  EXPECT_EQ(alarms->setAlarm(now, TimeSpan::FromSeconds(3)), 1u);
  EXPECT_EQ(alarms->setAlarm(now, TimeSpan::FromSeconds(60)), 2u);
  EXPECT_EQ(alarms->expirationTime(0), now + TimeSpan::FromSeconds(5));
  EXPECT_EQ(alarms->remainingTime(1), TimeSpan::FromSeconds(3));
  EXPECT_FALSE(alarms->isExpired(0));

  clock.Advance(10);
  EXPECT_TRUE(alarms->isExpired(0));
  EXPECT_TRUE(fired.empty()) << "only the one-second check announces them";
  Step(1.0f);
  // Id 1 ran out first, at 3 seconds against 5, yet the announcements follow the ids.
  EXPECT_EQ(fired, (std::vector<uint64_t>{0, 1}));
  EXPECT_EQ(alarms->activeAlarms().size(), 1u);
  Step(2.0f);
  EXPECT_EQ(fired.size(), 2u) << "each alarm fires once";

  // With only id 2 left, the next id is 3; once none is active, 0 again.
  EXPECT_EQ(alarms->setAlarm(DateTime::UtcNow(), TimeSpan()), 3u);
  // The clock is now 110 seconds past the start, beyond the 60 of id 2; id 3 had no duration and
  // was due at once.
  clock.Advance(100);
  Step(1.0f);
  EXPECT_EQ(fired, (std::vector<uint64_t>{0, 1, 2, 3}));
  EXPECT_EQ(alarms->setAlarm(DateTime::UtcNow(), TimeSpan::FromSeconds(1)), 0u);
}

TEST_F(AlarmProviderTest, UnknownIdsReadAsExpiredNow) {
  EXPECT_TRUE(alarms->isExpired(42));
  EXPECT_EQ(alarms->remainingTime(42), TimeSpan());
  // Equal only because the manual clock stands still between the two reads.
  EXPECT_EQ(alarms->expirationTime(42), DateTime::UtcNow());
}

TEST_F(AlarmProviderTest, TheCheckCountsGameTimeAndEndsWithItsHost) {
  alarms->setAlarm(DateTime::UtcNow(), TimeSpan::FromSeconds(1));
  clock.Advance(5);
  Platform::Time::setTimeScale(0.0f);
  Step(3.0f);
  EXPECT_TRUE(fired.empty()) << "a stopped game time holds the check";
  Platform::Time::setTimeScale(1.0f);
  Step(1.0f);
  EXPECT_EQ(fired.size(), 1u);

  alarms->setAlarm(DateTime::UtcNow(), TimeSpan());
  Platform::GameObject::Destroy(hostObject);
  Step(3.0f);
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(AlarmProviderTest, ALocalStartTimeCountsAsTheSameInstant) {
  Platform::Clock::SetTimeZone("Europe/Berlin");
  // At this clock's date Berlin is one hour ahead of UTC, so taking the local time for UTC would
  // leave an hour and 30 seconds.
  const uint64_t id = alarms->setAlarm(DateTime::Now(), TimeSpan::FromSeconds(30));
  EXPECT_EQ(alarms->remainingTime(id), TimeSpan::FromSeconds(30));
  Platform::Clock::SetTimeZone("");
}

}  // namespace
