// Loading the whole configuration (variant table and the ten balance files into
// their records) against parsing the same files into JSON alone.
// BM_LoadVersusParse reports the ratio of their thread CPU times (aim: at most 1.5).
#include <benchmark/benchmark.h>

#include "bench/Aim.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/simulation/config/ConfigFactory.h"
#include "platform/core/Console.h"
#include "platform/scene/Resources.h"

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
  Bench::Timing load, parse;
  for (auto _ : state) {
    state.SetIterationTime(load.Add([] { benchmark::DoNotOptimize(ConfigFactory::Create("")); }));
    parse.Add(ParseOnly);
  }
  Bench::ReportAim(state, "configuration load / bare parse", load, parse, Bench::Aim::AtMost, 1.5);
}
BENCHMARK(BM_LoadVersusParse)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
