// A frame of the headless host, as `wait` runs it: the engine's whole frame
// with the game's screens, on a new farm (the 7 by 7 starter board, the welcome
// done) and on a full 7 by 7 board (every tile bought, a crop on each free one).
//   BM_HostFrame/0, /1: one host frame on the starter (0) or the full (1) board.
//   BM_EngineLayerOfHostFrame/0, /1: the frame's parts in thread CPU time, the
//     median of three rounds of 300 batches of 100 frames (30,000 frames, 500 s
//     of play, 16 autosaves). The batches take turns: in one the frame runs as
//     it is, in the next the game controller reads the thread CPU clock before
//     and after its execute and cleanup passes; each batch is followed by 100
//     runs of those passes alone.
//     "frame_us": a frame, in the batches without the clock and without an
//     autosave.
//     "systems_us": the passes as they run inside the frame (the clocked
//     batches), less the cost of a clock read measured back to back. Their
//     cache misses on what the rest of the frame pushed out count here.
//     "systems_loop_us": the passes alone, run back to back (a warm cache);
//     printed for information.
//     "engine_us": frame_us - systems_us, the rest of the frame (the engine
//     layer, with the small per-frame checks of the game's other components).
//     "autosave_us": the autosaves' CPU spread over every frame (of the
//     batches without the clock).
//     On the starter board "ratio" = engine / systems (aim: at most 1, the
//     engine layer costs no more than the game's own systems).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/Host.h"
#include "app/Script.h"
#include "bench/Aim.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/entry/GameController.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/world/SaveManager.h"
#include "platform/core/Console.h"
#include "platform/scene/Engine.h"

namespace {

using namespace TarvellGames::Sowmere;

struct HostedFarm {
  std::filesystem::path data;
  std::ostringstream out;
  std::unique_ptr<Sowmere::Host::Host> host;
  GameController* game = nullptr;
  SaveManager* saves = nullptr;
  int crops = 0;

  explicit HostedFarm(bool full) {
    data = std::filesystem::temp_directory_path() / ("sowmere-host-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    Platform::Engine::Reset();
    Sowmere::Host::Options o;
    o.dataDir = data.string();
    o.assetsDir = std::string(SOWMERE_SOURCE_DIR) + "/assets";
    host = std::make_unique<Sowmere::Host::Host>(o, out);
    if (!host->Start()) return;
    std::istringstream script("tutorial-done\nframes 5\nwait 2\n");
    host->RunScript(Sowmere::Host::ParseScript(script));
    if (full) Fill();
    game = Platform::Engine::Current().scene().FindObjectOfType<GameController>();
    if (auto* o = Platform::GameObject::Find(SaveManager::OBJECT_NAME)) saves = o->GetComponent<SaveManager>();
    if (auto& pool = Pools::sharedInstance().game) crops = pool->GetGroup(GameMatcher::Crop())->count();
    Platform::Console::SetSink([](Platform::LogType, const std::string&) {});
  }
  ~HostedFarm() {
    host->Stop();
    host.reset();
    Platform::Engine::Reset();
    Platform::Console::SetSink({});
    std::filesystem::remove_all(data);
  }
  // Every tile bought and a crop on each free one, then a few seconds for the views.
  void Fill() {
    auto& pool = *Pools::sharedInstance().game;
    Entity grid = RuleSupport::GridEntityOf(pool);
    const IntVector2 size = grid.gridConfig().gridSize;
    for (int x = 0; x < size.x; ++x)
      for (int y = 0; y < size.y; ++y) {
        GridUtils::TileAt(grid, IntVector2(x, y))->isBought = true;
        if (!GridUtils::ItemAt(grid, IntVector2(x, y)).valid())
          CropUtils::CreateCropEntity(pool, IntVector2(x, y), CropUtils::CreateCropData("tomato", 2, false));
      }
    std::istringstream script("frames 5\nwait 2\n");
    host->RunScript(Sowmere::Host::ParseScript(script));
  }
  void Frame() { Platform::Engine::Current().Step(Sowmere::Host::Host::kFrameSeconds); }
  void Systems() {
    game->systems()->Execute();
    game->systems()->Cleanup();
  }
};

void BM_HostFrame(benchmark::State& state) {
  HostedFarm farm(state.range(0) == 1);
  if (!farm.game) {
    state.SkipWithError("the host did not start");
    return;
  }
  for (auto _ : state) farm.Frame();
  state.counters["crops"] = farm.crops;
}
BENCHMARK(BM_HostFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

struct Parts {
  double frame = 0, systems = 0, systemsLoop = 0, engine = 0, autosave = 0;
};

// A cycle counter read in a few nanoseconds: the thread CPU clock is a system
// call here (about a microsecond a read), too slow to time a pass of a frame.
double Ticks() {
#if defined(__x86_64__) || defined(__i386__)
  return static_cast<double>(__rdtsc());
#else
  return static_cast<double>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

// What reading the ticks twice adds to the ticks between the reads.
double TicksReadCost() {
  constexpr int kReads = 100000;
  double sum = 0;
  for (int i = 0; i < kReads; ++i) {
    const double a = Ticks();
    sum += Ticks() - a;
  }
  return sum / kReads;
}

Parts Round(HostedFarm& farm, int batches) {
  constexpr int kBatch = 100;
  double plain = 0, saving = 0, loop = 0, clockedCpu = 0, clockedTicks = 0;
  int plainBatches = 0, savingBatches = 0, clockedBatches = 0;
  GameController::PassClock clock;
  clock.now = &Ticks;
  for (int b = 0; b < batches; ++b) {
    const bool clocked = b % 2 == 1;
    farm.game->passClock(clocked ? &clock : nullptr);
    const float timer = farm.saves ? farm.saves->timer : 0.0f;
    const double passTicks = clock.elapsed;
    const auto passes = clock.passes;
    const double k0 = Ticks();
    const double t0 = Bench::ThreadCpuSeconds();
    for (int i = 0; i < kBatch; ++i) farm.Frame();
    const double t1 = Bench::ThreadCpuSeconds();
    const double k1 = Ticks();
    farm.game->passClock(nullptr);
    for (int i = 0; i < kBatch; ++i) farm.Systems();
    const double t2 = Bench::ThreadCpuSeconds();
    loop += t2 - t1;
    // The autosave restarts its timer.
    const bool saved = farm.saves && farm.saves->timer < timer;
    if (clocked) {
      ++clockedBatches;
      if (saved) {
        // Its frames are not plain ones.
        clock.elapsed = passTicks;
        clock.passes = passes;
      } else {
        clockedCpu += t1 - t0;
        clockedTicks += k1 - k0;
      }
    } else if (saved) {
      saving += t1 - t0;
      ++savingBatches;
    } else {
      plain += t1 - t0;
      ++plainBatches;
    }
  }
  const double readCost = TicksReadCost();
  Parts p;
  p.frame = plainBatches > 0 ? plain / (plainBatches * kBatch) : 0.0;
  // The passes' share of the clocked frames' ticks, in the CPU time those frames took.
  if (clock.passes > 0 && clockedTicks > 0)
    p.systems = (clock.elapsed - clock.passes * readCost) / clockedTicks * clockedCpu / clock.passes;
  p.systemsLoop = loop / (static_cast<double>(batches) * kBatch);
  p.engine = p.frame - p.systems;
  // Over the batches without the clock, which saved as often as the others.
  const int unclocked = batches - clockedBatches;
  if (unclocked > 0)
    p.autosave = (saving - savingBatches * kBatch * p.frame) / (static_cast<double>(unclocked) * kBatch);
  return p;
}

void BM_EngineLayerOfHostFrame(benchmark::State& state) {
  const bool full = state.range(0) == 1;
  HostedFarm farm(full);
  if (!farm.game) {
    state.SkipWithError("the host did not start");
    return;
  }
  std::array<Parts, 3> rounds;
  for (auto _ : state)
    for (auto& r : rounds) r = Round(farm, 300);
  auto median = [&](double Parts::*field) {
    std::array<double, 3> v{rounds[0].*field, rounds[1].*field, rounds[2].*field};
    std::sort(v.begin(), v.end());
    return v[1];
  };
  const double engine = median(&Parts::engine), systems = median(&Parts::systems);
  state.counters["frame_us"] = median(&Parts::frame) * 1e6;
  state.counters["systems_us"] = systems * 1e6;
  state.counters["systems_loop_us"] = median(&Parts::systemsLoop) * 1e6;
  state.counters["engine_us"] = engine * 1e6;
  state.counters["autosave_us"] = median(&Parts::autosave) * 1e6;
  state.counters["crops"] = farm.crops;
  if (!full)
    Bench::ReportAim(state, "starter board: engine layer / game's systems (CPU per frame)",
                     systems > 0 ? engine / systems : 0.0, Bench::Aim::AtMost, 1.0);
}
BENCHMARK(BM_EngineLayerOfHostFrame)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
