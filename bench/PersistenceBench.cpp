// The persistency service with both stores (platform preferences, SQLite
// shadow store) against a bare SQLite INSERT OR REPLACE of the same row through
// a prepared statement, on the same disk in the same run.
//   BM_WriteVersusBareInsert: one SetString of a 2 KB text with save through
//     both stores; "ratio" = its time / the bare insert's (aim: at most 3).
//   BM_ReadVersusBareInsert: one typed read of that key (served from the cache,
//     compared with the shadow store); "read_ns" aims under 1000.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/core/services/ServiceLocator.h"
#include "framework/persistence/PersistencyService.h"
#include "framework/persistence/PlatformPrefsAdapter.h"
#include "framework/persistence/SqlitePrefsAdapter.h"
#include "platform/Console.h"
#include "platform/Device.h"

using namespace TarvellGames::Framework::Services;
using namespace TarvellGames::Framework::Services::Database;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kKey = "player";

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

struct Setup {
  Setup() : text(Text2K()) {
    Platform::Console::SetSink([](Platform::LogType, const std::string&) {});  // quiet
    std::string pattern = (std::filesystem::temp_directory_path() / "sowmere-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    Platform::Device::SetDataPath(folder);
    service = std::make_shared<PersistencyService>(std::vector<std::shared_ptr<IDataStoreAdapter>>{
        std::make_shared<PlatformPrefsAdapter>(false, ""), std::make_shared<SqlitePrefsAdapterFuture>()});
    ServiceLocator::Instance().LoadServices(ServiceBatch().Add<IPersistencyService>(service));
    service->SetString(kKey, text, true);
    bare = std::make_unique<BareInsert>(folder + "/bare.db");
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

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_BareInsert(benchmark::State& state) {
  auto& s = Get();
  for (auto _ : state) s.bare->Write(kKey, s.text);
}
BENCHMARK(BM_BareInsert)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_SetStringWithSave(benchmark::State& state) {
  auto& s = Get();
  for (auto _ : state) s.service->SetString(kKey, s.text, true);
}
BENCHMARK(BM_SetStringWithSave)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_GetString(benchmark::State& state) {
  auto& s = Get();
  for (auto _ : state) benchmark::DoNotOptimize(s.service->GetString(kKey, ""));
}
BENCHMARK(BM_GetString);

void BM_WriteVersusBareInsert(benchmark::State& state) {
  auto& s = Get();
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
  state.counters["ratio"] = bare > 0 ? write / bare : 0.0;
}
BENCHMARK(BM_WriteVersusBareInsert)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The bare insert's time, measured once per run (a read is too short to pair
// each one with an insert that waits for the disk).
double BareInsertSeconds() {
  static const double seconds = [] {
    auto& s = Get();
    constexpr int kInserts = 20;
    auto t0 = Clock::now();
    for (int i = 0; i < kInserts; ++i) s.bare->Write(kKey, s.text);
    return Seconds(t0, Clock::now()) / kInserts;
  }();
  return seconds;
}

void BM_ReadVersusBareInsert(benchmark::State& state) {
  auto& s = Get();
  const double bare = BareInsertSeconds();
  double read = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(s.service->GetString(kKey, ""));
    auto t1 = Clock::now();
    read += Seconds(t0, t1);
  }
  const double perRead = state.iterations() > 0 ? read / static_cast<double>(state.iterations()) : 0.0;
  state.counters["ratio"] = bare > 0 ? perRead / bare : 0.0;
  state.counters["read_ns"] = perRead * 1e9;
}
BENCHMARK(BM_ReadVersusBareInsert);

}  // namespace

BENCHMARK_MAIN();
