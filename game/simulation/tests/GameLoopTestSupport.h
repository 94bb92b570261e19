#pragma once
// Test support of the world set-up, the saves and the game loop: the rules'
// fixture with a real persistency service, a wall clock the test moves, and
// the process-wide switches of the loop put back after each test.
#include <gtest/gtest.h>

#include <memory>

#include "game/simulation/entry/Main.h"
#include "game/simulation/records/RecordJson.h"
#include "game/simulation/systems/GameSchedule.h"
#include "game/simulation/systems/InitializeGameSystem.h"
#include "game/simulation/tests/RulesTestSupport.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "game/simulation/values/SaveGate.h"
#include "game/simulation/world/WorldUtils.h"
#include "platform/core/Clock.h"
#include "platform/scene/Engine.h"

namespace GameLoopTesting {

using namespace RulesTesting;

// A session double that keeps a real session record.
struct SessionWithRecord : RecordingSession {
  std::shared_ptr<SessionData> record;
  float duration = 0;
  std::shared_ptr<SessionData> sessionData() override { return record; }
  void InitSessionData() override {
    record = std::make_shared<SessionData>();
    calls.Add("InitSessionData");
  }
  void IncreaseDuration(float seconds) override { duration += seconds; }
  void IncreaseLeavesDropped() override { calls.Add("IncreaseLeavesDropped"); }
};

struct StartEndAnalytics : RecordingAnalytics {
  void SendStartEvent(const std::string& type) override { calls.Add("start " + type); }
  void SendEndEvent(const std::string& type) override { calls.Add("end " + type); }
};

class GameLoopFixture : public RulesFixture {
 protected:
  void SetUp() override {
    RulesFixture::SetUp();
    clock = std::make_unique<Platform::ManualClock>(kStart);
    db = BootPersistency();
    // The first start: no world of the current format is stored yet.
    game->world = WorldUtils::Load();
    game->player = PlayerUtils::Load();
    player = game->player;
    SessionUtils::SetImplementation(loopSession);
    AnalyticsUtils::SetImplementation(loopAnalytics);
  }
  void TearDown() override {
    GameSchedule::ResetForTests();
    SaveGate::ResetForTests();
    WorldUtils::ClearOffBoard();
    TutorialController::ResetContextForTests();
    Main::DEBUG_MODE = false;
    clock.reset();
    RulesFixture::TearDown();
  }

  // Runs the world set-up over the game pool, as the schedule's second place does.
  void InitializeWorld() {
    InitializeGameSystem system;
    system.SetPool(*pool);
    system.Initialize();
  }
  // The saved game read from the store again (world first, then player), as a new start does.
  void ReloadGame() {
    auto fresh = std::make_shared<GameData>();
    fresh->world = WorldUtils::Load();
    fresh->player = PlayerUtils::Load();
    game = fresh;
    player = fresh->player;
    PutGame(fresh);
    Pools::sharedInstance().SetAllPools();
    pool = Pools::sharedInstance().game.get();
  }
  Entity Board() { return RuleSupport::GridEntityOf(*pool); }
  int Count(const Platform::Ecs::Matcher& m) { return pool->GetGroup(m)->count(); }

  static constexpr int64_t kStart = 1798000000000;  // a fixed wall-clock instant (ms)
  std::unique_ptr<Platform::ManualClock> clock;
  std::shared_ptr<Db::PersistencyService> db;
  std::shared_ptr<SessionWithRecord> loopSession = std::make_shared<SessionWithRecord>();
  std::shared_ptr<StartEndAnalytics> loopAnalytics = std::make_shared<StartEndAnalytics>();
};

}  // namespace GameLoopTesting
