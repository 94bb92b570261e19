// A process that saves the world and the player again and again is killed at
// random moments (SIGKILL); the next start must always read a whole world and
// a whole player, the last ones saved or the ones before, never a damaged or
// an empty one. The store is the game's: the platform preferences with the
// SQLite shadow store, in the test's data directory.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "framework/persistence/SqlitePrefsAdapter.h"
#include "framework/persistence/sqlite/SqliteUtilities.h"
#include "game/simulation/orders/OrderProvider.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/ProductUtils.h"
#include "game/simulation/tasks/ComponentTaskController.h"
#include "game/simulation/tests/GameLoopTestSupport.h"
#include "game/simulation/world/SaveManager.h"

namespace {

using namespace GameLoopTesting;

constexpr int kRounds = 50;

class TaskHost : public Platform::Component {};
constexpr int kPerRound = 1000000;  // a round's saves carry markers round * kPerRound + n

class SaveCrashTest : public GameLoopFixture {
 protected:
  // The store as the game makes it: the preferences, then the SQLite shadow store.
  static std::shared_ptr<Db::PersistencyService> GameStore() {
    return std::make_shared<Db::PersistencyService>(std::vector<std::shared_ptr<Db::IDataStoreAdapter>>{
        std::make_shared<Db::PlatformPrefsAdapter>(false, ""), std::make_shared<Db::SqlitePrefsAdapterFuture>()});
  }
  // A new process: a fresh engine (its preferences read from the file) and a new store.
  void StartProcess() {
    Platform::Engine::Reset();
    ServiceLocator::ResetForTests();
    db = GameStore();
    ServiceLocator::Instance().LoadServices(ServiceBatch().Add<Db::IPersistencyService>(db));
  }
  // Kills the child and waits for it: it ends by the signal, never cleanly.
  static void Kill(pid_t child) {
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  // The next start: the world and the player the killed process left, read as the game reads them.
  std::pair<std::shared_ptr<WorldData>, std::shared_ptr<PlayerData>> Restart() {
    StartProcess();
    auto world = WorldUtils::Load();
    return {world, PlayerUtils::Load()};
  }
};

// The child's whole life: its own store (no connection is carried across the
// fork), then save, change the markers and save again, until killed. After
// each pair of saves it writes a byte to `saved`, so that the parent can kill
// it after a chosen number of saves however slowly the child starts.
[[noreturn]] void SaveForever(int round, const std::shared_ptr<PlayerData>& player, const std::shared_ptr<TileData>& tile,
                              const std::shared_ptr<Db::PersistencyService>& store, int saved) {
  Platform::Console::SetSink([](Platform::LogType, const std::string&) {});
  ServiceLocator::Instance().LoadServices(ServiceBatch().Add<Db::IPersistencyService>(store));
  for (int n = 1;; ++n) {
    player->softCurrency = round * kPerRound + n;
    PlayerUtils::Save();
    tile->price = round * kPerRound + n;
    (void)WorldUtils::Save();  // killed at any moment; the parent reads what reached the disk
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(saved, &byte, 1);  // non-blocking: a full pipe is fine
  }
}

// The game's own save: player and world together, until killed.
[[noreturn]] void SaveGameForever(int round, const std::shared_ptr<PlayerData>& player,
                                  const std::shared_ptr<TileData>& tile,
                                  const std::shared_ptr<Db::PersistencyService>& store, int saved) {
  Platform::Console::SetSink([](Platform::LogType, const std::string&) {});
  ServiceLocator::Instance().LoadServices(ServiceBatch().Add<Db::IPersistencyService>(store));
  for (int n = 1;; ++n) {
    player->softCurrency = round * kPerRound + n;
    tile->price = round * kPerRound + n;
    SaveManager::SaveGame();
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(saved, &byte, 1);
  }
}

// The text of a row of the shadow file, as another connection reads it.
std::string ShadowText(const std::string& key) {
  const std::string path = Db::SqliteUtilities::GetPathToDatabaseFile(Db::SqlitePrefsAdapter::DB_NAME);
  sqlite3* raw = nullptr;
  sqlite3_stmt* st = nullptr;
  std::string text = "(none)";
  if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(raw, "SELECT stringValue FROM KeyValuePair WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  }
  sqlite3_finalize(st);
  sqlite3_close(raw);
  return text;
}

// The game's save is one commit of the shadow store as well: while the world
// is written, another connection still finds the player of the save before.
TEST_F(SaveCrashTest, AGameSaveIsOneCommitOfTheShadowStore) {
  StartProcess();
  InitializeWorld();
  SessionUtils::InitSessionData();
  player->softCurrency = 1;
  ASSERT_TRUE(SaveManager::SaveGame());
  const std::string before = ShadowText(PlayerUtils::PLAYER_KEY);
  ASSERT_EQ(before, db->GetString(PlayerUtils::PLAYER_KEY, ""));
  std::string whileTheWorldIsWritten;
  auto key = db->Broadcaster().AddListener(WorldUtils::WORLD_KEY,
                                           [&](auto&&...) { whileTheWorldIsWritten = ShadowText(PlayerUtils::PLAYER_KEY); });
  player->softCurrency = 2;
  ASSERT_TRUE(SaveManager::SaveGame());
  db->Broadcaster().RemoveListener(WorldUtils::WORLD_KEY, key);
  EXPECT_EQ(whileTheWorldIsWritten, before);
  EXPECT_NE(ShadowText(PlayerUtils::PLAYER_KEY), before);
  EXPECT_EQ(ShadowText(PlayerUtils::PLAYER_KEY), db->GetString(PlayerUtils::PLAYER_KEY, ""));
  EXPECT_EQ(ShadowText(WorldUtils::WORLD_KEY), db->GetString(WorldUtils::WORLD_KEY, ""));
}

TEST_F(SaveCrashTest, AKilledGameSaveNeverTearsThePlayerFromTheWorld) {
  StartProcess();
  InitializeWorld();
  SessionUtils::InitSessionData();
  const auto marked = Board().grid().tiles.at(0, 0).tile().data;
  marked->price = 0;
  player->softCurrency = 0;
  ASSERT_TRUE(SaveManager::SaveGame());

  std::mt19937 random(20261228);
  std::uniform_int_distribution<int> savesBeforeKill(0, 3);
  std::uniform_int_distribution<int> extraMicroseconds(0, 3000);
  int last = 0, roundsWithNewSaves = 0;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE(round);
    int saved[2];
    ASSERT_EQ(pipe(saved), 0);
    ASSERT_EQ(fcntl(saved[1], F_SETFL, O_NONBLOCK), 0);
    ServiceLocator::ResetForTests();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(saved[0]);
      SaveGameForever(round, player, marked, GameStore(), saved[1]);
    }
    close(saved[1]);
    int acknowledged = 0;
    for (int saves = savesBeforeKill(random); saves > 0; --saves) {
      char byte = 0;
      ASSERT_EQ(read(saved[0], &byte, 1), 1);
      ++acknowledged;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(extraMicroseconds(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    close(saved[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    StartProcess();
    auto world = WorldUtils::Load();
    auto loaded = PlayerUtils::Load();
    ASSERT_TRUE(world);
    ASSERT_TRUE(loaded);
    auto first = std::find_if(world->tiles.begin(), world->tiles.end(),
                              [](const auto& t) { return t->position == IntVector2(0, 0); });
    ASSERT_NE(first, world->tiles.end());
    // One save: the player and the world of the same step, never older than the last one acknowledged.
    EXPECT_EQ((*first)->price, loaded->softCurrency);
    const int step = loaded->softCurrency;
    EXPECT_TRUE(step == last || step / kPerRound == round) << step;
    if (acknowledged > 0) {
      EXPECT_GE(step, round * kPerRound + acknowledged) << step;
    }
    if (step != last) ++roundsWithNewSaves;
    last = step;
    capture->Clear();
  }
  EXPECT_GT(roundsWithNewSaves, kRounds / 5);
}

TEST_F(SaveCrashTest, AKilledSaveLeavesAWholeWorldAndPlayer) {
  StartProcess();
  InitializeWorld();
  const auto marked = Board().grid().tiles.at(0, 0).tile().data;
  marked->price = 0;
  player->softCurrency = 0;
  PlayerUtils::Save();
  ASSERT_TRUE(WorldUtils::Save());

  capture->Clear();
  std::mt19937 random(20261227);
  // A kill after 0 to 3 whole pairs of saves, then at a moment within the next ones.
  std::uniform_int_distribution<int> savesBeforeKill(0, 3);
  std::uniform_int_distribution<int> extraMicroseconds(0, 3000);
  int lastGold = 0, lastMarker = 0, roundsWithNewSaves = 0;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE(round);
    int saved[2];
    ASSERT_EQ(pipe(saved), 0);
    ASSERT_EQ(fcntl(saved[1], F_SETFL, O_NONBLOCK), 0);
    ServiceLocator::ResetForTests();  // the store closes before the fork
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(saved[0]);
      SaveForever(round, player, marked, GameStore(), saved[1]);
    }
    close(saved[1]);
    for (int pairs = savesBeforeKill(random); pairs > 0; --pairs) {
      char byte = 0;
      ASSERT_EQ(read(saved[0], &byte, 1), 1);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(extraMicroseconds(random)));
    close(saved[0]);
    ASSERT_NO_FATAL_FAILURE(Kill(child));

    // The next start reads what the killed process left.
    auto [world, loaded] = Restart();
    ASSERT_TRUE(world);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(db->HasKey(WorldUtils::WORLD_BACKUP_KEY));
    EXPECT_FALSE(db->HasKey(PlayerUtils::PLAYER_BACKUP_KEY));
    EXPECT_FALSE(Logged("Creating default player"));
    EXPECT_EQ(world->tiles.size(), 49u);
    EXPECT_EQ(world->crops.size(), 4u);
    auto first = std::find_if(world->tiles.begin(), world->tiles.end(),
                              [](const auto& t) { return t->position == IntVector2(0, 0); });
    ASSERT_NE(first, world->tiles.end());
    const int marker = (*first)->price, gold = loaded->softCurrency;
    // Each is the one saved before this round or one of this round's.
    EXPECT_TRUE(marker == lastMarker || marker / kPerRound == round) << marker;
    EXPECT_TRUE(gold == lastGold || gold / kPerRound == round) << gold;
    if (gold != lastGold || marker != lastMarker) ++roundsWithNewSaves;
    lastGold = gold;
    lastMarker = marker;
    capture->Clear();
  }
  // The kills came at many moments: before the first save of a round and between saves.
  EXPECT_GT(roundsWithNewSaves, kRounds / 5);
  EXPECT_LT(roundsWithNewSaves, kRounds);
}

// A harvest, then one of the game's flushes of its state, then a kill before
// any other save: the restart finds the harvest in the stock or on its crop,
// never in both.
TEST_F(SaveCrashTest, AKillAfterAFlushNeverLeavesAHarvestInStockAndOnItsCrop) {
  struct Case {
    const char* what;
    int stockAfter;  // the harvest of 3, less what the flush's cause took
    std::function<void()> flush;
  };
  std::shared_ptr<OrderProvider> orders;
  std::unique_ptr<TutorialController> tutorial;
  auto step = std::make_shared<TutorialData>();
  step->id = "Welcome";
  step->type = "game";
  config->tutorials = {step};
  const Case cases[] = {
      {"an order filled from the harvest", 2, [&] { ASSERT_TRUE(orders->tryCompleteQuest(77)); }},
      {"a finished tutorial step", 3, [&] { tutorial->CompleteTutorial(*config->tutorials.at(0)); }},
      {"the game's save", 3, [] { ASSERT_TRUE(SaveManager::SavePlayerAndWorld()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartProcess();
    db->DeleteAll();
    ReloadGame();
    InitializeWorld();
    SessionUtils::InitSessionData();
    auto& host = Platform::GameObject::Create("OrderHost").AddComponent<TaskHost>();
    orders = std::make_shared<OrderProvider>(std::make_shared<ComponentTaskController>(host.ref<Platform::Component>()));
    tutorial = std::make_unique<TutorialController>(config->tutorials);
    auto order = std::make_shared<OrderData>();
    order->id = 77;
    order->requirements["tomato"] = 1;
    order->rewardGold = 5;
    order->rewardXp = 1;
    player->orders->activeOrders.push_back(order);
    Entity crop = GridUtils::ItemAt(Board(), IntVector2(3, 3));
    ASSERT_TRUE(crop.valid() && crop.hasCrop());
    crop.crop().data->fruitAmount = 3;
    ASSERT_TRUE(SaveManager::SaveGame());  // the last autosave: 3 fruit on the crop, none in stock

    int saved[2];
    ASSERT_EQ(pipe(saved), 0);
    ServiceLocator::ResetForTests();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(saved[0]);
      Platform::Console::SetSink([](Platform::LogType, const std::string&) {});
      ServiceLocator::Instance().LoadServices(ServiceBatch().Add<Db::IPersistencyService>(GameStore()));
      CropUtils::HarvestCrop(crop);
      c.flush();
      const char byte = ProductUtils::GetNumberOfProduct("tomato") == c.stockAfter ? 1 : 0;
      [[maybe_unused]] const ssize_t ignored = write(saved[1], &byte, 1);
      for (;;) pause();
    }
    close(saved[1]);
    char byte = 0;
    ASSERT_EQ(read(saved[0], &byte, 1), 1);
    EXPECT_EQ(byte, 1) << "the flush ran on the harvest";
    close(saved[0]);
    ASSERT_NO_FATAL_FAILURE(Kill(child));

    auto [world, loaded] = Restart();
    ASSERT_TRUE(world);
    ASSERT_TRUE(loaded);
    auto onBoard = std::find_if(world->crops.begin(), world->crops.end(),
                                [](const auto& crop) { return crop->gridPosition == IntVector2(3, 3); });
    ASSERT_NE(onBoard, world->crops.end());
    const auto stock = loaded->products.find("tomato");
    EXPECT_EQ(stock == loaded->products.end() || !stock->second ? 0 : stock->second->amount, c.stockAfter);
    EXPECT_EQ((*onBoard)->fruitAmount, 0) << "the harvest is still on its crop";
    tutorial.reset();
    orders.reset();
    capture->Clear();
  }
}

}  // namespace
