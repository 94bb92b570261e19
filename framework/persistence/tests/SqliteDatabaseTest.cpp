/*
 * Tests the SQLite database layer on real files in the fixture's data directory, together with the
 * schema, field and query types that feed it. Most tests open a database from one shared two-table
 * schema, write rows as lists of typed fields, and read them back through Query. Refused or failed
 * writes return -1 and log to the console, which a capture object records, while SQLite errors in
 * queries and on opening are thrown as SqliteError. The schema validation switch is static and
 * outlives a database object, so the fixture turns it off after a test.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/persistence/sqlite/SqliteDatabase.h"
#include "framework/persistence/sqlite/SqliteUtilities.h"
#include "platform/core/Console.h"
#include "platform/device/Device.h"
#include "platform/testing/EngineFixture.h"

using namespace TarvellGames::Framework::Services::Database;
namespace fs = std::filesystem;

namespace {

// The shadow store's table, as the store defines it.
SqliteTable KeyValueTable() {
  // The flag given to AddField says whether the column may be NULL. The order of these calls is
  // the column order of the table, and the tests that index into the fields of SELECT * depend on
  // it: intValue is field 3 and floatValue is field 5.
  SqliteTable table("KeyValuePair", "key", SqliteFieldType::String);
  table.AddField("type", SqliteFieldType::Int, false);
  table.AddField("stringValue", SqliteFieldType::String, true);
  table.AddField("intValue", SqliteFieldType::Int, true);
  table.AddField("boolValue", SqliteFieldType::Int, true);
  table.AddField("floatValue", SqliteFieldType::Float, true);
  table.AddField("updatedAt", SqliteFieldType::Int, false);
  table.AddField("revision", SqliteFieldType::Int, false);
  return table;
}

// A small table whose names need quoting: a keyword, a blank, a quote.
SqliteTable OddTable() {
  SqliteTable table("order items", "select", SqliteFieldType::String);
  // A double quote inside a quoted SQL name has to be doubled, so this column is written
  // \"a\"\"b\" in a query.
  table.AddField("a\"b", SqliteFieldType::Int, true);
  table.AddField("note", SqliteFieldType::String, false);
  return table;
}

// Fills the key, the three NOT NULL columns and stringValue; the columns left out become NULL. An
// empty SqliteValue as text stores NULL. Tests change or erase the entry at index 1, so type must
// stay second.
std::vector<SqliteField> KeyRow(const std::string& key, SqliteValue text) {
  return {{"key", SqliteFieldType::String, key},
          {"type", SqliteFieldType::Int, int32_t{2}},
          {"stringValue", SqliteFieldType::String, std::move(text)},
          {"updatedAt", SqliteFieldType::Int, int64_t{1700000000}},
          {"revision", SqliteFieldType::Int, int32_t{1}}};
}

class SqliteDatabaseTest : public Platform::Testing::EngineFixture {
 protected:
  void TearDown() override {
    // Without this reset, a test that switches validation on would change how writes behave in the
    // tests run after it in the same process.
    SqliteDatabase::EnableSchemaValidation = false;
    EngineFixture::TearDown();
  }
  // The schema name is also the file name, so the databases made from it all open Test.db in the
  // current data directory.
  SqliteSchema Schema() {
    SqliteSchema schema("Test", KeyValueTable());
    schema.AddTable(OddTable());
    return schema;
  }
  // Walks SQLite's own list of the statements prepared on a connection and not yet finalized.
  // Passing null asks for the first one, and null comes back at the end.
  static int StatementCount(sqlite3* db) {
    int n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s != nullptr; s = sqlite3_next_stmt(db, s)) ++n;
    return n;
  }
};

TEST_F(SqliteDatabaseTest, CreateCommandsAreTheFixedStatements) {
  // Pins the text exactly: String, Int and Float become TEXT, INTEGER and REAL, a false flag
  // becomes NOT NULL, and the primary key carries neither NULL nor NOT NULL.
  EXPECT_EQ(KeyValueTable().GetCreateCommand(),
            "CREATE TABLE IF NOT EXISTS 'KeyValuePair' ('key' TEXT PRIMARY KEY, 'type' INTEGER NOT NULL, "
            "'stringValue' TEXT NULL, 'intValue' INTEGER NULL, 'boolValue' INTEGER NULL, 'floatValue' REAL NULL, "
            "'updatedAt' INTEGER NOT NULL, 'revision' INTEGER NOT NULL);");
  // A table with a key and no other field must not leave a trailing comma.
  EXPECT_EQ(SqliteTable("T", "k", SqliteFieldType::String).GetCreateCommand(),
            "CREATE TABLE IF NOT EXISTS 'T' ('k' TEXT PRIMARY KEY);");
  // The table given to the constructor comes first and added tables follow in order, one command
  // for each.
  SqliteSchema schema("S", SqliteTable("A", "k", SqliteFieldType::Int));
  schema.AddTable(SqliteTable("B", "k", SqliteFieldType::Float));
  EXPECT_EQ(schema.GetCreateCommands(), (std::vector<std::string>{"CREATE TABLE IF NOT EXISTS 'A' ('k' INTEGER PRIMARY KEY);",
                                                                 "CREATE TABLE IF NOT EXISTS 'B' ('k' REAL PRIMARY KEY);"}));
  EXPECT_EQ(schema.GetTable("B")->primaryKey.type, SqliteFieldType::Float);
  // Lookup by table name is case-sensitive, and an unknown name gives null rather than an error.
  EXPECT_EQ(schema.GetTable("b"), nullptr);
}

TEST_F(SqliteDatabaseTest, OpensTheFileInTheDataDirectoryAndKeepsAnExistingTable) {
  const std::string path = SqliteUtilities::GetPathToDatabaseFile("Test");
  EXPECT_EQ(path, dataDir().str() + "/Test.db");
  EXPECT_EQ(SqliteUtilities::GetConnectionString("Test"), "URI=file:" + path);
  {
    // The capture has to exist before the database, because the message is logged while the
    // constructor opens the connection. The enclosing block ends the first connection before the
    // file is opened again.
    Platform::ConsoleCapture console;
    SqliteDatabase db(Schema());
    EXPECT_TRUE(console.Contains("[SQLITE] opened connection to database: URI=file:" + path, Platform::LogType::Info));
    EXPECT_EQ(db.GetConnectionState(), ConnectionState::Open);
    EXPECT_EQ(db.ReplaceRowInTable("KeyValuePair", KeyRow("kept", std::string("v"))), 1);
  }
  EXPECT_TRUE(fs::exists(path));
  SqliteDatabase again(Schema());  // the create commands run again and change nothing
  auto result = again.Query("SELECT stringValue FROM KeyValuePair WHERE key = 'kept'");
  ASSERT_TRUE(result);
  ASSERT_EQ(result->rows.size(), 1u);
  // The row from the first connection is still there, so opening with the same schema keeps
  // existing data.
  EXPECT_EQ(std::get<std::string>(result->rows[0].fields[0].second), "v");
}

TEST_F(SqliteDatabaseTest, ADataDirectoryWithUriCharactersIsAPlainPath) {
  // Opened as a URI, "?mode=ro" would make the file read-only.
  const fs::path odd = dataDir().path() / "odd?mode=ro#x";
  // The path has to be set before the database is constructed, since opening happens there. The
  // test does not create the directory itself.
  Platform::Device::SetDataPath(odd.string());
  SqliteDatabase db(Schema());
  EXPECT_EQ(db.ReplaceRowInTable("KeyValuePair", KeyRow("k", std::string("v"))), 1);
  // The full directory name was used. Read as a URI, the path would have ended at odd, with the
  // rest taken as a query and a fragment.
  EXPECT_TRUE(fs::exists(odd / "Test.db"));
}

TEST_F(SqliteDatabaseTest, RowsAreWrittenWithBoundValuesAndReadBackByDeclaredType) {
  SqliteDatabase db(Schema());
  // A value that would end the statement if it were spliced into the text.
  const std::string hostile = "x'); DROP TABLE KeyValuePair; --";
  // Int columns are given an int32, int64 values and a bool on purpose. Both 1 << 40 and
  // 4102444800 are beyond the 32-bit signed range, so a narrowing anywhere on the way would show.
  std::vector<SqliteField> row = {{"key", SqliteFieldType::String, std::string("a")},
                                  {"type", SqliteFieldType::Int, int32_t{1}},
                                  {"stringValue", SqliteFieldType::String, hostile},
                                  {"intValue", SqliteFieldType::Int, int64_t{1} << 40},
                                  {"boolValue", SqliteFieldType::Int, true},
                                  {"floatValue", SqliteFieldType::Float, 0.1f},
                                  {"updatedAt", SqliteFieldType::Int, int64_t{4102444800}},
                                  {"revision", SqliteFieldType::Int, int32_t{1}}};
  EXPECT_EQ(db.ReplaceRowInTable("KeyValuePair", row), 1);
  // Index 2 is stringValue.
  row[2].value = std::string("replaced");
  EXPECT_EQ(db.ReplaceRowInTable("KeyValuePair", row), 1);  // a replace also changes one row
  // An empty value is written as NULL, which the read below must return as none and not as empty
  // text.
  EXPECT_EQ(db.ReplaceRowInTable("KeyValuePair", KeyRow("n", SqliteValue{})), 1);

  auto result = db.Query("SELECT * FROM KeyValuePair ORDER BY key");
  ASSERT_TRUE(result);
  // Three writes leave two rows, because the second had the same key as the first and replaced it.
  ASSERT_EQ(result->rows.size(), 2u);
  const auto& a = result->rows[0];
  ASSERT_EQ(a.fields.size(), 8u);
  EXPECT_EQ(a.fields[0].first.name, "key");
  EXPECT_EQ(a.fields[0].first.type, SqliteFieldType::String);
  EXPECT_EQ(a.fields[3].first.type, SqliteFieldType::Int);
  EXPECT_EQ(a.fields[5].first.type, SqliteFieldType::Float);
  EXPECT_EQ(std::get<std::string>(*a.Find("stringValue")), "replaced");
  EXPECT_EQ(std::get<int64_t>(*a.Find("intValue")), int64_t{1} << 40);
  // SQLite has no boolean type, so true comes back as the integer 1.
  EXPECT_EQ(std::get<int64_t>(*a.Find("boolValue")), 1);
  // Exact equality is right here: a float widens to SQLite's double without loss, and narrowing it
  // again gives the same float.
  EXPECT_EQ(std::get<float>(*a.Find("floatValue")), 0.1f);
  EXPECT_EQ(std::get<int64_t>(*a.Find("updatedAt")), 4102444800);
  EXPECT_TRUE(IsNone(*result->rows[1].Find("stringValue")));
  // This column was not in the written row at all, and it reads as none rather than 0.
  EXPECT_TRUE(IsNone(*result->rows[1].Find("floatValue")));

  // The hostile text was stored as a value, not run.
  row[2].value = hostile;
  EXPECT_EQ(db.ReplaceRowInTable("KeyValuePair", row), 1);
  auto stored = db.Query("SELECT stringValue FROM KeyValuePair WHERE key = 'a'");
  EXPECT_EQ(std::get<std::string>(stored->rows.at(0).fields.at(0).second), hostile);
}

TEST_F(SqliteDatabaseTest, NamesThatNeedQuotingWork) {
  SqliteDatabase db(Schema());
  std::vector<SqliteField> row = {{"select", SqliteFieldType::String, std::string("k")},
                                  {"a\"b", SqliteFieldType::Int, int32_t{7}},
                                  {"note", SqliteFieldType::String, std::string("n")}};
  EXPECT_EQ(db.ReplaceRowInTable("order items", row), 1);
  SqliteQuery query("order items");
  // The condition goes into the statement as it stands, so the caller has to quote names in it.
  // Table and order field names are quoted by the query itself.
  query.condition = "\"a\"\"b\" = 7";
  auto result = db.Query(query);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->rows.size(), 1u);
  // Find takes the plain column name, without SQL quoting.
  EXPECT_EQ(std::get<int64_t>(*result->rows[0].Find("a\"b")), 7);
  EXPECT_EQ(db.DeleteRowInTable("order items", {"select", SqliteFieldType::String, std::string("k")}), 1);
}

TEST_F(SqliteDatabaseTest, WriteStatementsArePreparedOnceAndKept) {
  SqliteDatabase db(Schema());
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(db.ReplaceRowInTable("KeyValuePair", KeyRow("k" + std::to_string(i), std::string("v"))), 1);
  // Twenty writes with the same table and columns share one statement, with new values bound each
  // time. The count of 1 also shows that the create commands left no statement open.
  EXPECT_EQ(StatementCount(db.Connection()), 1);
  db.DeleteRowInTable("KeyValuePair", {"key", SqliteFieldType::String, std::string("k1")});
  db.DeleteRowInTable("KeyValuePair", {"key", SqliteFieldType::String, std::string("k2")});
  // Both deletes share a second statement, as they differ only in the bound key.
  EXPECT_EQ(StatementCount(db.Connection()), 2);
}

TEST_F(SqliteDatabaseTest, SeveralRowsAreOneTransactionThatRollsBack) {
  SqliteDatabase db(Schema());
  {
    Platform::ConsoleCapture console;
    // The result is the total over the rows, not that of the last one.
    EXPECT_EQ(db.ReplaceRowsInTable("KeyValuePair", {KeyRow("a", std::string("1")), KeyRow("b", std::string("2"))}), 2);
    EXPECT_EQ(console.Count(Platform::LogType::Error), 0u);
  }
  // The second row lacks the NOT NULL column "type".
  auto broken = KeyRow("d", std::string("4"));
  // Index 1 is type, which KeyRow puts right after the key.
  broken.erase(broken.begin() + 1);
  Platform::ConsoleCapture console;
  // The valid row comes first so that there is something to undo when the second fails. The caller
  // gets -1, not a count of the rows that went through.
  EXPECT_EQ(db.ReplaceRowsInTable("KeyValuePair", {KeyRow("c", std::string("3")), broken}), -1);
  EXPECT_TRUE(console.Contains("[SQLITE] INSERT command failed, reason=", Platform::LogType::Error));
  EXPECT_TRUE(console.Contains("[SQLITE] Transaction failed -- rolling back", Platform::LogType::Error));
  auto keys = db.Query("SELECT key FROM KeyValuePair ORDER BY key");
  ASSERT_EQ(keys->rows.size(), 2u);  // "c" was rolled back
  EXPECT_EQ(std::get<std::string>(keys->rows[1].fields[0].second), "b");

  // One row takes the single-row path: no transaction to roll back.
  console.Clear();
  // The console was cleared just before, so the message from the failed batch above cannot be
  // mistaken for one from this call.
  EXPECT_EQ(db.ReplaceRowsInTable("KeyValuePair", {broken}), -1);
  EXPECT_FALSE(console.Contains("Transaction failed"));
  EXPECT_EQ(db.ReplaceRowsInTable("KeyValuePair", {KeyRow("e", std::string("5"))}), 1);
  console.Clear();
  // An empty list is an error with its own message, not a successful write of 0 rows.
  EXPECT_EQ(db.ReplaceRowsInTable("KeyValuePair", {}), -1);
  EXPECT_TRUE(console.Contains("[SQLITE] tried to replace rows in table KeyValuePair but no data was provided",
                               Platform::LogType::Error));
  EXPECT_EQ(db.ReplaceRowInTable("KeyValuePair", {}), -1);
  EXPECT_TRUE(console.Contains("[SQLITE] tried to replace row in table KeyValuePair but no data was provided",
                               Platform::LogType::Error));
}

TEST_F(SqliteDatabaseTest, DeleteByKey) {
  SqliteDatabase db(Schema());
  db.ReplaceRowInTable("KeyValuePair", KeyRow("a", std::string("1")));
  Platform::ConsoleCapture console;
  // A key that matches nothing is a normal outcome: the result is 0 and nothing is logged, unlike
  // the -1 of the failures below.
  EXPECT_EQ(db.DeleteRowInTable("KeyValuePair", {"key", SqliteFieldType::String, std::string("missing")}), 0);
  EXPECT_TRUE(console.lines().empty());
  EXPECT_EQ(db.DeleteRowInTable("KeyValuePair", {"key", SqliteFieldType::String, std::string("a")}), 1);
  // A field without a value is refused with a warning, so a forgotten key is not treated as a
  // search for NULL.
  EXPECT_EQ(db.DeleteRowInTable("KeyValuePair", {"key", SqliteFieldType::String}), -1);
  EXPECT_TRUE(console.Contains("[SQLITE]  tried to delete rows in table KeyValuePair but no data was provided",
                               Platform::LogType::Warning));
  // SQLite's own reason and the full command are logged. The command shows the placeholder @key,
  // named after the field, and not the bound value.
  EXPECT_EQ(db.DeleteRowInTable("nowhere", {"key", SqliteFieldType::String, std::string("a")}), -1);
  EXPECT_TRUE(console.Contains("[SQLITE] DELETE command failed, reason='no such table: nowhere', command=DELETE FROM "
                               "\"nowhere\" WHERE \"key\" = @key;",
                               Platform::LogType::Error));
}

TEST_F(SqliteDatabaseTest, AClosedConnectionRefusesEverything) {
  SqliteDatabase db(Schema());
  EXPECT_TRUE(db.TryCloseConnection());
  EXPECT_FALSE(db.IsConnectionOpen());
  EXPECT_EQ(db.GetConnectionState(), ConnectionState::Closed);
  EXPECT_EQ(db.Connection(), nullptr);
  // Closing again returns false, as there is no longer an open connection to close.
  EXPECT_FALSE(db.TryCloseConnection());
  Platform::ConsoleCapture console;
  // A query on a closed connection returns an empty optional and logs nothing, so four refused
  // calls give three messages.
  EXPECT_FALSE(db.Query("SELECT 1"));
  EXPECT_EQ(db.ReplaceRowInTable("KeyValuePair", KeyRow("a", std::string("1"))), -1);
  EXPECT_EQ(db.ReplaceRowsInTable("KeyValuePair", {KeyRow("a", std::string("1"))}), -1);
  EXPECT_EQ(db.DeleteRowInTable("KeyValuePair", {"key", SqliteFieldType::String, std::string("a")}), -1);
  const std::vector<std::string> expected = {
      "[SQLITE] tried to replace row in table KeyValuePair but database connection is closed",
      "[SQLITE] tried to replace rows in table KeyValuePair but database connection is closed",
      "[SQLITE] tried to delete rows in table KeyValuePair but database connection is closed"};
  // The size is asserted first because the loop below indexes the captured lines by the expected
  // count.
  ASSERT_EQ(console.lines().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(console.lines()[i].text, expected[i]);
  // The same object can be opened again after closing, and writes work as before.
  db.OpenConnection();
  EXPECT_EQ(db.ReplaceRowInTable("KeyValuePair", KeyRow("a", std::string("1"))), 1);
}

TEST_F(SqliteDatabaseTest, AConnectionBusyFetchingIsNotClosed) {
  SqliteDatabase db(Schema());
  // Collects what the SQL function sees while it runs inside a query. State starts as Closed, so
  // the check for Fetching also fails if the function is never called.
  struct Probe {
    SqliteDatabase* db;
    std::vector<bool> closed;
    ConnectionState state = ConnectionState::Closed;
  } probe{&db, {}};
  // Registers an SQL function that SQLite calls in the middle of stepping a statement, the one
  // moment when the connection is fetching. SQLite keeps the pointer to the probe, so the probe
  // must outlive the query.
  sqlite3_create_function(
      db.Connection(), "probe", 0, SQLITE_UTF8, &probe,
      [](sqlite3_context* ctx, int, sqlite3_value**) {
        auto* p = static_cast<Probe*>(sqlite3_user_data(ctx));
        p->state = p->db->GetConnectionState();
        // Tries to close the connection under the statement that is calling this function. It has
        // to be refused, or the running query would lose its connection.
        p->closed.push_back(p->db->TryCloseConnection());
        sqlite3_result_int(ctx, 1);
      },
      nullptr, nullptr);
  auto result = db.Query("SELECT probe()");
  ASSERT_TRUE(result);
  EXPECT_EQ(probe.state, ConnectionState::Fetching);
  // One entry, false: the function ran once and the close was refused.
  EXPECT_EQ(probe.closed, std::vector<bool>{false});
  EXPECT_TRUE(db.IsConnectionOpen());
}

TEST_F(SqliteDatabaseTest, QueryResults) {
  SqliteDatabase db(Schema());
  // An empty table gives a present result with no rows, which callers can tell from the missing
  // result of a closed connection.
  auto empty = db.Query("SELECT * FROM KeyValuePair");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->rows.empty());

  // SQLite writes the exact type names in upper case itself; any other name is not one of the three.
  db.Query("CREATE TABLE loose (n float)");
  // Query also takes statements that return no rows.
  db.Query("INSERT INTO loose VALUES (1), (2), (NULL)");
  Platform::ConsoleCapture console;
  auto rows = db.Query("SELECT n FROM loose");
  ASSERT_EQ(rows->rows.size(), 3u);
  EXPECT_EQ(rows->rows[0].fields[0].first.type, SqliteFieldType::Undefined);
  // The column has REAL affinity, so the integer 2 was stored as 2.0. With no known field type it
  // comes back as a double, not as the float a REAL column gives.
  EXPECT_EQ(std::get<double>(rows->rows[1].fields[0].second), 2.0);  // the value is kept
  EXPECT_TRUE(IsNone(rows->rows[2].fields[0].second));
  // One error for each of the three rows, the NULL one included.
  EXPECT_EQ(console.Count(Platform::LogType::Error), 3u);
  EXPECT_TRUE(console.Contains("[SQLITE] Tried to get undefined SQLite field type=float", Platform::LogType::Error));

  EXPECT_THROW(db.Query("SELECT * FROM nowhere"), SqliteError);
  // A failed query throws but leaves the connection usable.
  EXPECT_TRUE(db.IsConnectionOpen());
}

TEST_F(SqliteDatabaseTest, AQueryTextWithANulByteIsRefused) {
  SqliteDatabase db(Schema());
  db.Query("CREATE TABLE t (n int)");
  // The lengths are given by hand because a string built from a plain literal would end at the
  // first NUL. For example, SELECT 1; has 9 characters, so 10 takes in the NUL. The texts put it
  // at the end, before a second statement, inside a condition, and alone.
  const std::vector<std::string> texts = {
      std::string("SELECT 1;\0", 10),
      std::string("SELECT 1;\0DROP TABLE t", 22),
      std::string("SELECT n FROM t WHERE n = 1\0 OR 1 = 1", 37),
      std::string("\0", 1),
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text.size());
    // ADD_FAILURE does not end the test, so the remaining texts are still tried if one is wrongly
    // run.
    try {
      db.Query(text);
      ADD_FAILURE() << "the text was run";
    } catch (const SqliteError& e) {
      EXPECT_EQ(e.primaryCode(), SQLITE_MISUSE);
      EXPECT_NE(std::string(e.what()).find("NUL"), std::string::npos);
    }
    // The overload that binds values has to refuse the text as well, even with nothing to bind.
    EXPECT_THROW(db.Query(text, {}), SqliteError);
  }
  EXPECT_TRUE(db.Query("SELECT * FROM t").has_value());  // nothing was dropped
  EXPECT_TRUE(db.IsConnectionOpen());
}

TEST_F(SqliteDatabaseTest, BoundQueriesReuseTheirStatement) {
  SqliteDatabase db(Schema());
  // The length 7 keeps the NUL in the middle of the key, which a bound value may contain, unlike a
  // query text.
  db.ReplaceRowInTable("KeyValuePair", KeyRow(std::string("nul\0key", 7), std::string("v")));
  const std::string text = "SELECT stringValue FROM KeyValuePair WHERE key = @key";
  for (int i = 0; i < 3; ++i) {
    auto result = db.Query(text, {{"key", SqliteFieldType::String, std::string("nul\0key", 7)}});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(result->rows[0].fields[0].second), "v");
  }
  // The part before the NUL finds nothing, so the key was stored and compared at its full length.
  EXPECT_TRUE(db.Query(text, {{"key", SqliteFieldType::String, std::string("nul")}})->rows.empty());
  EXPECT_EQ(StatementCount(db.Connection()), 2);  // the write and the query
}

TEST_F(SqliteDatabaseTest, SchemaValidationWhenSwitchedOn) {
  SqliteDatabase db(Schema());
  // Set after the database is open, which shows that the switch is read when a call is made and
  // not at construction.
  SqliteDatabase::EnableSchemaValidation = true;
  Platform::ConsoleCapture console;
  auto wrongType = KeyRow("a", std::string("1"));
  // Only the declared type changes; the value is still an integer. Validation compares the field's
  // type with the schema's, so this alone is refused.
  wrongType[1].type = SqliteFieldType::Float;
  auto unknown = KeyRow("a", std::string("1"));
  unknown.push_back({"extra", SqliteFieldType::Int, int32_t{1}});
  EXPECT_EQ(db.ReplaceRowInTable("KeyValuePair", wrongType), -1);
  EXPECT_EQ(db.ReplaceRowInTable("KeyValuePair", unknown), -1);
  EXPECT_EQ(db.ReplaceRowInTable("Nope", KeyRow("a", std::string("1"))), -1);
  // One bad row refuses the whole batch, so the valid row before it is not written either.
  EXPECT_EQ(db.ReplaceRowsInTable("KeyValuePair", {KeyRow("a", std::string("1")), wrongType}), -1);
  // A delete must name the primary key, and with the type the schema gives it. This call has the
  // wrong name and the next has the right name with the wrong type, which gives two different
  // messages.
  EXPECT_EQ(db.DeleteRowInTable("KeyValuePair", {"type", SqliteFieldType::Int, int32_t{1}}), -1);
  EXPECT_EQ(db.DeleteRowInTable("KeyValuePair", {"key", SqliteFieldType::Int, int32_t{1}}), -1);
  const std::vector<std::string> expected = {
      "[SQLITE] INSERT OR REPLACE single row failed -- validation error: [SQLITE] type Float for field type in table "
      "KeyValuePair does not match expected type Int",
      "[SQLITE] INSERT OR REPLACE single row failed -- validation error: [SQLITE] schema validation failed in table "
      "KeyValuePair: field extra not found",
      "[SQLITE] INSERT OR REPLACE single row failed -- validation error: [SQLITE] schema validation failed: table Nope "
      "not found in database Test",
      "[SQLITE] INSERT OR REPLACE multiple rows failed -- validation error: [SQLITE] type Float for field type in table "
      "KeyValuePair does not match expected type Int",
      "[SQLITE] DELETE command failed -- validation error: [SQLITE] schema validation failed in table KeyValuePair: "
      "index type does not match primary key key",
      "[SQLITE] DELETE command failed -- validation error: [SQLITE] schema validation failed in table KeyValuePair: "
      "index type Int does not match primary key type String"};
  ASSERT_EQ(console.lines().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(console.lines()[i].text, expected[i]);
  EXPECT_TRUE(db.Query("SELECT * FROM KeyValuePair")->rows.empty());  // nothing was written
  // A row that matches the schema still goes through with validation on.
  EXPECT_EQ(db.ReplaceRowInTable("KeyValuePair", KeyRow("a", std::string("1"))), 1);
}

TEST_F(SqliteDatabaseTest, ADamagedFileIsReportedToTheCaller) {
  {
    // The path must be the one the schema opens. The block closes the stream, so the bytes are on
    // disk before SQLite reads them.
    std::ofstream out(dataDir().path() / "Test.db", std::ios::binary);
    out << std::string(4096, 'x');
  }
  // SQLite does not read the file when it is opened but when the first statement needs it. The
  // error still has to come out of the constructor, which runs the create commands.
  try {
    SqliteDatabase db(Schema());
    FAIL() << "opened a damaged file";
  } catch (const SqliteError& e) {
    EXPECT_EQ(e.primaryCode(), SQLITE_NOTADB);
  }
}

TEST_F(SqliteDatabaseTest, FixedFormSelect) {
  SqliteQuery plain("T");
  EXPECT_EQ(plain.GetCommandText(), "SELECT * FROM \"T\";");
  // A negative limit means no limit and is left out of the text.
  plain.limit = -1;
  EXPECT_EQ(plain.GetCommandText(), "SELECT * FROM \"T\";");
  SqliteQuery full("T");
  full.condition = "a > 1";
  full.orderByFieldName = "b";
  full.orderType = SqliteOrderType::Descending;
  full.limit = 5;
  EXPECT_EQ(full.GetCommandText(), "SELECT * FROM \"T\" WHERE a > 1 ORDER BY \"b\" DESC LIMIT 5;");
  // A value outside the enumeration gives a marker text instead of a valid sort order.
  full.orderType = static_cast<SqliteOrderType>(7);
  EXPECT_EQ(full.sqliteOrderType(), "UNDEFINED");
}

TEST_F(SqliteDatabaseTest, FieldConversions) {
  Platform::ConsoleCapture console;
  EXPECT_EQ(SqliteField("f", SqliteFieldType::Int).sqliteNativeType(), "INTEGER");
  EXPECT_EQ(SqliteField("f", SqliteFieldType::Undefined).sqliteNativeType(), "UNDEFINED");
  EXPECT_TRUE(console.Contains("[SQLITE] Tried to get undefined SQLite field type=Undefined", Platform::LogType::Error));
  // Type names are matched exactly in upper case, so REAL is known and text in lower case is not.
  EXPECT_EQ(SqliteField::FromNativeType("f", "REAL").type, SqliteFieldType::Float);
  EXPECT_EQ(SqliteField::FromNativeType("f", "text").type, SqliteFieldType::Undefined);
  // SQLite reports no declared type for a computed column, so a null name has to be accepted.
  EXPECT_EQ(SqliteField::FromNativeType("f", nullptr).type, SqliteFieldType::Undefined);

  SqliteField number("n", SqliteFieldType::String, int32_t{42});
  // The copy converts the value to the field's declared type: the integer 42 in a String field
  // becomes the text 42.
  EXPECT_EQ(std::get<std::string>(SqliteField::CopyOf(number).value), "42");
  EXPECT_EQ(SqliteField("i", SqliteFieldType::Int, int32_t{3}).GetIntValue(), 3);
  // The getter checks which type is held, not whether the value fits, so even a small int64 such
  // as 3 is refused. The float getter treats a double the same way.
  EXPECT_THROW(SqliteField("i", SqliteFieldType::Int, int64_t{3}).GetIntValue(), InvalidCastError);
  EXPECT_THROW(SqliteField("f", SqliteFieldType::Float, 1.0).GetFloatValue(), InvalidCastError);
  EXPECT_EQ(SqliteField("f", SqliteFieldType::Float, 0.5f).GetStringValue(), "0.5");
}

TEST_F(SqliteDatabaseTest, DeletingTheDatabaseFile) {
  Platform::ConsoleCapture console;
  const std::string path = SqliteUtilities::GetPathToDatabaseFile("Test");
  // Deleting a file that is not there is not an error; it is logged as information and nothing
  // else happens.
  SqliteUtilities::DeleteDatabaseFile("Test");
  EXPECT_TRUE(console.Contains("[SQLITE] database file does not exist: " + path, Platform::LogType::Info));
  { SqliteDatabase db(Schema()); }
  // The block above created the file and closed its connection again, so it can be removed here.
  SqliteUtilities::DeleteDatabaseFile("Test");
  EXPECT_TRUE(console.Contains("[SQLITE] deleted database file: " + path, Platform::LogType::Warning));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(SqliteUtilities::GetSqliteVersion().empty());
}

}  // namespace
