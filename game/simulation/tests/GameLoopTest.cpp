// The game loop: the schedule, the per-frame growth and boosts, the leaves,
// the autosave, pause and resume, and the module's end.
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/entry/GameController.h"
#include "game/simulation/systems/FlyingSeedSystem.h"
#include "game/simulation/systems/TimerSystems.h"
#include "game/simulation/tests/GameLoopTestSupport.h"
#include "platform/scene/Tween.h"

namespace {

using namespace GameLoopTesting;
using Place = GameSchedule::Place;
constexpr float kFrame = 1.0f / 64;  // exact in binary, so sums of frames stay exact

// Records the two button updates, so a test can tell how often a boost system told the UI.
struct BoostUi : RecordingUi {
  void UpdateHarvestAccelerate() override { calls.Add("UpdateHarvestAccelerate"); }
  void UpdateSeedBoost() override { calls.Add("UpdateSeedBoost"); }
};

// A system that writes each step it takes.
class RecordingSystem : public Platform::Ecs::IInitializeSystem,
                        public Platform::Ecs::IExecuteSystem,
                        public Platform::Ecs::ITearDownSystem {
 public:
  RecordingSystem(Calls& calls, std::string name, bool throws = false)
      : calls_(calls), name_(std::move(name)), throws_(throws) {}
  void Initialize() override { calls_.Add("I " + name_); }
  void Execute() override {
    // The step is written down before the throw, so a failing frame is counted as well.
    calls_.Add("E " + name_);
    if (throws_) throw std::runtime_error("broken system");
  }
  void TearDown() override { calls_.Add("T " + name_); }

 private:
  // A reference: the list has to outlive the systems that write to it.
  Calls& calls_;
  std::string name_;
  bool throws_;
};

class GameLoopTest : public GameLoopFixture {
 protected:
  void SetUp() override {
    GameLoopFixture::SetUp();
    // Replaces the UI double that the base fixture uses, so this has to come after its SetUp.
    UiUtils::SetImplementation(boostUi);
  }
  void Step(int frames = 1, float dt = kFrame) {
    for (int i = 0; i < frames; ++i) Platform::Engine::Current().Step(dt);
  }
  // The game module as the entry instantiates it.
  GameController& StartModule() {
    auto& module = Platform::GameObject::Create("GameModule");
    auto& controller = module.AddComponent<GameController>();
    Step();
    return controller;
  }
  Entity CropAt(int x, int y) { return GridUtils::ItemAt(Board(), IntVector2(x, y)); }
  // The tomato's tables as these tests count with them.
  void PinTomato() {
    auto& tomato = config->crops.at("tomato");
    tomato.yieldInterval.at(0) = 20;
    tomato.yield.at(1) = 1;
    tomato.yieldInterval.at(1) = 40;
    tomato.capacity.at(1) = 3;
    tomato.capacity.at(2) = 5;
  }
  std::shared_ptr<BoostUi> boostUi = std::make_shared<BoostUi>();
  // Every place filled with a system that records its passes under the place's name.
  static void ProvideRecorders(Calls& calls) {
    // Places are numbered from 1 and the last one is included, unlike the usual loop from 0.
    for (int i = 1; i <= GameSchedule::PlaceCount; ++i) {
      const auto place = static_cast<Place>(i);
      // The maker keeps the place by value, because the loop variable is gone when the maker runs.
      // The call list is held by reference and has to stay alive until the systems are gone.
      GameSchedule::Provide(place, [&calls, place](Platform::GameObject&) {
        return std::make_shared<RecordingSystem>(calls, GameSchedule::PlaceName(place));
      });
    }
  }
};

TEST_F(GameLoopTest, EveryPassRunsThePlacesInScheduleOrder) {
  Calls calls;
  ProvideRecorders(calls);
  auto& object = Platform::GameObject::Create("GameModule");
  auto systems = GameController::createSystems(Pools::sharedInstance(), object);
  systems->Initialize();
  systems->Execute();
  systems->TearDown();
  // The length is asserted first because the loop below indexes into the list.
  ASSERT_EQ(calls.lines.size(), 3u * GameSchedule::PlaceCount);
  // The lines form three blocks of 23, one for each pass. The first place's execute is at 1 * 23 +
  // 1 - 1 = 23, right after the last initialize at 22.
  for (const char* step : {"I ", "E ", "T "})
    for (int i = 1; i <= GameSchedule::PlaceCount; ++i)
      EXPECT_EQ(calls.lines[static_cast<size_t>((step[0] == 'I' ? 0 : step[0] == 'E' ? 1 : 2) * 23 + i - 1)],
                step + GameSchedule::PlaceName(static_cast<Place>(i)));
  // Two fixed names guard against a change that moves the places and their names together, which
  // the loop would not notice.
  EXPECT_EQ(calls.lines[11], "I CropSystem");
  EXPECT_EQ(calls.lines[22], "I DestroyEntitySystem");

  // The game's own makers fill every place; a cleared place is left out.
  GameSchedule::ResetForTests();
  EXPECT_EQ(GameController::createSystems(Pools::sharedInstance(), object)->count(), 23u);
  // A null maker empties the place, and the list gets shorter by one instead of holding a null
  // system.
  GameSchedule::Provide(Place::View, nullptr);
  EXPECT_FALSE(GameSchedule::IsProvided(Place::View));
  EXPECT_EQ(GameController::createSystems(Pools::sharedInstance(), object)->count(), 22u);
}

// A scene that plays a board without the game module runs the schedule's own
// board places, with whatever maker fills them now.
TEST_F(GameLoopTest, TheBoardAloneRunsTheSchedulesBoardPlaces) {
  Calls calls;
  ProvideRecorders(calls);
  // One place is emptied so that the list has a gap to close: no composter line may appear below.
  GameSchedule::Provide(Place::Composter, nullptr);
  auto& object = Platform::GameObject::Create("Board");
  Platform::Ecs::Systems systems;
  for (auto& s : GameSchedule::MakeBoardSystems(object)) systems.Add(*Pools::sharedInstance().game, s);
  systems.Initialize();
  // The board's thirteen systems keep the order of the full schedule, with the removal of entities
  // last.
  EXPECT_EQ(calls.lines,
            (std::vector<std::string>{"I ViewSystem", "I AddObjectNameSystem", "I SelectionSystem",
                                      "I MergeHighlightSystem", "I PositionSystem", "I ScaleSystem", "I AngleSystem",
                                      "I PlacementSystem", "I MergeSystem", "I HarvestSystem",
                                      "I HarvestParticleSystem", "I ParticleDestroySystem", "I DestroyEntitySystem"}));
  systems.TearDown();
}

TEST_F(GameLoopTest, CropsGrowWithTheFramesAtTheBoostedAndDebugRates) {
  struct Case {
    const char* name;
    int timeBoost;
    bool debug;
    float seconds;     // frame time played
    int wantFruit;     // a level-2 tomato: 40 s an interval, one fruit a yield
    float wantTimer;
  };
  // A frame is 1/64 s, so 40 s are exactly 2560 frames and the timer stands at 40 with no yield;
  // frame 2561 passes the interval and sets it to 0. With a time boost of 2 half the time does,
  // and with 0 nothing grows. The debug case plays 103 frames, about 1.61 s, so a fruit there
  // means growth at about 25 times the speed.
  const Case cases[] = {
      {"plain", 1, false, 40.0f, 0, 40.0f},  // exactly the interval: no yield yet
      {"plain, just past", 1, false, 40.0f + kFrame, 1, 0.0f},
      {"time boost 2", 2, false, 20.0f + kFrame, 1, 0.0f},
      {"time boost 0", 0, false, 100.0f, 0, 0.0f},
      {"debug", 1, true, 1.6f + kFrame, 1, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New pools for each case, so no earlier crop grows along; the pointer has to be taken again
    // because the old pool is replaced.
    Pools::sharedInstance().SetAllPools();
    pool = Pools::sharedInstance().game.get();
    MakeGrid(IntVector2(3, 3));
    PinTomato();
    auto data = CropUtils::CreateCropData("tomato", 2, false);
    Entity crop = CropUtils::CreateCropEntity(*pool, IntVector2(1, 1), data);
    player->permanentTimeBoost = c.timeBoost;
    Main::DEBUG_MODE = c.debug;
    CropSystem system;
    system.SetPool(*pool);
    system.Initialize();
    // Adding 0.5 before the cast rounds to the nearest frame, so 40 s cannot lose a frame to
    // rounding.
    for (int i = 0, n = static_cast<int>(c.seconds / kFrame + 0.5f); i < n; ++i) {
      // The engine is stepped first because the system takes its growth from the time of the
      // current frame.
      Step();
      system.Execute();
    }
    EXPECT_EQ(crop.crop().data->fruitAmount, c.wantFruit);
    EXPECT_FLOAT_EQ(crop.crop().data->timer, c.wantTimer);
  }
}

TEST_F(GameLoopTest, SeedsSproutFullAndFullPlantsStandStill) {
  MakeGrid(IntVector2(3, 3));
  PinTomato();
  Entity plain = CropUtils::CreateCropEntity(*pool, IntVector2(0, 0), CropUtils::CreateCropData("tomato", 1, false));
  // The last argument makes a boosted seed, which skips a level when it sprouts.
  Entity boosted = CropUtils::CreateCropEntity(*pool, IntVector2(1, 0), CropUtils::CreateCropData("tomato", 1, true));
  auto full = CropUtils::CreateCropData("tomato", 2, false);
  // Level 2 holds three fruits, so this plant starts full. Its timer is set to 7 to show whether
  // time still counts for it.
  full->fruitAmount = 3;
  full->timer = 7;
  Entity standing = CropUtils::CreateCropEntity(*pool, IntVector2(2, 0), full);
  CropSystem system;
  system.SetPool(*pool);
  system.Initialize();
  // One long frame past the 20 s interval. The plain seed becomes level 2 with 3 fruits, the
  // boosted one level 3 with 5, both filled to their level's capacity at once.
  Step(1, 21.0f);  // the seeds' interval is 20 s
  system.Execute();
  EXPECT_EQ(plain.crop().data->level, 2);
  EXPECT_EQ(plain.crop().data->fruitAmount, 3);
  EXPECT_EQ(boosted.crop().data->level, 3);
  EXPECT_EQ(boosted.crop().data->fruitAmount, 5);
  // The 21 s were not added, so a full plant does not store up time for its next yield.
  EXPECT_EQ(standing.crop().data->timer, 7.0f);
}

TEST_F(GameLoopTest, BoostsRunDownWithTheFrameTimeAndTheButtonShowsIt) {
  pool->ReplaceHarvestAccelerate(0.01f);
  pool->ReplaceSeedBoost(100.0f);
  Main::DEBUG_MODE = true;  // boosts are never sped up
  HarvestAccelerateSystem harvest;
  SeedBostSystem seed;
  harvest.SetPool(*pool);
  seed.SetPool(*pool);
  // Longer than the 0.01 s left of the harvest boost, so that component has to be removed and not
  // left below zero. The seed boost goes from 100 to 99.98.
  Step(1, 0.02f);
  harvest.Execute();
  seed.Execute();
  EXPECT_FALSE(pool->hasHarvestAccelerate());
  EXPECT_NEAR(pool->seedBoost().timer, 99.98f, 1e-4f);
  // The button is told in the very frame in which the boost ends, or it would keep showing a boost
  // that is gone.
  EXPECT_EQ(boostUi->calls.Count("UpdateHarvestAccelerate"), 1);
  EXPECT_EQ(boostUi->calls.Count("UpdateSeedBoost"), 1);

  // A permanent seed boost stops the countdown: a full second later the timer still reads 99.98.
  player->hasPermanentSeedBoost = true;
  Step(1, 1.0f);
  seed.Execute();
  EXPECT_NEAR(pool->seedBoost().timer, 99.98f, 1e-4f);
}

TEST_F(GameLoopTest, LeavesFallEveryHalfMinuteToMinuteAndAreClearedOnceBelowTheBoard) {
  // A fixed seed makes the random waits the same in every run.
  Platform::Random::InitState(7);
  auto& host = Platform::GameObject::Create("GameModule");
  FlyingSeedSystem system(&host);
  system.SetPool(*pool);
  system.Initialize();
  const float first = system.nextSpawnTime;
  EXPECT_GE(first, 30.0f);
  EXPECT_LE(first, 60.0f);
  auto leaves = pool->GetGroup(GameMatcher::FlyingSeed());
  int destroyFlags = 0;
  auto flagged = pool->GetGroup(GameMatcher::Destroy())->OnEntityAdded().Subscribe(
      [&](auto&&...) { ++destroyFlags; });
  float t = 0;
  // The latest possible spawn is at 60 s, so the limit of 61 ends the loop if no leaf comes.
  while (leaves->count() == 0 && t < 61) {
    Step(1, 0.25f);
    t += 0.25f;
    system.Execute();
  }
  ASSERT_EQ(leaves->count(), 1);
  // Time moves in quarter seconds, so the spawn can be seen up to one step after it was due.
  EXPECT_NEAR(t, first, 0.25f);
  // The next spawn is a point in time, not a wait. It is drawn from the planned moment, so the
  // distance from t can be one step short of 30.
  EXPECT_GE(system.nextSpawnTime - t, 30.0f - 0.25f);
  EXPECT_LE(system.nextSpawnTime - t, 60.0f);
  EXPECT_EQ(loopSession->calls.Count("IncreaseLeavesDropped"), 1);

  // Its view hangs just above the bottom: the first drop takes it below, and
  // one second after the movements find it out it is flagged, once.
  Entity leaf = leaves->GetEntities()[0];
  AttachView(leaf, "leaf").setPosition(Platform::Vector3(0, -11.5f, 0));
  Step(4, 0.25f);  // the movements start 1 s after the spawn
  EXPECT_TRUE(Platform::Tweens::IsTweening(*Platform::GameObject::Find("leaf")));
  Step(8, 0.25f);  // the 2 s drop ends below -12
  // Below the edge but not flagged yet: the check that finds it there starts a wait of one second.
  EXPECT_FALSE(leaf.isDestroy());
  Step(5, 0.25f);
  EXPECT_TRUE(leaf.isDestroy());
  // Five more seconds would let a repeated check flag it again; the count stays at 1.
  Step(20, 0.25f);
  EXPECT_EQ(destroyFlags, 1);
}

TEST_F(GameLoopTest, TheSessionDurationAddsUpEveryFrameAcrossAReplacedSession) {
  StartModule();
  // Nine frames and the one from StartModule give the ten in the sum.
  Step(9);
  EXPECT_NEAR(loopSession->duration, 10 * kFrame, 1e-6);
  // Another session registered between frames gets the next frames, the first keeps its sum.
  auto next = std::make_shared<SessionWithRecord>();
  SessionUtils::SetImplementation(next);
  // Frames of double length: six of them add 12 * kFrame, so the sum follows the frame time and
  // not the number of frames.
  Step(6, 2 * kFrame);
  EXPECT_NEAR(next->duration, 12 * kFrame, 1e-6);
  EXPECT_NEAR(loopSession->duration, 10 * kFrame, 1e-6);
  // With no session registered these three frames must not crash, and they are counted nowhere:
  // the first session later goes from 10 to 12 frames through the two after its return.
  SessionUtils::SetImplementation(nullptr);
  Step(3);
  SessionUtils::SetImplementation(loopSession);
  Step(2);
  EXPECT_NEAR(loopSession->duration, 12 * kFrame, 1e-6);
  EXPECT_NEAR(next->duration, 12 * kFrame, 1e-6);
}

TEST_F(GameLoopTest, TheModuleRunsItsSystemsEveryFrameAndAutosavesEveryThirtySeconds) {
  GameController& controller = StartModule();
  ASSERT_TRUE(controller.running());
  ASSERT_NE(controller.saveManager(), nullptr);
  EXPECT_EQ(controller.saveManager()->gameObject().name(), "SaveManager");
  EXPECT_TRUE(Board().valid());
  Step(9);
  EXPECT_EQ(pool->tick().value, 10u);
  EXPECT_NEAR(loopSession->duration, 10 * kFrame, 1e-6);

  // Held back by a selection and by the harvester mode; saved the frame after both end.
  Entity crop = CropAt(3, 3);
  crop.isSelected(true);
  // 31 s of frames, one more than the interval, so the save is due and only the selection holds it
  // back.
  Step(64 * 31);
  EXPECT_FALSE(db->HasKey(WorldUtils::WORLD_KEY));
  crop.isSelected(false);
  // Set without a frame in between: a frame with neither hold would let the overdue save through.
  pool->ReplaceInputStatus("harvester");
  Step(64);
  EXPECT_FALSE(db->HasKey(WorldUtils::WORLD_KEY));
  pool->ReplaceInputStatus("gridSelecting");
  // One frame is enough because the timer kept running while the save was held back.
  Step();
  EXPECT_TRUE(db->HasKey(WorldUtils::WORLD_KEY));
  // The save sets the timer back to zero, so the next one is a full interval away.
  EXPECT_EQ(controller.saveManager()->timer, 0.0f);
}

TEST_F(GameLoopTest, WithoutSessionDataTheAutosaveWaitsAndKeepsItsTimer) {
  GameController& controller = StartModule();
  // The port stays registered and just its record is gone, which is another case than having no
  // session at all.
  loopSession->record.reset();
  Step(64 * 31);
  EXPECT_FALSE(db->HasKey(WorldUtils::WORLD_KEY));
  // The overdue time is kept, so the save can follow once there is session data again.
  EXPECT_GT(controller.saveManager()->timer, 30.0f);
}

TEST_F(GameLoopTest, PauseSavesPlayerThenWorldAndResumeGivesTheTimeAway) {
  struct Case {
    std::string endType;
    // How much the stored game index grows on resuming: 1 after "endg", 0 after "rewarded", which
    // carries on the same game.
    int indexRise;
    std::string startEvent;
  };
  for (const Case& c : {Case{"endg", 1, "start newg"}, Case{"rewarded", 0, "start from_rewarded"}}) {
    SCOPED_TRACE(c.endType);
    Pools::sharedInstance().SetAllPools();
    pool = Pools::sharedInstance().game.get();
    // The earlier pass left a world in memory; without it the module lays out a new farm again.
    game->world.reset();
    StartModule();
    Entity crop = CropAt(3, 3);
    AttachView(crop, "crop");  // the resume advances items that have their view
    pool->ReplaceHarvestAccelerate(300);
    player->permanentTimeBoost = 2;
    loopSession->record->endGameType = c.endType;
    // Filled by listeners on the two store keys, so it shows the order in which the store was
    // written.
    std::vector<std::string> writes;
    auto key = db->Broadcaster().AddListener(std::string("player"), [&](auto&&...) { writes.push_back("player"); });
    auto key2 = db->Broadcaster().AddListener(WorldUtils::WORLD_KEY, [&](auto&&...) { writes.push_back("world"); });
    const int index = db->GetInt(InitializeGameSystem::GAME_INDEX_KEY, 0);

    Platform::Engine::Current().Pause();
    EXPECT_EQ(writes, (std::vector<std::string>{"player", "world"}));
    EXPECT_TRUE(loopAnalytics->calls.Has("end " + c.endType));
    // The time boost of 2 doubles the 100 s away, which is where the 200 in the checks below comes
    // from.
    clock->Advance(100);
    // Start events from before the pause are dropped, so the one found later belongs to the
    // resume.
    loopAnalytics->calls.Clear();
    Platform::Engine::Current().Resume();
    EXPECT_EQ(db->GetInt(InitializeGameSystem::GAME_INDEX_KEY, 0), index + c.indexRise);
    // The index changes within the resume call, but the start event waits for the next frame.
    EXPECT_FALSE(loopAnalytics->calls.Has(c.startEvent));
    Step();
    EXPECT_TRUE(loopAnalytics->calls.Has(c.startEvent));
    // 200 s for the crop (5 yields of 40 s, capped at 3), 200 s off the boost.
    EXPECT_EQ(crop.crop().data->fruitAmount, 3);
    EXPECT_NEAR(pool->harvestAccelerate().timer, 100.0f, 0.1f);
    EXPECT_TRUE(Logged("Game continue with: 200 extra seconds (Time Boost: 2)"));
    EXPECT_FALSE(loopSession->record->canResumeFromBackground);
    // The listeners write to a local list of this pass, so they must be gone before it is.
    db->Broadcaster().RemoveListener(std::string("player"), key);
    db->Broadcaster().RemoveListener(WorldUtils::WORLD_KEY, key2);
    // Destroyed at once and not at the end of the frame, because the next pass replaces the pools
    // that this module works on.
    Platform::GameObject::DestroyImmediate(Platform::GameObject::Find("GameModule"));
  }
}

TEST_F(GameLoopTest, AResumeWithoutAPauseChangesNothing) {
  StartModule();
  const int index = db->GetInt(InitializeGameSystem::GAME_INDEX_KEY, 0);
  // A copy of the whole list: the later comparison would catch an added call as well as a missing
  // one.
  const auto before = loopAnalytics->calls.lines;
  clock->Advance(1000);
  Platform::Engine::Current().Resume();
  Step();
  EXPECT_EQ(db->GetInt(InitializeGameSystem::GAME_INDEX_KEY, 0), index);
  EXPECT_EQ(loopAnalytics->calls.lines, before);
}

TEST_F(GameLoopTest, AFrameWhoseSystemThrowsIsLoggedAndTheNextFrameRuns) {
  Calls calls;
  GameSchedule::Provide(Place::Selection,
                        [&calls](Platform::GameObject&) { return std::make_shared<RecordingSystem>(calls, "broken", true); });
  StartModule();
  Step(2);
  // One frame from StartModule and two here: the system is called again after a throw and is not
  // taken out.
  EXPECT_EQ(calls.Count("E broken"), 3);
  // The tick still rises once a frame, so the throw does not stop the count.
  EXPECT_EQ(pool->tick().value, 3u);
  EXPECT_TRUE(Logged("broken system"));
}

TEST_F(GameLoopTest, TheModuleSavesAndEmptiesThePoolWhenItGoes) {
  StartModule();
  Entity crop = CropAt(3, 3);
  crop.crop().data->fruitAmount = 3;
  auto& tweened = Platform::GameObject::Create("tweened");
  // The tween takes 10 s and only two short frames follow, so it can complete in time only if the
  // end of the module completes it.
  bool completed = false;
  Platform::Tweens::MoveX(tweened, 5.0f, 10.0f).OnComplete([&] { completed = true; });
  // Takes effect with the coming frames, which is why two are stepped before the checks.
  Platform::GameObject::Destroy(Platform::GameObject::Find("GameModule"));
  Step(2);
  EXPECT_TRUE(completed);
  EXPECT_EQ(pool->count(), 0);
  EXPECT_EQ(Platform::GameObject::Find("SaveManager"), nullptr);
  auto stored = FromJson<WorldData>(db->GetString(WorldUtils::WORLD_KEY, ""));
  // The store holds four crops while the pool is empty, so the save must come before the clearing;
  // the other way round would store a bare farm.
  EXPECT_EQ(stored.crops.size(), 4u);
}

}  // namespace
