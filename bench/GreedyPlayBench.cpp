// The greedy player of the balance test playing the shipped balance through
// the game module, reported as game seconds played per wall-clock second.
//   BM_GreedyPlay: ten minutes of play (one-second frames) per iteration,
//     on one farm that grows as the iterations run on; "game_s_per_wall_s"
//     is the speed.
//   BM_GreedyPlaySixHours: one whole six-hour session from a new farm, with
//     the level reached, the dead ends met and the play minute at which the
//     last unlock level came, and the speed (aim: at least 1000x real time).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/Aim.h"
#include "game/simulation/tests/GreedyPlayer.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Settings.h"

namespace {

constexpr double kIterationSeconds = 600;

// A fresh engine over a temporary data folder and the shipped assets.
struct World {
  World() {
    Platform::Resources::SetRoot(std::string(SOWMERE_SOURCE_DIR) + "/assets");
    Platform::Settings::Set("debugBuild", "false");
    std::string pattern = (std::filesystem::temp_directory_path() / "sowmere-greedy-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    Platform::Device::SetDataPath(folder);
    Platform::Engine::Reset();
  }
  ~World() {
    Platform::Engine::Reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::string folder;
};

void BM_GreedyPlay(benchmark::State& state) {
  World world;
  auto farm = std::make_unique<GreedyPlay::GreedyFarm>();
  double played = 0;
  for (auto _ : state) {
    farm->PlayFor(kIterationSeconds);
    played += kIterationSeconds;
  }
  state.counters["game_s_per_wall_s"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
  state.counters["level"] = farm->player().xpLevel;
  farm.reset();
}
BENCHMARK(BM_GreedyPlay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GreedyPlaySixHours(benchmark::State& state) {
  double played = 0, wall = 0, cpu = 0;
  int level = 0, failures = 0, topAt = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = Bench::ThreadCpuSeconds();
    World world;
    GreedyPlay::GreedyFarm farm;
    auto result = farm.Play(GreedyPlay::Options{});
    played += result.playedSeconds;
    level = result.level;
    failures = static_cast<int>(result.failures.size());
    if (result.topLevel >= 2 && result.levelUpAt.size() >= static_cast<size_t>(result.topLevel - 1))
      topAt = static_cast<int>(result.levelUpAt[static_cast<size_t>(result.topLevel - 2)] / 60);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += Bench::ThreadCpuSeconds() - cpuStart;
  }
  char note[48];
  std::snprintf(note, sizeof note, "wall; %.0fx of CPU time", cpu > 0 ? played / cpu : 0.0);
  Bench::ReportAim(state, "game time / wall time", wall > 0 ? played / wall : 0.0, Bench::Aim::AtLeast, 1000.0, "x",
                   note);
  state.counters["game_s_per_wall_s"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
  state.counters["level"] = level;
  state.counters["failures"] = failures;
  state.counters["top_level_minute"] = topAt;
}
BENCHMARK(BM_GreedyPlaySixHours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
