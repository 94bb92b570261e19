// A frame of the headless host on a new farm (the 7 by 7 starter board, the
// welcome done), as `wait` runs it: the engine's whole frame with the game's
// screens, against the game's systems alone (the execute and cleanup passes
// the game controller runs in that frame).
//   BM_HostFrame: one host frame.
//   BM_SystemsShareOfHostFrame: frames in turn with a run of the systems
//     alone; "ratio" = systems / frame (aim: at least 0.25, the engine's own
//     work at most three times the game's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/Host.h"
#include "app/Script.h"
#include "bench/Aim.h"
#include "game/simulation/entry/GameController.h"
#include "platform/Console.h"
#include "platform/Engine.h"

namespace {

using Clock = std::chrono::steady_clock;

struct HostedFarm {
  std::filesystem::path data;
  std::ostringstream out;
  std::unique_ptr<Sowmere::Host::Host> host;
  TarvellGames::Sowmere::GameController* game = nullptr;

  HostedFarm() {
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
    game = Platform::Engine::Current().scene().FindObjectOfType<TarvellGames::Sowmere::GameController>();
    Platform::Console::SetSink([](Platform::LogType, const std::string&) {});
  }
  ~HostedFarm() {
    host->Stop();
    host.reset();
    Platform::Engine::Reset();
    Platform::Console::SetSink({});
    std::filesystem::remove_all(data);
  }
  void Frame() { Platform::Engine::Current().Step(Sowmere::Host::Host::kFrameSeconds); }
  void Systems() {
    game->systems()->Execute();
    game->systems()->Cleanup();
  }
};

void BM_HostFrame(benchmark::State& state) {
  HostedFarm farm;
  if (!farm.game) {
    state.SkipWithError("the host did not start");
    return;
  }
  for (auto _ : state) farm.Frame();
}
BENCHMARK(BM_HostFrame)->Unit(benchmark::kMicrosecond);

void BM_SystemsShareOfHostFrame(benchmark::State& state) {
  HostedFarm farm;
  if (!farm.game) {
    state.SkipWithError("the host did not start");
    return;
  }
  double frame = 0, systems = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    farm.Frame();
    auto t1 = Clock::now();
    farm.Systems();
    auto t2 = Clock::now();
    frame += std::chrono::duration<double>(t1 - t0).count();
    systems += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["frame_us"] = frame / static_cast<double>(state.iterations()) * 1e6;
  state.counters["systems_us"] = systems / static_cast<double>(state.iterations()) * 1e6;
  Bench::ReportAim(state, "game's systems / host frame", frame > 0 ? systems / frame : 0.0, Bench::Aim::AtLeast,
                   0.25);
}
BENCHMARK(BM_SystemsShareOfHostFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
