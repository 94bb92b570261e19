// Loading the whole configuration (variant table and the ten balance files into
// their records) against parsing the same files into JSON alone.
// BM_LoadVersusParse reports the ratio (aim: at most 1.5).
#include <benchmark/benchmark.h>

#include "bench/Aim.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/simulation/config/ConfigFactory.h"
#include "platform/Console.h"
#include "platform/Resources.h"

using namespace TarvellGames::Sowmere;

namespace {

struct Setup {
  Setup() {
    Platform::Resources::SetRoot(std::string(SOWMERE_SOURCE_DIR) + "/assets");
    Platform::Console::SetSink([](Platform::LogType, const std::string&) {});  // quiet
  }
};

void ParseOnly() {
  auto table = nlohmann::ordered_json::parse(*Platform::Resources::LoadText("Data/data_variants"));
  std::string folder = table["defaultFolder"].get<std::string>();
  for (const auto& name : ConfigFactory::FileNames()) {
    auto j = nlohmann::ordered_json::parse(*Platform::Resources::LoadText(ConfigFactory::GetDataPath(folder, name)));
    benchmark::DoNotOptimize(j);
  }
}

void BM_LoadConfig(benchmark::State& state) {
  static Setup setup;
  for (auto _ : state) benchmark::DoNotOptimize(ConfigFactory::Create(""));
}
BENCHMARK(BM_LoadConfig)->Unit(benchmark::kMicrosecond);

void BM_ParseJsonOnly(benchmark::State& state) {
  static Setup setup;
  for (auto _ : state) ParseOnly();
}
BENCHMARK(BM_ParseJsonOnly)->Unit(benchmark::kMicrosecond);

void BM_LoadVersusParse(benchmark::State& state) {
  static Setup setup;
  using Clock = std::chrono::steady_clock;
  double load = 0, parse = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(ConfigFactory::Create(""));
    auto t1 = Clock::now();
    ParseOnly();
    auto t2 = Clock::now();
    double l = std::chrono::duration<double>(t1 - t0).count();
    load += l;
    parse += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(l);
  }
  Bench::ReportAim(state, "configuration load / bare parse", parse > 0 ? load / parse : 0.0, Bench::Aim::AtMost,
                   1.5);
}
BENCHMARK(BM_LoadVersusParse)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
