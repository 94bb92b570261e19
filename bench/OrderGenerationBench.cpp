// Generating one customer order for a player who has every crop, building and
// animal unlocked (the shipped balance, level 50, order 200 onwards, one of
// each on the board and some of every product in stock), against one weighted
// draw over the same candidates (every product).
//   BM_GenerateOrder: one OrderProvider::generate, the order types taking
//     turns as the order numbers run on.
//   BM_WeightedDraw: one Util::weightedRandom over every product.
//   BM_GenerateVersusDraw: both in turn; "ratio" = generation / draw.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/core/context/Context.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/persistence/PersistencyService.h"
#include "framework/persistence/PlatformPrefsAdapter.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/orders/OrderProvider.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/values/Util.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/config/ConfigFactory.h"
#include "platform/core/Console.h"
#include "platform/device/Device.h"
#include "platform/core/Random.h"
#include "platform/scene/Resources.h"

using namespace TarvellGames::Sowmere;
using namespace TarvellGames::Framework::Services;
using namespace TarvellGames::Framework::Services::Database;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFirstOrderId = 200;

struct Setup {
  Setup() {
    Platform::Console::SetSink([](Platform::LogType, const std::string&) {});  // quiet
    Platform::Resources::SetRoot(std::string(SOWMERE_SOURCE_DIR) + "/assets");
    std::string pattern = (std::filesystem::temp_directory_path() / "sowmere-orders-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    Platform::Device::SetDataPath(folder);
    Platform::Random::InitState(7);
    db = std::make_shared<PersistencyService>(
        std::vector<std::shared_ptr<IDataStoreAdapter>>{std::make_shared<PlatformPrefsAdapter>(false, "")});
    ServiceLocator::Instance().LoadServices(ServiceBatch().Add<IPersistencyService>(db));

    config = ConfigFactory::Create("");
    auto game = std::make_shared<GameData>();
    game->player = PlayerFactory::CreateDefault();
    player = game->player;
    player->xpLevel = 50;
    player->orders->lastGivenOrderId = kFirstOrderId;
    using TarvellGames::Framework::Context::ContextBuilder;
    ContextBuilder::Create().BeginContext(ConfigUtils::CONTEXT_NAME).PutData(ConfigUtils::DATA_KEY, config, true);
    ContextBuilder::Create().BeginContext(PlayerUtils::CONTEXT_NAME).PutData(PlayerUtils::DATA_KEY, game, true);

    // One of everything on the board, and some of every product in stock.
    Pools::sharedInstance().SetAllPools();
    Pool& pool = *Pools::sharedInstance().game;
    for (const auto& [id, crop] : config->crops) {
      auto data = std::make_shared<CropGridData>();
      data->id = id;
      data->level = 2;
      pool.CreateEntity().AddCrop(data);
    }
    for (const auto& [id, building] : config->buildings) {
      auto data = std::make_shared<BuildingGridData>();
      data->id = id;
      data->level = 1;
      pool.CreateEntity().AddBuilding(0.0f, data);
    }
    for (const auto& [id, animal] : config->animals) {
      auto data = std::make_shared<AnimalGridData>();
      data->id = id;
      data->level = 1;
      pool.CreateEntity().AddAnimal(data);
    }
    int amount = 0;
    for (const auto& [id, product] : config->products) {
      auto entry = std::make_shared<ProductData>();
      entry->id = id;
      entry->amount = (amount += 7) % 40;
      player->products[id] = entry;
      weights[id] = 1 + entry->amount;
    }
    orders = std::make_shared<OrderProvider>(nullptr);
  }
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  // The next order of the cycle: ids 201-215 give every type its turn.
  void GenerateOne() {
    player->orders->activeOrders.clear();
    player->orders->lastGivenOrderId = kFirstOrderId + (next++ % 15);
    orders->generate();
  }

  std::string folder;
  std::shared_ptr<PersistencyService> db;
  std::shared_ptr<ConfigData> config;
  std::shared_ptr<PlayerData> player;
  std::shared_ptr<OrderProvider> orders;
  Dictionary<int> weights;
  int next = 0;
};

Setup& Get() {
  static Setup setup;
  return setup;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_GenerateOrder(benchmark::State& state) {
  auto& s = Get();
  for (auto _ : state) s.GenerateOne();
}
BENCHMARK(BM_GenerateOrder)->Unit(benchmark::kMicrosecond);

void BM_WeightedDraw(benchmark::State& state) {
  auto& s = Get();
  for (auto _ : state) benchmark::DoNotOptimize(Util::weightedRandom(s.weights));
}
BENCHMARK(BM_WeightedDraw);

void BM_GenerateVersusDraw(benchmark::State& state) {
  auto& s = Get();
  double generate = 0, draw = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    s.GenerateOne();
    auto t1 = Clock::now();
    for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(Util::weightedRandom(s.weights));
    auto t2 = Clock::now();
    generate += Seconds(t0, t1);
    draw += Seconds(t1, t2) / 100.0;
    state.SetIterationTime(Seconds(t0, t1));
  }
  state.counters["ratio"] = draw > 0 ? generate / draw : 0.0;
}
BENCHMARK(BM_GenerateVersusDraw)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
