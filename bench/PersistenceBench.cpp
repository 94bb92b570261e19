// The persistency service as the game wires it (platform preferences, then the
// SQLite shadow store), each measure side by side with its bare counterpart in
// the same run, on the same disk:
//   BM_CachedTypedRead: one GetString of a 2 KB text the cache holds
//     ("read_ns"; aim: at most 100 ns).
//   BM_WriteVersusBareInsert: one SetString of that text with its save through
//     both stores, against a bare SQLite INSERT OR REPLACE of the same row
//     through a prepared statement ("ratio"; aim: at most 1.5).
//   BM_WorldSaveVersusDump: WorldUtils::Save of a full 30 by 30 board (every
//     tile bought and holding a crop) through the preferences store, against a
//     bare nlohmann dump of the same world's JSON tree ("ratio"; aim: at most 2).
//     BM_WorldSaveBothStores is the same save with the shadow store too;
//     "cpu_ratio" leaves out the time spent waiting for the disk.
// Each counter "aim" holds the goal; after the run one line per measure says
// "aim <= A, measured M: met" (or "missed").
#include <benchmark/benchmark.h>

#include "bench/FullBoard.h"
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "framework/core/context/Context.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/persistence/PersistencyService.h"
#include "framework/persistence/PlatformPrefsAdapter.h"
#include "framework/persistence/SqlitePrefsAdapter.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/components/GameComponents.h"
#include "game/simulation/config/ConfigFactory.h"
#include "game/simulation/systems/GameSchedule.h"
#include "game/simulation/world/WorldUtils.h"
#include "platform/Console.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Resources.h"

using namespace TarvellGames::Sowmere;
using namespace TarvellGames::Framework::Services;
using namespace TarvellGames::Framework::Services::Database;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kKey = "player";

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The measures against their aims, printed after the run.
struct Verdict {
  double aim;
  double measured;
  const char* unit;
};
std::map<std::string, Verdict>& Verdicts() {
  static std::map<std::string, Verdict> verdicts;
  return verdicts;
}
void Report(benchmark::State& state, const std::string& name, const char* counter, double aim, double measured,
            const char* unit) {
  state.counters["aim"] = aim;
  state.counters[counter] = measured;
  Verdicts()[name] = {aim, measured, unit};
}

std::string Text2K() {
  std::string text;
  while (text.size() < 2048) text += "{\"tile\":" + std::to_string(text.size()) + ",\"crop\":\"tomato\"},";
  text.resize(2048);
  return text;
}

// The same row, written by hand: one prepared statement, bound and stepped.
class BareInsert {
 public:
  explicit BareInsert(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    sqlite3_exec(db_,
                 "CREATE TABLE IF NOT EXISTS 'KeyValuePair' ('key' TEXT PRIMARY KEY, 'type' INTEGER NOT NULL, "
                 "'stringValue' TEXT NULL, 'intValue' INTEGER NULL, 'boolValue' INTEGER NULL, 'floatValue' REAL NULL, "
                 "'updatedAt' INTEGER NOT NULL, 'revision' INTEGER NOT NULL);",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_,
                       "INSERT OR REPLACE INTO KeyValuePair (key, type, stringValue, updatedAt, revision) "
                       "VALUES (@key, @type, @stringValue, @updatedAt, @revision);",
                       -1, &insert_, nullptr);
  }
  ~BareInsert() {
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
  }
  void Write(const std::string& key, const std::string& text) {
    sqlite3_bind_text(insert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert_, 2, 2);
    sqlite3_bind_text(insert_, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert_, 4, 1700000000);
    sqlite3_bind_int64(insert_, 5, 1);
    if (sqlite3_step(insert_) != SQLITE_DONE) std::abort();
    sqlite3_reset(insert_);
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

// The service the game's code finds (the locator keeps the first one of a kind).
void Use(const std::shared_ptr<PersistencyService>& service) {
  ServiceLocator::Instance().RemoveService<IPersistencyService>();
  ServiceLocator::Instance().LoadServices(ServiceBatch().Add<IPersistencyService>(service));
}

std::shared_ptr<PersistencyService> Service(bool withShadow) {
  std::vector<std::shared_ptr<IDataStoreAdapter>> stores = {std::make_shared<PlatformPrefsAdapter>(false, "")};
  if (withShadow) stores.push_back(std::make_shared<SqlitePrefsAdapterFuture>());
  auto service = std::make_shared<PersistencyService>(stores);
  Use(service);
  return service;
}

struct Setup {
  Setup() : text(Text2K()) {
    Platform::Console::SetSink([](Platform::LogType, const std::string&) {});  // quiet
    Platform::Resources::SetRoot(std::string(SOWMERE_SOURCE_DIR) + "/assets");
    std::string pattern = (std::filesystem::temp_directory_path() / "sowmere-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    Platform::Device::SetDataPath(folder);
    Platform::Random::InitState(7);
    service = Service(true);
    service->SetString(kKey, text, true);
    bare = std::make_unique<BareInsert>(folder + "/bare.db");
    Platform::Engine::Current().Step(1.0f / 60.0f);  // a frame time for the game's systems
  }
  ~Setup() {
    bare.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::string text;
  std::string folder;
  std::shared_ptr<PersistencyService> service;
  std::unique_ptr<BareInsert> bare;
};

Setup& Get() {
  static Setup setup;
  return setup;
}

void BM_CachedTypedRead(benchmark::State& state) {
  auto& s = Get();
  Use(s.service);
  s.service->GetString(kKey, "");  // the first read after the write compares with the shadow store
  const auto t0 = Clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(s.service->GetString(kKey, ""));
  const double perRead = Seconds(t0, Clock::now()) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  Report(state, "cached typed read", "read_ns", 100, perRead * 1e9, " ns");
}
BENCHMARK(BM_CachedTypedRead);

void BM_WriteVersusBareInsert(benchmark::State& state) {
  auto& s = Get();
  Use(s.service);
  double write = 0, bare = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    s.service->SetString(kKey, s.text, true);
    auto t1 = Clock::now();
    s.bare->Write(kKey, s.text);
    auto t2 = Clock::now();
    write += Seconds(t0, t1);
    bare += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  Report(state, "persisted write with its save / bare prepared insert", "ratio", 1.5, bare > 0 ? write / bare : 0.0,
         "x");
}
BENCHMARK(BM_WriteVersusBareInsert)->UseManualTime()->Unit(benchmark::kMicrosecond);

using Game = Bench::FullBoard;

void WorldSave(benchmark::State& state, bool withShadow, const char* name, bool verdict) {
  Get();
  auto service = Service(withShadow);
  Game game(30);
  if (!WorldUtils::Save()) return state.SkipWithError("The world was not saved.");
  const auto tree = nlohmann::ordered_json::parse(service->GetString(WorldUtils::WORLD_KEY, ""));
  double save = 0, dump = 0, saveCpu = 0, dumpCpu = 0;
  for (auto _ : state) {
    const double c0 = ThreadCpuSeconds();
    auto t0 = Clock::now();
    if (!WorldUtils::Save()) return state.SkipWithError("The world was not saved.");
    auto t1 = Clock::now();
    const double c1 = ThreadCpuSeconds();
    benchmark::DoNotOptimize(tree.dump());
    auto t2 = Clock::now();
    const double c2 = ThreadCpuSeconds();
    save += Seconds(t0, t1);
    dump += Seconds(t1, t2);
    saveCpu += c1 - c0;
    dumpCpu += c2 - c1;
    state.SetIterationTime(Seconds(t0, t1));
  }
  state.counters["bytes"] = static_cast<double>(tree.dump().size());
  // Without the time spent waiting for the disk (the syncs), which a shared machine stretches.
  state.counters["cpu_ratio"] = dumpCpu > 0 ? saveCpu / dumpCpu : 0.0;
  const double ratio = dump > 0 ? save / dump : 0.0;
  if (verdict) Report(state, name, "ratio", 2, ratio, "x");
  else state.counters["ratio"] = ratio;
}

void BM_WorldSaveVersusDump(benchmark::State& state) {
  WorldSave(state, false, "world save / bare JSON dump", true);
}
BENCHMARK(BM_WorldSaveVersusDump)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_WorldSaveBothStores(benchmark::State& state) { WorldSave(state, true, "", false); }
BENCHMARK(BM_WorldSaveBothStores)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [name, v] : Verdicts())
    std::printf("%s: aim <= %g%s, measured %.3g%s: %s\n", name.c_str(), v.aim, v.unit, v.measured, v.unit,
                v.measured <= v.aim ? "met" : "missed");
  return 0;
}
