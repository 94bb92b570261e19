/*
 * Runs the SQLite mirror of the preferences against real files and checks what it stores, returns,
 * logs and reports. Some tests drive a SqlitePrefsAdapterFuture alone; others call Boot, which
 * puts the platform store first and the mirror second behind one PersistencyService and leaves the
 * mirror in the shadow member for inspection. A RawDb connection then reads or disturbs the same
 * file from outside. A restart is played by Crash followed by a new Boot, and analytics that has
 * to witness the start is loaded before that Boot.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/persistence/PersistencyService.h"
#include "framework/persistence/PlatformPrefsAdapter.h"
#include "framework/persistence/SqlitePrefsAdapter.h"
#include "framework/persistence/sqlite/SqliteUtilities.h"
#include "framework/persistence/tests/PersistenceTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/Console.h"
#include "platform/storage/Preferences.h"

using Platform::ConsoleCapture;
using Platform::LogType;
namespace fs = std::filesystem;

namespace PersistenceTests {
namespace {

// A second connection to the shadow file, as another tool would open it.
class RawDb {
 public:
  // SQLite creates the file when the path has none, so tests that need the store's table open the
  // store first. A failed open is recorded as a test failure but does not stop the test.
  explicit RawDb(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK); }
  // The close succeeds because Rows finalizes its statement before returning. It also rolls back a
  // transaction this connection left open.
  ~RawDb() { sqlite3_close(db_); }
  // Gives back the SQLite result code rather than asserting, so a caller decides whether the
  // statement had to succeed.
  int Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
  // Every row, each column as text ("NULL" for NULL).
  std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db_);
      return out;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        // SQLite converts a number to text here, so -5 arrives as "-5", and a null pointer means
        // SQL NULL. The byte count is asked for after the conversion, and passing it keeps text
        // with a NUL byte whole.
        const auto* t = sqlite3_column_text(st, i);
        row.push_back(t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, i)) : "NULL");
      }
      out.push_back(row);
    }
    sqlite3_finalize(st);
    return out;
  }
  // The result's positions follow the SELECT: 0 type, 1 stringValue, 2 intValue, 3 boolValue, 4
  // floatValue, 5 updatedAt, 6 revision, 7 the storage class of floatValue. An absent key gives an
  // empty vector. The key is pasted into the SQL, so it must not contain a single quote.
  std::vector<std::string> Row(const std::string& key) {
    auto rows = Rows("SELECT type, stringValue, intValue, boolValue, floatValue, updatedAt, revision, typeof(floatValue) "
                     "FROM KeyValuePair WHERE key = '" + key + "'");
    return rows.empty() ? std::vector<std::string>{} : rows[0];
  }

 private:
  sqlite3* db_ = nullptr;
};

std::string ShadowPath() { return SqliteUtilities::GetPathToDatabaseFile(SqlitePrefsAdapter::DB_NAME); }

// Holds its own reference to the mirror, because the service offers the tests only the combined
// view of both stores.
class SqlitePrefsAdapterTest : public PersistenceFixture {
 protected:
  // The bootstrap's wiring with both stores.
  std::shared_ptr<PersistencyService> Boot() {
    shadow = std::make_shared<SqlitePrefsAdapterFuture>();
    // The order of the list matters: the first store is the primary one whose values reads return,
    // the second is the mirror compared with it.
    auto service = std::make_shared<PersistencyService>(
        std::vector<std::shared_ptr<IDataStoreAdapter>>{std::make_shared<PlatformPrefsAdapter>(false, ""), shadow});
    ServiceLocator::Instance().LoadServices(ServiceBatch().Add<IPersistencyService>(service));
    return service;
  }
  // Copies the event data in its own iteration order, so comparing with a Pairs list checks the
  // order of the fields as well as their content.
  std::vector<std::pair<std::string, std::string>> Payload(const RecordingAnalytics::Event& e) {
    return {e.data.begin(), e.data.end()};
  }
  std::shared_ptr<SqlitePrefsAdapterFuture> shadow;
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST_F(SqlitePrefsAdapterTest, TheTableHasItsColumns) {
  SqlitePrefsAdapterFuture store;
  ASSERT_TRUE(store.IsOpen());
  EXPECT_EQ(store.Name(), "Sqlite");
  RawDb raw(ShadowPath());
  // The word notnull is quoted because it is a keyword in SQLite. The key shows "0" there and "1"
  // for pk, since SQLite does not make a TEXT primary key NOT NULL by itself.
  const auto columns = raw.Rows("SELECT name, type, \"notnull\", pk FROM pragma_table_info('KeyValuePair')");
  EXPECT_EQ(columns, (std::vector<std::vector<std::string>>{{"key", "TEXT", "0", "1"},
                                                             {"type", "INTEGER", "1", "0"},
                                                             {"stringValue", "TEXT", "0", "0"},
                                                             {"intValue", "INTEGER", "0", "0"},
                                                             {"boolValue", "INTEGER", "0", "0"},
                                                             {"floatValue", "REAL", "0", "0"},
                                                             {"updatedAt", "INTEGER", "1", "0"},
                                                             {"revision", "INTEGER", "1", "0"}}));
  EXPECT_TRUE(store.GetKeys().empty());
}

TEST_F(SqlitePrefsAdapterTest, EachWriteIsOneRowOfItsKind) {
  // 2040: past the 32-bit second count.
  Platform::ManualClock clock(int64_t{2208988800} * 1000);
  SqlitePrefsAdapterFuture store;
  store.SetInt("i", -5, false);
  store.SetLong("l", int64_t{1} << 40, false);
  store.SetFloat("f", 0.1f, false);
  store.SetBool("b", true, false);
  store.SetString("s", "it's", false);
  store.SetInt("s2", 1, false);
  store.SetString("s2", "12", false);  // a new write replaces the whole row

  RawDb raw(ShadowPath());
  using R = std::vector<std::string>;
  // The first column is the kind of the value: 0 int, 1 float, 2 string, 3 bool, 4 long. The value
  // sits in the column of its kind and the other value columns stay NULL; int and long share
  // intValue.
  EXPECT_EQ(raw.Row("i"), (R{"0", "NULL", "-5", "NULL", "NULL", "2208988800", "1", "null"}));
  EXPECT_EQ(raw.Row("l"), (R{"4", "NULL", "1099511627776", "NULL", "NULL", "2208988800", "1", "null"}));
  // The float is checked by kind and storage class only, because 0.1f widened to a double is about
  // 0.100000001490116 and its text would not be "0.1".
  EXPECT_EQ(raw.Row("f")[0], "1");
  EXPECT_EQ(raw.Row("f")[7], "real");
  EXPECT_EQ(raw.Row("b"), (R{"3", "NULL", "NULL", "1", "NULL", "2208988800", "1", "null"}));
  EXPECT_EQ(raw.Row("s"), (R{"2", "it's", "NULL", "NULL", "NULL", "2208988800", "1", "null"}));
  // The int first written under this key has left no trace in intValue, and the revision is still
  // 1 after the second write.
  EXPECT_EQ(raw.Row("s2"), (R{"2", "12", "NULL", "NULL", "NULL", "2208988800", "1", "null"}));

  EXPECT_EQ(store.GetInt("i", 0), -5);
  EXPECT_EQ(store.GetLong("l", 0), int64_t{1} << 40);
  EXPECT_EQ(store.GetFloat("f", 0), 0.1f);
  EXPECT_TRUE(store.GetBool("b", false));
  EXPECT_EQ(store.GetString("s", ""), "it's");
  // Keys come back sorted, not in the order of writing, which was i, l, f, b, s, s2.
  EXPECT_EQ(store.GetKeys(), (std::vector<std::string>{"b", "f", "i", "l", "s", "s2"}));
  EXPECT_EQ(store.GetItem("l", std::nullopt), Value(int64_t{1} << 40));
  // For a key without a row GetItem hands back the given default.
  EXPECT_EQ(store.GetItem("none", Value(3)), Value(3));
  EXPECT_TRUE(store.HasKey("i"));
  EXPECT_FALSE(store.HasKey("none"));

  // The same rows, read back by a new store from the file.
  SqlitePrefsAdapterFuture again;
  EXPECT_EQ(again.GetInt("i", 0), -5);
  EXPECT_EQ(again.GetFloat("f", 0), 0.1f);
  EXPECT_TRUE(again.GetBool("b", false));
  EXPECT_EQ(again.GetString("s2", ""), "12");
  // The column holds the integer 1; the row's kind turns it back into a bool, so the item must
  // equal true and not a number.
  EXPECT_EQ(again.GetItem("b", std::nullopt), Value(true));
}

TEST_F(SqlitePrefsAdapterTest, ReadsOfAnotherKind) {
  SqlitePrefsAdapterFuture store;
  store.SetString("num", "12", false);
  store.SetString("word", "abc", false);
  store.SetInt("int", 3, false);
  ConsoleCapture console;
  // Text that parses as a number is converted on reading: "12" gives 12 as an int and 12.0 as a
  // float.
  EXPECT_EQ(store.GetInt("num", 0), 12);
  EXPECT_EQ(store.GetFloat("num", 0), 12.0f);
  // Text that does not parse gives the caller's default, with an error logged and no exception.
  EXPECT_EQ(store.GetInt("word", -1), -1);
  EXPECT_TRUE(Logged("Converter failed."));
  EXPECT_TRUE(console.Contains("[PlatformPrefsDB] Converter failed: the text of key 'word' is not a System.Int32.",
                               LogType::Error));
  // An int is not widened to a long: the stored 3 is ignored, the default 9 is returned and the
  // mismatch is logged.
  EXPECT_EQ(store.GetLong("int", 9), 9);
  EXPECT_TRUE(Logged("Prefs key 'int' cannot be converted to System.Int64 from System.Int32."));
  EXPECT_TRUE(Logged("[DataStatsCollector]: Value Data Type is not matching with the database value for Key: int "
                     "Requested DataType: Long"));
}

TEST_F(SqlitePrefsAdapterTest, RowsThatNoWriteOfThisStoreMade) {
  {
    SqlitePrefsAdapterFuture store;  // creates the file
  }
  {
    RawDb raw(ShadowPath());
    // The values follow the table's column order, so the number after the key is the kind. The
    // rows are a kind no write uses, a string without text, and an int too large for 32 bits.
    ASSERT_EQ(raw.Exec("INSERT INTO KeyValuePair VALUES ('odd', 9, 'txt', NULL, NULL, NULL, 0, 1),"
                       " ('nulltext', 2, NULL, NULL, NULL, NULL, 0, 1),"
                       " ('huge', 0, NULL, 9999999999, NULL, NULL, 0, 1)"),
              SQLITE_OK);
  }
  SqlitePrefsAdapterFuture store;
  EXPECT_EQ(store.GetString("odd", "d"), "txt");  // an unknown type reads its text
  EXPECT_TRUE(Logged("DataType is not known for field type: 9"));
  // The same row read as an int tries to convert "txt", which fails and gives the default.
  EXPECT_EQ(store.GetInt("odd", 4), 4);
  // A string row whose text is NULL is treated differently by the two reads: GetString throws,
  // while GetItem returns an empty optional and not the default it was given.
  EXPECT_THROW(store.GetString("nulltext", "d"), InvalidCastError);
  EXPECT_EQ(store.GetItem("nulltext", Value(1)), std::nullopt);
  // 9999999999 is above 2147483647, and the read must throw; cut to 32 bits it would quietly have
  // become 1410065407.
  EXPECT_THROW(store.GetInt("huge", 0), std::overflow_error);
}

TEST_F(SqlitePrefsAdapterTest, EveryKindSurvivesARestartAndTheMirrorGetsAFullCopy) {
  {
    auto db = Boot();
    db->SetInt("i", 7, true);
    db->SetLong("l", -(int64_t{1} << 50), true);
    db->SetFloat("f", 2.5f, true);
    db->SetBool("b", false, true);
    // The length is given because a plain C string would end at the NUL: 8 bytes up to and
    // including the space, then 3 bytes of UTF-8, make 11.
    db->SetString("s", std::string("nul\0and \xE2\x9C\x93", 11), true);
  }
  Crash();
  {
    RawDb raw(ShadowPath());
    // With the table emptied, whatever the next start finds there can only have come from the
    // platform store.
    ASSERT_EQ(raw.Exec("DELETE FROM KeyValuePair"), SQLITE_OK);
  }
  auto analytics = LoadAnalytics(true);
  auto db = Boot();
  EXPECT_EQ(db->GetInt("i", 0), 7);
  EXPECT_EQ(db->GetLong("l", 0), -(int64_t{1} << 50));
  EXPECT_EQ(db->GetFloat("f", 0), 2.5f);
  // The default is true, so a lost value would show; only a stored false passes.
  EXPECT_FALSE(db->GetBool("b", true));
  EXPECT_EQ(db->GetString("s", ""), std::string("nul\0and \xE2\x9C\x93", 11));
  // The wake step wrote every key of the platform store back into the table.
  RawDb raw(ShadowPath());
  EXPECT_EQ(raw.Rows("SELECT key, type FROM KeyValuePair ORDER BY key"),
            (std::vector<std::vector<std::string>>{{"b", "3"}, {"f", "1"}, {"i", "0"}, {"l", "4"}, {"s", "2"}}));
  // Analytics was ready from before the start, so a read that found the two stores different would
  // have left an event here.
  EXPECT_TRUE(analytics->events.empty());
}

TEST_F(SqlitePrefsAdapterTest, ARowThePrimaryStoreLostIsReportedOnceWithTheRowsDetails) {
  {
    auto db = Boot();
    db->SetInt("coins", 250, true);
    db->SetString("name", "farm", true);
  }
  Crash();
  // The platform store lost "coins"; the mirror still has it.
  Platform::Preferences::DeleteKey("coins");
  // The deletion has to be on disk before the second Crash, or the next start could read "coins"
  // again from the file.
  Platform::Preferences::Save();
  Crash();
  auto analytics = LoadAnalytics(true);
  auto db = Boot();
  // The mirror holds 250 but is never used to repair the answer: the caller gets its default 0,
  // and that 0 is the actual_data reported below.
  EXPECT_EQ(db->GetInt("coins", 0), 0);  // what the game reads is the primary store's
  ASSERT_EQ(analytics->events.size(), 1u);
  EXPECT_EQ(analytics->events[0].name, "data_adapter_inconsistency");
  // No write of this run made a record: only the store's "N/A".
  EXPECT_EQ(Payload(analytics->events[0]), (Pairs{{"adapter", "Sqlite"},
                                                  {"storage_key", "coins"},
                                                  {"actual_data", "0"},
                                                  {"actual_data_type", "System.Int32"},
                                                  {"data", "N/A"}}));
  // Neither a repeated read nor one as another type adds an event, since this key has been
  // reported already.
  db->GetInt("coins", 0);
  db->GetString("coins", "");
  EXPECT_EQ(analytics->events.size(), 1u);
  // This key agrees in both stores, so reading it must not report anything.
  EXPECT_EQ(db->GetString("name", ""), "farm");
  EXPECT_EQ(analytics->events.size(), 1u);
}

TEST_F(SqlitePrefsAdapterTest, AFailedMirrorWriteShowsAsADisagreementWithTheRowsDetails) {
  auto analytics = LoadAnalytics(true);
  auto db = Boot();
  db->SetInt("level", 3, true);
  {
    // Another connection holds the file: the mirror's next write fails.
    RawDb other(ShadowPath());
    // In write-ahead log mode an exclusive transaction blocks other writers but not readers, which
    // is why the write below fails while the read after it still works.
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    ConsoleCapture console;
    // The failure stays inside the mirror: the call returns normally and the primary store takes
    // the 4.
    db->SetInt("level", 4, true);
    EXPECT_TRUE(console.Contains("[SQLITE] INSERT command failed, reason=database is locked", LogType::Error));
    // A reader of the write-ahead log is not held by the writer: the next read
    // finds what the mirror kept and reports it at once.
    EXPECT_EQ(db->GetInt("level", 0), 4);
    EXPECT_FALSE(Logged("Future adapter got exception while reading"));
    // Frees the file again, so the reads that follow run without the lock.
    other.Exec("ROLLBACK");
  }
  EXPECT_EQ(Platform::Preferences::GetInt("level", 0), 4);  // the primary store has it
  EXPECT_EQ(db->GetInt("level", 0), 4);
  ASSERT_EQ(analytics->events.size(), 1u);
  // The actual fields describe the primary store's 4, the data fields the mirror's old row with 3.
  // Its type is System.Int64 because that is what a read of the integer column yields, although an
  // int was written.
  EXPECT_EQ(Payload(analytics->events[0]), (Pairs{{"adapter", "Sqlite"},
                                                  {"storage_key", "level"},
                                                  {"actual_data", "4"},
                                                  {"actual_data_type", "System.Int32"},
                                                  {"data", "3"},
                                                  {"data_type", "System.Int64"},
                                                  {"sqlite_field_name", "intValue"},
                                                  {"sqlite_field_type", "Int"},
                                                  {"data_revision", "1"}}));
}

TEST_F(SqlitePrefsAdapterTest, ADamagedPreferencesFileLeavesTheMirrorToTellWhatWasLost) {
  {
    auto db = Boot();
    db->SetBool("tutorial_done", true, true);
    db->SetFloat("volume", 0.75f, true);
  }
  Crash();
  // The file and its previous version both.
  for (const std::string& path : {Platform::Preferences::filePath().string(),
                                  Platform::Preferences::filePath().string() + Platform::Preferences::kPreviousSuffix}) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "\x00\x01 not json";
  }
  ConsoleCapture console;
  // Analytics starts out not ready, so the first read meets a disagreement it cannot send yet.
  auto analytics = LoadAnalytics(false);
  auto db = Boot();
  EXPECT_TRUE(console.Contains(Platform::Preferences::kFileName, LogType::Error));
  EXPECT_FALSE(db->GetBool("tutorial_done", false));
  EXPECT_TRUE(analytics->events.empty());  // not ready: nothing is counted as reported
  analytics->ready = true;
  // The same key is read again now that analytics is ready; the earlier unsent attempt must not
  // have used up its one report.
  EXPECT_FALSE(db->GetBool("tutorial_done", false));
  EXPECT_EQ(db->GetFloat("volume", 1.0f), 1.0f);
  ASSERT_EQ(analytics->events.size(), 2u);
  EXPECT_EQ(analytics->events[0].data.at("storage_key"), "tutorial_done");
  EXPECT_EQ(analytics->events[0].data.at("actual_data"), "False");
  EXPECT_EQ(analytics->events[1].data.at("storage_key"), "volume");
  // The reported value is what the reader received: its own default 1.0, printed as "1", while the
  // mirror had 0.75.
  EXPECT_EQ(analytics->events[1].data.at("actual_data"), "1");
  // The store keeps working.
  db->SetInt("new", 1, true);
  Crash();
  EXPECT_EQ(Boot()->GetInt("new", 0), 1);
}

TEST_F(SqlitePrefsAdapterTest, ADamagedDatabaseFileIsKeptAsideAndReplaced) {
  {
    auto db = Boot();
    db->SetInt("kept", 1, true);
  }
  Crash();
  {
    std::ofstream out(ShadowPath(), std::ios::binary | std::ios::trunc);
    // The whole file becomes one repeated byte, so it has no SQLite header and cannot be taken for
    // a database.
    out << std::string(8192, '\x5a');
  }
  ConsoleCapture console;
  auto db = Boot();
  EXPECT_TRUE(console.Contains("[PlatformPrefsDB] The database " + ShadowPath() + " cannot be read", LogType::Error));
  EXPECT_TRUE(fs::exists(ShadowPath() + ".damaged"));
  EXPECT_TRUE(shadow->IsOpen());
  // The value survives because the primary store was not touched.
  EXPECT_EQ(db->GetInt("kept", 0), 1);
  db->SetInt("after", 2, true);
  RawDb raw(ShadowPath());
  // "kept" is back in the new file because the start copied it from the primary store; "after"
  // came from the write above.
  EXPECT_EQ(raw.Rows("SELECT key FROM KeyValuePair ORDER BY key"),
            (std::vector<std::vector<std::string>>{{"after"}, {"kept"}}));
}

TEST_F(SqlitePrefsAdapterTest, ADatabaseDamagedPastItsFirstPageIsFoundAtOpenAndReplaced) {
  {
    auto db = Boot();
    // 200 texts of 300 characters are about 60000 bytes, enough to spread the table over many
    // pages.
    for (int i = 0; i < 200; ++i) db->SetString("key" + std::to_string(i), std::string(300, 'a' + i % 26), false);
    db->SetInt("kept", 1, true);
  }
  // The rows reach the database file itself at a checkpoint of the write-ahead log.
  ASSERT_EQ(RawDb(ShadowPath()).Exec("PRAGMA wal_checkpoint(TRUNCATE)"), SQLITE_OK);
  Crash();
  // Makes sure the next step overwrites existing pages: it fills bytes 4096 to 12287, and the file
  // must be longer than 12288 bytes.
  ASSERT_GT(fs::file_size(ShadowPath()), 3u * 4096);
  {
    // The header page stays whole; the pages of the table do not.
    std::fstream file(ShadowPath(), std::ios::binary | std::ios::in | std::ios::out);
    // Skips the first 4096 bytes. The file was opened for reading and writing without truncation,
    // so what lies beyond the overwritten part stays too.
    file.seekp(4096);
    file << std::string(2 * 4096, '\xa5');
  }
  ConsoleCapture console;
  auto db = Boot();
  EXPECT_TRUE(console.Contains("[PlatformPrefsDB] The database " + ShadowPath() + " cannot be read", LogType::Error));
  EXPECT_TRUE(fs::exists(ShadowPath() + ".damaged"));
  ASSERT_TRUE(shadow->IsOpen());
  EXPECT_EQ(db->GetInt("kept", 0), 1);
  // Counted after the start has logged the damage, so the comparison below sees only errors from
  // the new write.
  const size_t errors = console.Count(LogType::Error);
  db->SetInt("after", 2, true);
  EXPECT_EQ(console.Count(LogType::Error), errors) << "writes work again";
  RawDb raw(ShadowPath());
  EXPECT_EQ(raw.Rows("PRAGMA integrity_check"), (std::vector<std::vector<std::string>>{{"ok"}}));
  // 200 numbered keys, "kept" and "after" make 202, so the refill lost none of the rows.
  EXPECT_EQ(raw.Rows("SELECT count(*) FROM KeyValuePair"), (std::vector<std::vector<std::string>>{{"202"}}));
}

TEST_F(SqlitePrefsAdapterTest, AnUnopenableDatabaseNeverStopsStartUpOrAWrite) {
  // SQLite cannot open a directory as a database, which gives a failure that moving to a fresh
  // start of the same run does not cure.
  fs::create_directories(ShadowPath());  // a folder where the file should be
  ConsoleCapture console;
  auto analytics = LoadAnalytics(true);
  auto db = Boot();
  ASSERT_TRUE(ServiceLocator::Instance().HasService<IPersistencyService>());
  EXPECT_FALSE(shadow->IsOpen());
  EXPECT_TRUE(console.Contains("[PlatformPrefsDB] The database " + ShadowPath() + " cannot be opened", LogType::Error));
  // Taken after the open error was logged; the write and the read that follow must not add to it.
  const size_t errors = console.Count(LogType::Error);
  db->SetString("name", "farm", true);
  EXPECT_EQ(db->GetString("name", ""), "farm");
  EXPECT_EQ(console.Count(LogType::Error), errors);  // one error, not one per write
  EXPECT_TRUE(analytics->events.empty());  // a store that cannot answer disagrees with nothing
  Crash();
  // Removes the directory, which is possible only while it is empty, so the next start can create
  // the file at that path.
  fs::remove(ShadowPath());
  EXPECT_EQ(Boot()->GetString("name", ""), "farm");
}

TEST_F(SqlitePrefsAdapterTest, DeleteAllEmptiesBothStoresAndReportsNothing) {
  auto analytics = LoadAnalytics(true);
  auto db = Boot();
  db->SetInt("a", 1, true);
  db->SetString("b", "x", true);
  db->DeleteAll();
  EXPECT_EQ(db->GetInt("a", 5), 5);
  EXPECT_EQ(db->GetString("b", "d"), "d");
  EXPECT_TRUE(analytics->events.empty());
  EXPECT_TRUE(shadow->GetKeys().empty());
  RawDb raw(ShadowPath());
  EXPECT_TRUE(raw.Rows("SELECT * FROM KeyValuePair").empty());
  // Removing a key that is already gone must pass without an exception, which would fail the test.
  db->Remove("a");
}

TEST_F(SqlitePrefsAdapterTest, KeysWithAnyCharactersAreRows) {
  SqlitePrefsAdapterFuture store;
  // Covers separators, both quote signs, a NUL byte, the empty key and a line break. The NUL key
  // needs its length of 7, or it would end after "nul".
  const std::vector<std::string> keys = {"a||b", "x#T#y", "quote'\"", std::string("nul\0key", 7), "", "new\nline"};
  // Each key stores its own index, so two keys that were mixed up or cut short would read back a
  // wrong number.
  for (size_t i = 0; i < keys.size(); ++i) store.SetInt(keys[i], static_cast<int32_t>(i), false);
  SqlitePrefsAdapterFuture again;
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(again.GetInt(keys[i], -1), static_cast<int32_t>(i));
  EXPECT_EQ(again.GetKeys().size(), keys.size());
  again.Remove("a||b");
  EXPECT_FALSE(again.HasKey("a||b"));
  // A further store opened on the file sees 5 of the 6 keys, so the removal was written and not
  // just forgotten in memory.
  EXPECT_EQ(SqlitePrefsAdapterFuture().GetKeys().size(), keys.size() - 1);
}

TEST_F(SqlitePrefsAdapterTest, MigrationCopiesAnotherStoreOnce) {
  PlatformPrefsAdapter prefs(false, "");
  SqlitePrefsAdapterFuture empty;
  // The source has no keys yet. This attempt must not count as the one migration, since the call
  // further down still has to copy.
  empty.MigrateFrom(prefs, false);
  EXPECT_TRUE(Logged("There is no data to migrate from: TarvellGames.Framework.Services.Database.PlatformPrefsAdapter"));
  prefs.SetInt("i", 1, false);
  prefs.SetLong("l", 2, false);
  SqlitePrefsAdapterFuture store;
  store.MigrateFrom(prefs, false);
  EXPECT_EQ(store.GetInt("i", 0), 1);
  EXPECT_EQ(store.GetLong("l", 0), 2);
  // The mark of a finished migration is kept in the source store, not in the one that received the
  // data.
  EXPECT_TRUE(prefs.GetBool(SqlitePrefsAdapter::MIGRATION_COMPLETED_KEY, false));
  prefs.SetInt("later", 3, false);
  // Without the second argument set, the mark stops the copy, so "later" stays out; with true the
  // mark is passed over and it is copied.
  store.MigrateFrom(prefs, false);
  EXPECT_TRUE(Logged("This adapter already migrated."));
  EXPECT_FALSE(store.HasKey("later"));
  store.MigrateFrom(prefs, true);
  EXPECT_EQ(store.GetInt("later", 0), 3);
}

TEST_F(SqlitePrefsAdapterTest, DiagnosticsFollowWritesAndReads) {
  auto analytics = LoadAnalytics(true);
  auto db = Boot();
  db->SetFloat("f", 1.5f, false);
  db->SetBool("b", true, false);
  const auto* f = shadow->stats().Find("f");
  ASSERT_NE(f, nullptr);
  // After a write the record carries the type that was written, here a float, along with the
  // column that took it.
  EXPECT_EQ(f->valueType, "System.Single");
  EXPECT_EQ(f->sqliteFieldName, "floatValue");
  EXPECT_EQ(f->sqliteFieldType, SqliteFieldType::Float);
  EXPECT_EQ(f->revision, 1);
  // This read replaces what the write recorded: the bool is now described as the integer 1 found
  // in its column.
  db->GetBool("b", false);
  const auto* b = shadow->stats().Find("b");
  EXPECT_EQ(b->valueType, "System.Int64");  // what the read saw in the column
  EXPECT_EQ(std::get<int64_t>(b->value), 1);
  EXPECT_TRUE(Logged("[DataStatsCollector]: Setting value for Key (FIRST TIME): f"));
  EXPECT_TRUE(analytics->events.empty());
}

// The record of a text write holds that text when it is looked at, also once
// the remembered row is gone (removed, everything deleted) or written over.
TEST_F(SqlitePrefsAdapterTest, TheRecordOfATextWriteHoldsItsTextWhateverBecomesOfTheRow) {
  // Each case writes "first", runs its action, then expects the given text in the record; only
  // writing over the key changes it.
  struct Case {
    const char* what;
    std::function<void(PersistencyService&)> then;
    const char* text;
  };
  const Case cases[] = {
      {"looked at", [](PersistencyService&) {}, "first"},
      {"removed", [](PersistencyService& db) { db.Remove("t"); }, "first"},
      {"everything deleted", [](PersistencyService& db) { db.DeleteAll(); }, "first"},
      {"written over", [](PersistencyService& db) { db.SetString("t", "second", false); }, "second"},
      {"read", [](PersistencyService& db) { EXPECT_EQ(db.GetString("t", ""), "first"); }, "first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new service and mirror for each case start with fresh records, though they use the same
    // files as the case before.
    auto db = Boot();
    db->SetString("t", "first", false);
    c.then(*db);
    const auto* record = shadow->stats().Find("t");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::get<std::string>(record->value), c.text);
    EXPECT_EQ(record->filteredValue, std::optional<Value>(Value(std::string(c.text))));
    EXPECT_EQ(record->sqliteFieldName, "stringValue");
    // Clears both stores, so the next start does not find "t" from this case.
    db->DeleteAll();
  }
}

}  // namespace
// A mirror that each start fills from the primary store again needs no sync
// per commit: a commit is whole after a kill, and the log is synced at its checkpoints.
TEST_F(SqlitePrefsAdapterTest, TheShadowFileKeepsAWriteAheadLogSyncedAtItsCheckpoints) {
  auto db = Boot();
  db->SetString("player", "{}", true);
  // The log file is looked for while the store is open, because SQLite normally deletes it when
  // the last connection closes.
  EXPECT_TRUE(std::filesystem::exists(ShadowPath() + "-wal"));
  sqlite3_stmt* st = nullptr;
  // The synchronous setting belongs to a connection, not to the file, so it has to be asked on the
  // store's own connection; RawDb would answer with its own setting.
  ASSERT_EQ(sqlite3_prepare_v2(shadow->database()->Connection(), "PRAGMA synchronous;", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 1);  // NORMAL
  sqlite3_finalize(st);
  // Another connection sees the mode and the committed row.
  RawDb raw(ShadowPath());
  // Unlike synchronous, write-ahead log mode is stored in the database file, so any connection can
  // report it.
  EXPECT_EQ(raw.Rows("PRAGMA journal_mode;"), (std::vector<std::vector<std::string>>{{"wal"}}));
  EXPECT_EQ(raw.Row("player").at(1), "{}");
}

// Writes made together are one commit of the shadow file: another connection
// sees none of them until the outermost call ends (a kill meanwhile keeps
// none), then all of them, a flushed one among them too; meanwhile the service
// and its shadow store agree on each.
TEST_F(SqlitePrefsAdapterTest, WritesMadeTogetherAreOneCommitOfTheShadowFile) {
  auto analytics = LoadAnalytics(true);
  auto db = Boot();
  db->SetString("player", "old", true);
  db->SetString("world", "old", true);
  RawDb raw(ShadowPath());
  IPersistencyService& service = *db;  // as the game's code holds it
  service.WriteTogether([&] {
    db->SetString("player", "new", false);
    // The inner call ends with a flushed write; neither the flush nor the end of the inner call
    // may commit while the outer one is running.
    service.WriteTogether([&] { db->SetString("world", "new", true); });
    EXPECT_EQ(raw.Row("player").at(1), "old");
    EXPECT_EQ(raw.Row("world").at(1), "old") << "an inner call does not commit";
    // The service must see its own uncommitted write, although the other connection still reads
    // "old".
    EXPECT_EQ(db->GetString("world", ""), "new");
  });
  EXPECT_EQ(raw.Row("player").at(1), "new");
  EXPECT_EQ(raw.Row("world").at(1), "new");
  EXPECT_EQ(db->GetString("player", ""), "new");
  EXPECT_TRUE(analytics->events.empty()) << "no disagreement";
  // Later writes commit one by one again.
  db->SetString("player", "later", false);
  EXPECT_EQ(raw.Row("player").at(1), "later");
}

// A service of its own make over the two stores: it runs writes together as
// the persistency service does, or as every service does by default.
class CountingService : public PersistencyService {
 public:
  CountingService(std::vector<std::shared_ptr<IDataStoreAdapter>> stores, bool together)
      : PersistencyService(std::move(stores)), together_(together) {}
  void WriteTogether(const std::function<void()>& writes) override {
    ++calls;
    // The base class is named in the call to bypass virtual dispatch; a plain call would enter
    // this override again without end.
    if (together_) PersistencyService::WriteTogether(writes);
    else IPersistencyService::WriteTogether(writes);
  }
  int calls = 0;

 private:
  bool together_;
};

// Whatever the service, writes run together reach its own WriteTogether: run
// as the persistency service runs them they are one commit of the shadow
// file; by default each write commits by itself.
TEST_F(SqlitePrefsAdapterTest, AnyServiceIsAskedToRunWritesTogether) {
  struct Case {
    const char* what;
    bool together;
    const char* playerMeanwhile;  // what another connection sees before the call ends
  };
  // With one shared commit the other connection still reads "old" during the call; with a commit
  // per write it already reads "new".
  for (const Case& c : {Case{"as the persistency service runs them", true, "old"}, Case{"by default", false, "new"}}) {
    SCOPED_TRACE(c.what);
    shadow = std::make_shared<SqlitePrefsAdapterFuture>();
    // Built directly instead of through Boot, which would create a plain PersistencyService.
    CountingService service({std::make_shared<PlatformPrefsAdapter>(false, ""), shadow}, c.together);
    // The calls go through the interface, as other code would make them, so the override is found
    // only by virtual dispatch.
    IPersistencyService& db = service;
    db.SetString("player", "old", true);
    RawDb raw(ShadowPath());
    db.WriteTogether([&] {
      db.SetString("player", "new", false);
      db.SetString("world", "new", true);
      EXPECT_EQ(raw.Row("player").at(1), c.playerMeanwhile);
    });
    EXPECT_EQ(service.calls, 1);
    EXPECT_EQ(raw.Row("player").at(1), "new");
    EXPECT_EQ(raw.Row("world").at(1), "new");
    // Empties both stores for the next case, which uses the same files.
    db.DeleteAll();
  }
}

}  // namespace PersistenceTests
