// The persistency service as the game wires it (platform preferences, then the
// SQLite shadow store), each measure side by side with the same bytes written
// plainly in the same run, on the same disk, held to its aim in thread CPU
// time (the wall ratio beside it) with the syncs it makes named. Written
// plainly is: one atomic write of the preferences file's text as the save
// leaves it (a new temporary file, fdatasync, rename, fsync of the folder),
// then a bare INSERT OR REPLACE of the stored rows through a prepared
// statement, in a database in the shadow store's own journal mode and sync.
//   BM_CachedTypedRead: one GetString of a 2 KB text the cache holds
//     (aim: at most 100 ns).
//   BM_WriteVersusPlainWrite: one SetString with its save, of that text and
//     of one that differs from it in six bytes in turn, through both stores,
//     against the same bytes written plainly (aim: at most 1.5x). Beside it,
//     for information, its ratios to the bare insert alone: in the shadow
//     store's mode (which syncs nothing, while the write syncs the
//     preferences file and its folder) and committed with a sync (WAL,
//     synchronous=FULL).
//   BM_AutosaveVersusPlainWrite: the game's autosave
//     (SaveManager::SavePlayerAndWorld: the player and a full 30 by 30 board,
//     every tile bought and holding a crop) through both stores, against the
//     same bytes written plainly, the player's and the world's rows in one
//     transaction (aim: at most 1.3x).
// After the run the aims are printed, then the syncs per write and per
// autosave, each by its file and what it is for.
#include <benchmark/benchmark.h>

#include "bench/Aim.h"
#include "bench/FullBoard.h"
#include "bench/SyncCount.h"
#include <sqlite3.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "framework/core/services/ServiceLocator.h"
#include "framework/persistence/PersistencyService.h"
#include "framework/persistence/PlatformPrefsAdapter.h"
#include "framework/persistence/SqlitePrefsAdapter.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/world/SaveManager.h"
#include "game/simulation/world/WorldUtils.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Console.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Preferences.h"
#include "platform/core/Random.h"
#include "platform/scene/Resources.h"

using namespace TarvellGames::Sowmere;
using namespace TarvellGames::Framework::Services;
using namespace TarvellGames::Framework::Services::Database;

namespace {

const std::string kKey = "player";

// What each file's sync is for.
const std::map<std::string, std::string> kWhy = {
    {"_PlatformPrefs.db-wal", "the shadow store's log: at each commit with synchronous=FULL, at a checkpoint with NORMAL"},
    {"_PlatformPrefs.db", "the shadow store's checkpoint of its log"},
    {"preferences.json.spare", "the new preferences text on the disk before its rename"},
    {"preferences.json.tmp", "the new preferences text on the disk before its rename"},
    {"plain.json.tmp", "the plain file's text before its rename"},
    {"plain.db-wal", "the plain database's log: at each commit with synchronous=FULL, at a checkpoint with NORMAL"},
    {"plain.db", "the plain database's checkpoint"},
    {"folder", "the renames on the disk"},
};

std::string Text2K() {
  std::string text;
  while (text.size() < 2048) text += "{\"tile\":" + std::to_string(text.size()) + ",\"crop\":\"tomato\"},";
  text.resize(2048);
  return text;
}

// The answer of a one-value PRAGMA.
std::string Pragma(sqlite3* db, const std::string& name) {
  sqlite3_stmt* st = nullptr;
  std::string value;
  if (sqlite3_prepare_v2(db, ("PRAGMA " + name + ";").c_str(), -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  return value;
}

// The same rows, written by hand: one prepared statement, bound and stepped,
// in a database with the given journal mode and sync level.
class BareInsert {
 public:
  BareInsert(const std::string& path, const std::string& journal, const std::string& synchronous) {
    sqlite3_open(path.c_str(), &db_);
    sqlite3_exec(db_, ("PRAGMA journal_mode=" + journal + "; PRAGMA synchronous=" + synchronous + ";").c_str(), nullptr,
                 nullptr, nullptr);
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
  // The rows as one commit: a single row commits by itself, as a statement
  // does; more go in one transaction.
  using Rows = std::initializer_list<std::pair<const std::string&, const std::string&>>;
  void WriteRows(Rows rows) {
    const bool together = rows.size() > 1;
    if (together) sqlite3_exec(db_, "BEGIN;", nullptr, nullptr, nullptr);
    for (const auto& [key, text] : rows) Write(key, text);
    if (together && sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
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

struct Setup {
  Setup() : text(Text2K()) {
    Platform::Console::SetSink([](Platform::LogType, const std::string&) {});  // quiet
    Platform::Resources::SetRoot(std::string(SOWMERE_SOURCE_DIR) + "/assets");
    std::string pattern = (std::filesystem::temp_directory_path() / "sowmere-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    Platform::Device::SetDataPath(folder);
    Platform::Random::InitState(7);
    shadow = std::make_shared<SqlitePrefsAdapterFuture>();
    service = std::make_shared<PersistencyService>(std::vector<std::shared_ptr<IDataStoreAdapter>>{
        std::make_shared<PlatformPrefsAdapter>(false, ""), shadow});
    Use(service);
    service->SetString(kKey, text, true);
    journal = Pragma(shadow->database()->Connection(), "journal_mode");
    synchronous = Pragma(shadow->database()->Connection(), "synchronous");
    bare = std::make_unique<BareInsert>(folder + "/plain.db", journal, synchronous);
    plainFile = std::filesystem::path(folder) / "plain.json";
    durable = std::make_unique<BareInsert>(folder + "/durable.db", "WAL", "FULL");
    Platform::Engine::Current().Step(1.0f / 60.0f);  // a frame time for the game's systems
  }
  ~Setup() {
    bare.reset();
    durable.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // The same bytes written plainly: the preferences file's text in one atomic
  // write, then the rows in the shadow store's mode.
  void WritePlainly(const std::string& fileText, BareInsert::Rows rows) {
    std::string error;
    if (!Platform::WriteFileAtomically(plainFile, fileText, error)) std::abort();
    bare->WriteRows(rows);
  }
  // "wal, synchronous=FULL"
  std::string Mode() const {
    static const char* const kLevels[] = {"OFF", "NORMAL", "FULL", "EXTRA"};
    const int level = std::atoi(synchronous.c_str());
    return journal + ", synchronous=" + (level >= 0 && level < 4 ? kLevels[level] : synchronous.c_str());
  }
  std::string text;
  std::string folder;
  std::filesystem::path plainFile;
  std::string journal, synchronous;  // the shadow store's, as its connection says
  std::shared_ptr<SqlitePrefsAdapterFuture> shadow;
  std::shared_ptr<PersistencyService> service;
  std::unique_ptr<BareInsert> bare;
  std::unique_ptr<BareInsert> durable;  // a commit that waits for the disk: WAL, synchronous=FULL
};

Setup& Get() {
  static Setup setup;
  return setup;
}

void BM_CachedTypedRead(benchmark::State& state) {
  auto& s = Get();
  Use(s.service);
  s.service->GetString(kKey, "");  // the first read after the write compares with the shadow store
  Bench::Timing read;
  int64_t reads = 0;
  for (auto _ : state) {
    read.Add([&] {
      for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(s.service->GetString(kKey, ""));
    });
    reads += 100;
  }
  const double n = static_cast<double>(std::max<int64_t>(1, reads));
  state.counters["read_ns"] = read.cpu / n * 1e9;
  char note[48];
  std::snprintf(note, sizeof note, "CPU; wall %.1f ns", read.wall / n * 1e9);
  Bench::ReportAim(state, "cached typed read (2 KB text)", read.cpu / n * 1e9, Bench::Aim::AtMost, 100, " ns", note);
}
BENCHMARK(BM_CachedTypedRead);

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "1.56x CPU, 1.89x wall (283 us CPU)": the work's ratios to the baseline, the baseline's CPU time per run.
std::string Versus(const Bench::Timing& work, const Bench::Timing& baseline, double runs) {
  char text[96];
  std::snprintf(text, sizeof text, "%.2fx CPU, %.2fx wall (%.0f us CPU)", work.cpu / baseline.cpu,
                work.wall / baseline.wall, baseline.cpu / runs * 1e6);
  return text;
}

void BM_WriteVersusPlainWrite(benchmark::State& state) {
  auto& s = Get();
  Use(s.service);
  // Two texts that differ in a few bytes in the middle, written in turn: each
  // write changes the stored value, as a game's writes do (the same text again
  // would leave the file's bytes as they are and time only its sync).
  std::array<std::string, 2> texts{s.text, s.text};
  texts[1].replace(texts[1].size() / 2, 6, "potato");
  std::array<std::string, 2> fileTexts;  // what each write leaves
  for (size_t i = 0; i < 2; ++i) {
    s.service->SetString(kKey, texts[i], true);
    fileTexts[i] = FileText(Platform::Preferences::filePath());
  }
  Bench::Timing write, plain, bare, durable;
  std::map<std::string, long> writeSyncs, plainSyncs, bareSyncs;
  size_t turn = 0;
  for (auto _ : state) {
    const std::string& text = texts[turn];
    const std::string& fileText = fileTexts[turn];
    turn ^= 1;
    double w = 0;
    Bench::Syncs::Count(writeSyncs, [&] { w = write.Add([&] { s.service->SetString(kKey, text, true); }); });
    Bench::Syncs::Count(plainSyncs, [&] { plain.Add([&] { s.WritePlainly(fileText, {{kKey, text}}); }); });
    Bench::Syncs::Count(bareSyncs, [&] { bare.Add([&] { s.bare->Write(kKey, text); }); });
    durable.Add([&] { s.durable->Write(kKey, text); });
    state.SetIterationTime(w);
  }
  s.service->SetString(kKey, s.text, true);  // the text the other benches read
  const double n = static_cast<double>(state.iterations());
  state.counters["file_bytes"] = static_cast<double>(fileTexts[0].size());
  state.counters["write_us"] = write.cpu / n * 1e6;
  state.counters["plain_us"] = plain.cpu / n * 1e6;
  state.counters["bare_us"] = bare.cpu / n * 1e6;
  Bench::ReportAim(state, "persisted write / the same bytes written plainly (" + s.Mode() + ")", write, plain,
                   Bench::Aim::AtMost, 1.5);
  Bench::ReportNote("for information, persisted write / bare insert alone (" + s.Mode() + ", no sync)",
                    Versus(write, bare, n));
  Bench::ReportNote("for information, persisted write / bare insert committed with a sync (wal, synchronous=FULL)",
                    Versus(write, durable, n));
  Bench::ReportNote("syncs per persisted write", Bench::Syncs::Describe(writeSyncs, n, kWhy));
  Bench::ReportNote("syncs per plain write of the persisted write's bytes", Bench::Syncs::Describe(plainSyncs, n, kWhy));
  Bench::ReportNote("syncs per bare insert", Bench::Syncs::Describe(bareSyncs, n, kWhy));
}
BENCHMARK(BM_WriteVersusPlainWrite)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_AutosaveVersusPlainWrite(benchmark::State& state) {
  auto& s = Get();
  Use(s.service);
  Bench::FullBoard game(30);
  SaveManager::SavePlayerAndWorld();
  // The same bytes: the file's text after a save, and the two stored texts.
  const std::string fileText = FileText(Platform::Preferences::filePath());
  const std::string player = s.service->GetString(PlayerUtils::PLAYER_KEY, "");
  const std::string world = s.service->GetString(WorldUtils::WORLD_KEY, "");
  Bench::Timing save, plain;
  std::map<std::string, long> saveSyncs, plainSyncs;
  for (auto _ : state) {
    double w = 0;
    Bench::Syncs::Count(saveSyncs, [&] { w = save.Add([] { SaveManager::SavePlayerAndWorld(); }); });
    Bench::Syncs::Count(plainSyncs, [&] {
      plain.Add([&] { s.WritePlainly(fileText, {{PlayerUtils::PLAYER_KEY, player}, {WorldUtils::WORLD_KEY, world}}); });
    });
    state.SetIterationTime(w);
  }
  state.counters["file_bytes"] = static_cast<double>(fileText.size());
  state.counters["world_bytes"] = static_cast<double>(world.size());
  state.counters["save_us"] = save.cpu / static_cast<double>(state.iterations()) * 1e6;
  state.counters["plain_us"] = plain.cpu / static_cast<double>(state.iterations()) * 1e6;
  Bench::ReportAim(state, "autosave, both stores / the same bytes written plainly (" + s.Mode() + ")", save, plain,
                   Bench::Aim::AtMost, 1.3);
  const double n = static_cast<double>(state.iterations());
  Bench::ReportNote("syncs per autosave", Bench::Syncs::Describe(saveSyncs, n, kWhy));
  Bench::ReportNote("syncs per plain write of the autosave's bytes", Bench::Syncs::Describe(plainSyncs, n, kWhy));
}
BENCHMARK(BM_AutosaveVersusPlainWrite)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
