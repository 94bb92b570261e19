// The game loop on full boards, and the world's save and load.
//   BM_Frame/7, BM_Frame/30: one frame of the whole schedule (every system's
//     execute and cleanup pass) on a 7 by 7 and a 30 by 30 board, every tile
//     bought and holding a crop ("items").
//   BM_FrameRatio: both boards in turn, 2,000 frames each in thread CPU time;
//     "frameRatio" = 30x30 frame / 7x7 frame, beside "itemRatio" = 900 / 49;
//     "ratio" = the first over the second (aim: at most 1.25, the frame grows
//     no faster than its items); "small_us", "large_us": each board's frame.
//   BM_WorldLoad: WorldUtils::Load of the full 30 by 30 board through the
//     persistency service; "ratio" = its thread CPU time / a bare parse of
//     the same JSON text with nlohmann (aim: at most 2).
//   BM_WorldText: the save's text alone (record to JSON text, no store), as a
//     ratio of CPU time to a bare dump of the same tree. The save with its
//     stores is timed by bench/PersistenceBench.cpp (the game's autosave).
#include <benchmark/benchmark.h>

#include "bench/Aim.h"
#include "bench/FullBoard.h"
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "framework/core/context/Context.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/persistence/PersistencyService.h"
#include "framework/persistence/PlatformPrefsAdapter.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/config/ConfigFactory.h"
#include "game/simulation/systems/GameSchedule.h"
#include "game/simulation/world/WorldUtils.h"
#include "platform/core/Console.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/core/Random.h"
#include "platform/scene/Resources.h"

using namespace TarvellGames::Sowmere;
using namespace TarvellGames::Framework::Services;
using namespace TarvellGames::Framework::Services::Database;

namespace {

using Game = Bench::FullBoard;

struct Setup {
  Setup() {
    Platform::Console::SetSink([](Platform::LogType, const std::string&) {});  // quiet
    Platform::Resources::SetRoot(std::string(SOWMERE_SOURCE_DIR) + "/assets");
    std::string pattern = (std::filesystem::temp_directory_path() / "sowmere-loop-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    Platform::Device::SetDataPath(folder);
    Platform::Random::InitState(7);
    db = std::make_shared<PersistencyService>(
        std::vector<std::shared_ptr<IDataStoreAdapter>>{std::make_shared<PlatformPrefsAdapter>(false, "")});
    ServiceLocator::Instance().LoadServices(ServiceBatch().Add<IPersistencyService>(db));
    // A frame time for the systems to read.
    Platform::Engine::Current().Step(1.0f / 60.0f);
  }
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::string folder;
  std::shared_ptr<PersistencyService> db;
};

Setup& Get() {
  static Setup setup;
  return setup;
}

void BM_Frame(benchmark::State& state) {
  Get();
  Game game(static_cast<int>(state.range(0)));
  for (auto _ : state) game.Frame();
  state.counters["items"] = game.items;
}
BENCHMARK(BM_Frame)->Arg(7)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_FrameRatio(benchmark::State& state) {
  Get();
  double small = 0, large = 0;
  int smallItems = 0, largeItems = 0;
  for (auto _ : state) {
    state.PauseTiming();
    constexpr int kFrames = 2000;
    Game a(7);
    smallItems = a.items;
    double t0 = Bench::ThreadCpuSeconds();
    for (int i = 0; i < kFrames; ++i) a.Frame();
    small += (Bench::ThreadCpuSeconds() - t0) / kFrames;
    Game b(30);
    largeItems = b.items;
    t0 = Bench::ThreadCpuSeconds();
    for (int i = 0; i < kFrames; ++i) b.Frame();
    large += (Bench::ThreadCpuSeconds() - t0) / kFrames;
    state.ResumeTiming();
  }
  const double frameRatio = small > 0 ? large / small : 0.0;
  const double itemRatio = smallItems > 0 ? static_cast<double>(largeItems) / smallItems : 0.0;
  state.counters["frameRatio"] = frameRatio;
  state.counters["itemRatio"] = itemRatio;
  state.counters["small_us"] = small / static_cast<double>(state.iterations()) * 1e6;
  state.counters["large_us"] = large / static_cast<double>(state.iterations()) * 1e6;
  Bench::ReportAim(state, "frame growth / item growth", itemRatio > 0 ? frameRatio / itemRatio : 0.0,
                   Bench::Aim::AtMost, 1.25);
}
BENCHMARK(BM_FrameRatio)->Iterations(3)->Unit(benchmark::kMillisecond);

// The stored text of the full 30 by 30 board.
std::string SavedText(Game&) {
  if (!WorldUtils::Save()) throw std::runtime_error("The world was not saved.");
  return Get().db->GetString(WorldUtils::WORLD_KEY, "");
}

// The save's own work without the store: the world record from the entities
// and its text, against the bare dump.
void BM_WorldText(benchmark::State& state) {
  Get();
  Game game(30);
  const auto tree = nlohmann::ordered_json::parse(SavedText(game));
  auto world = PlayerUtils::game()->world;
  Bench::Timing text, dump;
  for (auto _ : state) {
    state.SetIterationTime(text.Add([&] { benchmark::DoNotOptimize(WorldUtils::ToJson(*world)); }));
    dump.Add([&] { benchmark::DoNotOptimize(tree.dump()); });
  }
  state.counters["ratio"] = dump.cpu > 0 ? text.cpu / dump.cpu : 0.0;
  state.counters["wall_ratio"] = dump.wall > 0 ? text.wall / dump.wall : 0.0;
}
BENCHMARK(BM_WorldText)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_WorldLoad(benchmark::State& state) {
  Get();
  Game game(30);
  const std::string text = SavedText(game);
  Get().db->SetBool(WorldUtils::MIGRATION_KEY, true, true);
  Bench::Timing load, parse;
  for (auto _ : state) {
    state.SetIterationTime(load.Add([] { benchmark::DoNotOptimize(WorldUtils::Load()); }));
    parse.Add([&] { benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text)); });
  }
  Bench::ReportAim(state, "world load / bare parse", load, parse, Bench::Aim::AtMost, 2.0);
}
BENCHMARK(BM_WorldLoad)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
