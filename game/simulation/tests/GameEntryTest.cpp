// The game's entry, started as an engine would: the scene object carrying
// Main, the framework's bootstrap (recording doubles for the data-policy and
// A/B test services, the real persistency service with its SQLite shadow
// store), the game's services, the configuration and saved game, the game
// module and its systems; a restart over the same data directory; the
// consent relay, the banner, the personal-data delete and the debug options.
#include <climits>
#include <optional>
#include <set>

#include "framework/app/tests/BootTestSupport.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/entry/Main.h"
#include "game/simulation/orders/OrderProvider.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/challenges/AlarmProvider.h"
#include "game/simulation/challenges/DailyChallengeProvider.h"
#include "game/simulation/entry/DebugOptions.h"
#include "game/simulation/entry/GameController.h"
#include "game/simulation/entry/GameServices.h"
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/ports/SessionUtils.h"
#include "game/simulation/systems/GameSchedule.h"
#include "game/simulation/tests/PortReset.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "game/simulation/visuals/ObjectPool.h"
#include "game/simulation/values/SaveGate.h"
#include "game/simulation/world/WorldUtils.h"
#include "platform/core/Clock.h"
#include "platform/core/Console.h"
#include "platform/storage/Preferences.h"
#include "platform/ads/MediationSdk.h"
#include "platform/testing/EngineFixture.h"

namespace {

using namespace AppTests;
namespace Sim = TarvellGames::Sowmere;
using Fw::Services::ServiceLocator;

struct Calls {
  std::vector<std::string> lines;
  // Whole lines are compared, so a call recorded with arguments has to be given in full.
  int Count(const std::string& l) const { return static_cast<int>(std::count(lines.begin(), lines.end(), l)); }
};

struct RecordingAds : Sim::IAdManagerPort {
  Calls calls;
  void Initialize() override { calls.lines.push_back("Initialize"); }
  void OnNewSession() override { calls.lines.push_back("OnNewSession"); }
  void PrepareInterstitial() override { calls.lines.push_back("PrepareInterstitial"); }
  void PrepareRewardedVideo() override { calls.lines.push_back("PrepareRewardedVideo"); }
  void ShowBanner() override { calls.lines.push_back("ShowBanner"); }
};

// The session the analytics area keeps.
struct Session : Sim::ISessionUtils {
  // Null until the game calls InitSessionData, so a fresh Session stands for a process that has no
  // session yet.
  std::shared_ptr<Sim::SessionData> record;
  std::shared_ptr<Sim::SessionData> sessionData() override { return record; }
  void InitSessionData() override { record = std::make_shared<Sim::SessionData>(); }
};

// The fixture plays whole process lives. StartGame brings up the scene and waits for the game
// module, Restart ends that life and wipes what was in memory, and the stored data is what passes
// from one to the next.
class GameEntryTest : public AppTests::BootFixture {
 protected:
  void SetUp() override {
    BootFixture::SetUp();
    // A fixed start time lets a test compare stored dates exactly, and Advance stands in for time
    // spent away.
    clock = std::make_unique<Platform::ManualClock>(1798000000000);
    capture = std::make_unique<Platform::ConsoleCapture>();
    ResetGame();
  }
  void TearDown() override {
    // The game's state goes first, while the console capture and the clock made before it are
    // still there.
    ResetGame();
    capture.reset();
    clock.reset();
    BootFixture::TearDown();
  }
  // Clears what the game keeps in statics. Restart uses it too: anything left here would reach the
  // next run through memory, and a restart test could then pass without a working save.
  void ResetGame() {
    Sim::Testing::ClearPorts();
    ::GameServices::ResetForTests();
    Sim::GameSchedule::ResetForTests();
    Sim::SaveGate::ResetForTests();
    Sim::WorldUtils::ClearOffBoard();
    Sim::DebugOptions::ResetForTests();
    Sim::TutorialController::ResetContextForTests();
    Sim::Main::DEBUG_MODE = false;
    Sim::ObjectPool::GetInstance().Init(nullptr);
    Platform::Templates::Clear();
    // The pools are dropped rather than emptied, so the next start has to build them itself.
    Sim::Pools::sharedInstance().game.reset();
    Sim::Pools::sharedInstance().newPool.reset();
  }
  void RegisterPorts() {
    Sim::AdManagerPort::SetImplementation(ads);
    Sim::SessionUtils::SetImplementation(session);
  }

  // The start scene: the object carrying Main; then frames until the game module runs.
  Sim::Main& StartGame() {
    // ResetGame clears the ports, so they are registered again at each start.
    RegisterPorts();
    ::GameServices::SetServiceFactoriesForTests(Config("sowmerea", false)->ServiceFactories());
    auto& main = Platform::GameObject::Create("Main").AddComponent<Sim::Main>();
    // The start spans several frames, because services boot one after another. The module's
    // existence marks its end, with 60 as the limit.
    EXPECT_TRUE(Platform::Testing::StepUntil([&] { return main.game() != nullptr; }, 60));
    // One more frame gives the new module a turn before the test looks at the board.
    Platform::Engine::Current().Step(1.0f / 60);
    return main;
  }
  // The engine quits and a new process starts over the same data directory.
  void Restart() {
    // The old engine has to end before the statics are reset: the module saves as it goes and
    // still needs them for that.
    RestartProcess();
    ResetGame();
    // A new process begins without session data. The ads double is kept, so its calls add up over
    // restarts unless a test clears them.
    session = std::make_shared<Session>();
  }
  // Looked up again on each call, so it stays right after a restart has replaced the pool.
  Sim::Entity Board() { return Sim::RuleSupport::GridEntityOf(Sim::RuleSupport::GamePool()); }
  Sim::Entity ItemAt(int x, int y) { return Sim::GridUtils::ItemAt(Board(), Sim::IntVector2(x, y)); }

  std::unique_ptr<Platform::ManualClock> clock;
  std::unique_ptr<Platform::ConsoleCapture> capture;
  std::shared_ptr<RecordingAds> ads = std::make_shared<RecordingAds>();
  std::shared_ptr<Session> session = std::make_shared<Session>();
};

TEST_F(GameEntryTest, TheGameStartsThroughTheBootstrapAndRunsItsSystems) {
  int initComplete = 0;
  // Registered before the start, so an event sent twice or too early would show in the count.
  EventDispatcher::AddEventListener("tgapp-init-complete", [&](auto&&...) { ++initComplete; }, false);
  Sim::Main& main = StartGame();

  EXPECT_TRUE(App::TGApp::Initialized());
  EXPECT_EQ(initComplete, 1);
  EXPECT_EQ(Sim::Main::GetInstance(), &main);
  auto& locator = ServiceLocator::Instance();
  EXPECT_TRUE(locator.TryGetService<Fw::Services::AudioService::IMusicAudio>());
  EXPECT_TRUE(locator.TryGetService<Sim::AlarmProvider>());
  EXPECT_TRUE(locator.TryGetService<Fw::Advertising::IAdvertising>());
  EXPECT_TRUE(locator.TryGetService<Sim::OrderProvider>()->isInited());
  EXPECT_TRUE(locator.TryGetService<Sim::IDailyChallengeProvider>());
  // The configuration of the default variant and the saved game (a new player, a new farm).
  EXPECT_TRUE(Sim::ConfigUtils::config()->grid);
  // Nothing was saved before, so there is no stored world and the board below comes from the
  // new-farm path.
  EXPECT_EQ(Sim::PlayerUtils::game()->world, nullptr);
  ASSERT_TRUE(Sim::PlayerUtils::game()->player->metrics);
  EXPECT_EQ(Sim::PlayerUtils::game()->player->metrics->FirstSession.ToUnixMilliseconds(), 1798000000000);
  EXPECT_TRUE(Board().valid());
  EXPECT_EQ(ItemAt(3, 3).crop().data->level, 2);
  ASSERT_NE(main.GetSaveManager(), nullptr);
  // The systems run with the frames.
  const uint64_t tick = Sim::RuleSupport::GamePool().tick().value;
  Platform::Engine::Current().Step(1.0f / 60);
  EXPECT_EQ(Sim::RuleSupport::GamePool().tick().value, tick + 1);
  // The ads are prepared at the start and every minute.
  EXPECT_EQ(ads->calls.Count("Initialize"), 1);
  EXPECT_EQ(ads->calls.Count("PrepareInterstitial"), 1);
  // Half a second past the minute, so the repeat is due without resting on the exact frame. The
  // counts go from one to two.
  Platform::Engine::Current().Run(60.5f);
  EXPECT_EQ(ads->calls.Count("PrepareInterstitial"), 2);
  EXPECT_EQ(ads->calls.Count("PrepareRewardedVideo"), 2);
  EXPECT_FALSE(capture->Contains("10002"));
}

TEST_F(GameEntryTest, AFarmSurvivesARestartAndIsAdvancedByTheTimeAway) {
  StartGame();
  Sim::Entity crop = ItemAt(3, 3);
  // Cell (3, 1) is not owned on a new farm, so the purchase is a change that the restart has to
  // bring back.
  Sim::GridUtils::PurchaseTile(Board().grid().tiles.at(3, 1));
  // Read after the purchase, so the later comparison also shows that the price paid was stored.
  const int gold = Sim::PlayerUtils::game()->player->softCurrency;
  auto seed = Sim::CropUtils::CreateCropData("tomato", 1, false);
  Sim::CropUtils::CreateCropEntity(Sim::RuleSupport::GamePool(), Sim::IntVector2(3, 1), seed);
  EXPECT_EQ(crop.crop().data->fruitAmount, 0);

  Restart();
  // The clock moves between the two runs. The growth seen afterwards is therefore worked out at
  // loading, not by frames.
  clock->Advance(3600);
  StartGame();
  EXPECT_TRUE(Sim::GridUtils::TileAt(Board(), Sim::IntVector2(3, 1))->isBought);
  EXPECT_EQ(Sim::PlayerUtils::game()->player->softCurrency, gold);
  // An hour away: the tomatoes are full, the seed has sprouted.
  EXPECT_EQ(ItemAt(3, 3).crop().data->fruitAmount, 3);
  EXPECT_EQ(ItemAt(3, 1).crop().data->level, 2);
  EXPECT_TRUE(capture->Contains("Game starts with: 3600"));
}

TEST_F(GameEntryTest, ConsentChangesReachTheAdConsentManager) {
  StartGame();
  struct Case {
    std::optional<std::any> status;
    // Empty means that the layer was told nothing, which differs from being told false.
    std::optional<bool> consent;  // what the mediation layer was told
  };
  // The last case boxes a plain integer instead of the enum, and 1 has to be understood as
  // consent. One started game runs through the cases in order, so the two that expect an empty
  // answer come before any consent has been passed on.
  const Case cases[] = {{std::nullopt, std::nullopt},
                        {Fw::Services::DataPolicy::ConsentStatus::NO_RESPONSE, std::nullopt},
                        {Fw::Services::DataPolicy::ConsentStatus::DENY, false},
                        {int32_t{1}, true}};
  for (const Case& c : cases) {
    capture->Clear();
    EventPayload payload;
    // Without a status the key is left out of the payload altogether, which is not the same as
    // sending NO_RESPONSE.
    if (c.status) payload[Sim::Main::CONSENT_STATUS_KEY] = *c.status;
    EventDispatcher::DispatchEvent("gdpr-consent-change", payload);
    EXPECT_EQ(Platform::Ads::MediationSdk::Instance().consent(), c.consent);
    // The line is logged when a status came with the event, even NO_RESPONSE, which changes
    // nothing in the mediation layer.
    EXPECT_EQ(capture->Contains("Consent Status Changed To : "), c.status.has_value());
  }
}

TEST_F(GameEntryTest, ThePlayerWhoFinishedTheFifthTutorialStepSeesTheBannerAtOnce) {
  // The two passes differ in the Order1 flag alone, so the banner can be put down to that step.
  for (bool finished : {false, true}) {
    SCOPED_TRACE(finished);
    // Pasted into the JSON without quotes, so it is read as a boolean and not as text.
    const std::string flag = finished ? "true" : "false";
    // The player is written to the store before the game starts, so the flags arrive by the normal
    // loading path.
    Seed([&](Db::IPersistencyService& db) {
      db.SetBool(Sim::PlayerUtils::MIGRATION_KEY, true, true);
      db.SetString(Sim::PlayerUtils::PLAYER_KEY,
                   R"({"softCurrency": 500, "xpLevel": 3, "tutorialData": {"Welcome": true, "Merge2": true,)"
                   R"( "Harvest1": true, "Plant1": true, "Order1": )" + flag + "}}",
                   true);
    });
    // The ads double outlives the restart, so the first pass's calls would otherwise count in the
    // second.
    ads->calls.lines.clear();
    StartGame();
    EXPECT_EQ(ads->calls.Count("ShowBanner"), finished ? 1 : 0);
    Restart();
  }
}

TEST_F(GameEntryTest, AfterThePersonalDataDeleteNoSavePathWritesThePlayerOrTheWorld) {
  StartGame();
  ASSERT_TRUE(dataPolicy);
  // Calls the callback that the bootstrap gave to the data-policy service, the same way in that
  // the real service would take.
  dataPolicy->onDeleteDataFromDevice();
  EXPECT_FALSE(Platform::Preferences::HasKey(Sim::PlayerUtils::PLAYER_KEY));
  // Pausing saves the player and the world in normal play, so this is the first of three chances
  // to write the deleted data back.
  Platform::Engine::Current().Pause();
  Platform::Engine::Current().Resume();
  Platform::Engine::Current().Run(40.0f);  // past an autosave
  Restart();  // the module's end saves too
  // Checked after the old engine has gone, when the last save would have happened. The keys are
  // read straight from the preferences, because starting the game again could create them.
  EXPECT_FALSE(Platform::Preferences::HasKey(Sim::PlayerUtils::PLAYER_KEY));
  EXPECT_FALSE(Platform::Preferences::HasKey(Sim::WorldUtils::WORLD_KEY));
}

TEST_F(GameEntryTest, ClearingTheDataToQuitLeavesItCleared) {
  StartGame();
  Sim::GridUtils::PurchaseTile(Board().grid().tiles.at(3, 1));
  // The save is asserted so that there is a stored world to clear; otherwise the test could pass
  // with nothing to delete.
  ASSERT_TRUE(Sim::WorldUtils::Save());
  Sim::DebugOptions::Current().Call("ClearAllData_AndQuit");
  EXPECT_TRUE(Platform::Engine::Current().quitRequested());
  // Quitting was only requested so far. The module ends here, and its closing save must not bring
  // the old farm back.
  Restart();
  StartGame();
  EXPECT_FALSE(Sim::GridUtils::TileAt(Board(), Sim::IntVector2(3, 1))->isBought);
  EXPECT_EQ(Sim::PlayerUtils::game()->world, nullptr);
}

TEST_F(GameEntryTest, ClearedDataReplaysTheTutorialAndKeepsItsTomatoesOnBoughtCellsOverASaveAndARestart) {
  // A player who finished the tutorial.
  Seed([&](Db::IPersistencyService& db) {
    db.SetBool(Sim::PlayerUtils::MIGRATION_KEY, true, true);
    db.SetString(Sim::PlayerUtils::PLAYER_KEY,
                 R"({"softCurrency": 900, "xpLevel": 4, "tutorialData": {"Welcome": true, "Merge2": true,)"
                 R"( "Harvest1": true, "Plant1": true, "Order1": true, "Bread1": true, "BuildingButton1": true,)"
                 R"( "Merge3": true}})",
                 true);
  });
  StartGame();
  ASSERT_TRUE(Sim::TutorialController::current());
  // With the eight steps done no tutorial runs, so the one found active later can only come from
  // the clearing.
  EXPECT_FALSE(Sim::TutorialController::current()->GetActiveTutorial());

  Sim::DebugOptions::Current().Call("ClearAllData");
  Platform::Engine::Current().Step(1.0f / 60);  // the flagged crops go at the end of the frame
  // A set of positions: its size of 2 further down also proves that the two tomatoes do not share
  // a cell.
  std::set<std::pair<int, int>> cells;
  for (Sim::Entity e : Sim::RuleSupport::GamePool().GetGroup(Sim::GameMatcher::Crop())->GetEntities()) {
    // Crops already flagged for removal may still be in the group and do not belong to the new
    // farm.
    if (e.isDestroy()) continue;
    ASSERT_TRUE(e.gridElement().gridEntity.valid()) << "the tomato is on the board";
    const Sim::IntVector2 at = e.gridElement().origin;
    EXPECT_TRUE(Sim::GridUtils::TileAt(Board(), at)->isBought) << at.x << "," << at.y;
    // A crop's place is kept in three spots: its grid element, its saved data and the grid's own
    // lookup. These lines require them to agree, because a save built from one that lags would put
    // the crop elsewhere after loading.
    EXPECT_EQ(e.crop().data->gridPosition, at);
    EXPECT_EQ(ItemAt(at.x, at.y), e);
    cells.insert({at.x, at.y});
  }
  EXPECT_EQ(cells.size(), 2u);
  // The tutorial starts again from its first step in this run.
  EXPECT_TRUE(Platform::Testing::StepUntil(
      [] { return Sim::TutorialController::current()->GetActiveTutorial() == std::optional<std::string>("Welcome"); },
      60));

  Platform::Engine::Current().Pause();  // saves the player and the world
  Platform::Engine::Current().Resume();
  Restart();
  StartGame();
  const auto& player = *Sim::PlayerUtils::game()->player;
  // The seeded player had 900, so 100 shows that the cleared player was stored and not the old
  // one.
  EXPECT_EQ(player.softCurrency, 100);
  // An empty map would let the loop below pass without checking anything.
  ASSERT_FALSE(player.tutorialData.empty());
  for (const auto& [id, done] : player.tutorialData) EXPECT_FALSE(done) << id;
  // The configuration's steps carry a completed mark of their own beside the player's flags, and
  // both have to be reset.
  for (const auto& step : Sim::ConfigUtils::config()->tutorials) EXPECT_FALSE(step->isCompleted) << step->id;
  // The same board comes back: the cleared farm with its two tomatoes.
  ASSERT_NE(Sim::PlayerUtils::game()->world, nullptr);
  std::set<std::pair<int, int>> after;
  for (Sim::Entity e : Sim::RuleSupport::GamePool().GetGroup(Sim::GameMatcher::Crop())->GetEntities())
    after.insert({e.gridElement().origin.x, e.gridElement().origin.y});
  EXPECT_EQ(after, cells);
}

TEST_F(GameEntryTest, DebugOptionsAreCalledByName) {
  StartGame();
  auto& debug = Sim::DebugOptions::Current();
  struct Case {
    int type, level;
    std::string id;
    // The level that the made crop has to get, which differs from the level asked for when that is
    // out of range.
    int wantLevel;
  };
  // Tomatoes go up to level 6; the crop table's first entry is the tomato.
  const Case cases[] = {{0, 0, "tomato", 1}, {0, 20, "tomato", 6}, {1, 3, "wheat", 3}, {99, 2, "tomato", 2}};
  for (const Case& c : cases) {
    // Packs both inputs into one number for the failure message: type 1 and level 3 show as 103.
    SCOPED_TRACE(c.type * 100 + c.level);
    EXPECT_EQ(debug.Call("CropType", std::to_string(c.type)), c.type);
    debug.Call("CropLevel", std::to_string(c.level));
    auto crops = Sim::RuleSupport::GamePool().GetGroup(Sim::GameMatcher::Crop())->GetEntities();
    // Counted right before the call, so one new crop is expected whatever the earlier cases left.
    const size_t before = crops.size();
    debug.Call("CreateCrop");
    crops = Sim::RuleSupport::GamePool().GetGroup(Sim::GameMatcher::Crop())->GetEntities();
    ASSERT_EQ(crops.size(), before + 1);
    // Relies on the group listing its newest entity last.
    Sim::Entity made = crops[crops.size() - 1];
    EXPECT_EQ(made.crop().data->id, c.id);
    EXPECT_EQ(made.crop().data->level, c.wantLevel);
  }
  // Call gives an optional result, so it is dereferenced where a number is needed.
  const int lastId = *debug.Call("LastGivenOrderId");
  debug.Call("Add100XP");
  // The XP options move the order id: from n, Add100XP leads to n + 100.
  EXPECT_EQ(*debug.Call("LastGivenOrderId"), lastId + 100);
  // At the top of the integer the id stays there.
  for (const char* option : {"Add10XP", "Add1000XP"}) {
    // The id is put back to the largest integer for both options, so adding 10 and adding 1000 are
    // each tried at the limit.
    debug.Call("LastGivenOrderId", "2147483647");
    debug.Call(option);
    EXPECT_EQ(*debug.Call("LastGivenOrderId"), INT_MAX) << option;
  }
  EXPECT_EQ(debug.Call("SetCoin", "1234"), 1234);
  debug.Call("DebugMode_ON");
  EXPECT_TRUE(Sim::Main::DEBUG_MODE);
  // An unknown name and a value that is not a number fail with the same exception type, so a
  // caller has one thing to catch.
  EXPECT_THROW(debug.Call("NoSuchOption"), std::invalid_argument);
  EXPECT_THROW(debug.Call("SetCoin", "lots"), std::invalid_argument);

  debug.Call("ClearAllData");
  Platform::Engine::Current().Step(1.0f / 60);  // the flagged crops go at the end of the frame
  auto crops = Sim::RuleSupport::GamePool().GetGroup(Sim::GameMatcher::Crop())->GetEntities();
  int alive = 0;
  for (Sim::Entity e : crops) {
    // Crops flagged by the clearing are skipped, as they can still be listed.
    if (e.isDestroy()) continue;
    ++alive;
    // On a bought cell of the board, though every bought cell held a crop before.
    ASSERT_TRUE(e.gridElement().gridEntity.valid());
    EXPECT_TRUE(Sim::GridUtils::TileAt(Board(), e.gridElement().origin)->isBought);
  }
  // The four crops made above and the farm's earlier ones have gone; what lives is the pair that
  // the clearing plants.
  EXPECT_EQ(alive, 2);
  const auto& player = *Sim::PlayerUtils::game()->player;
  EXPECT_EQ(player.softCurrency, 100);
  EXPECT_EQ(player.xpLevel, 1);
  for (const auto& [id, done] : player.tutorialData) EXPECT_FALSE(done) << id;
}

}  // namespace
