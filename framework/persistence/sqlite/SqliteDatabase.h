#pragma once
// One SQLite database file in the data directory, opened from a schema whose
// missing tables are created. Rows are written with INSERT OR REPLACE and
// deleted by primary key; every value reaches SQLite as a bound parameter and
// every table and column name is quoted. Write statements are prepared once per
// statement text and kept for the life of the connection.
//
// Diagnostics go to the console with the tag "[SQLITE]". Writes and deletes
// report failure as -1; opening, creating tables and queries throw SqliteError
// (also a query text holding a NUL byte, which SQLite would cut short).
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/persistence/sqlite/SqliteTypes.h"

struct sqlite3;
struct sqlite3_stmt;

namespace TarvellGames::Framework::Services::Database {

// A failure reported by SQLite; `code` is its extended result code.
class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }
  // The primary result code (SQLITE_CORRUPT, SQLITE_NOTADB, ...).
  int primaryCode() const { return code_ & 0xff; }

 private:
  int code_;
};

enum class ConnectionState { Closed, Open, Connecting, Executing, Fetching, Broken };

class SqliteDatabase {
 public:
  // Shared by every database: writes and deletes are checked against the schema first.
  static inline bool EnableSchemaValidation = false;

  // Opens (and creates) the file of schema.databaseName and creates its tables.
  explicit SqliteDatabase(const SqliteSchema& schema);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  sqlite3* Connection() const { return connection_; }
  ConnectionState GetConnectionState() const { return connection_ ? state_ : ConnectionState::Closed; }
  bool IsConnectionOpen() const { return GetConnectionState() != ConnectionState::Closed; }
  const std::string& connectionString() const { return connectionString_; }

  void OpenConnection();
  bool TryCloseConnection();
  void CloseConnectionImmediately();

  // Every row of the statement; nothing when the connection is closed.
  std::optional<SqliteQueryResult> Query(const std::string& query);
  std::optional<SqliteQueryResult> Query(const ISqliteCommandBuilder& builder);
  std::optional<SqliteQueryResult> QueryTable(const ISqliteCommandBuilder& builder);
  // A query with values bound to its named parameters ("@name" = field name);
  // the prepared statement is kept for the next call with the same text.
  std::optional<SqliteQueryResult> Query(const std::string& query, const std::vector<SqliteField>& parameters);

  // 1 when the row was written, -1 on failure.
  int32_t ReplaceRowInTable(const std::string& tableName, const std::vector<SqliteField>& row);
  // Every row in one transaction: the number of rows, or -1 (nothing written).
  int32_t ReplaceRowsInTable(const std::string& tableName, const std::vector<std::vector<SqliteField>>& rows);
  // Rows deleted (0 or 1), or -1.
  int32_t DeleteRowInTable(const std::string& tableName, const SqliteField& index);

  // One transaction around the writes that follow (BEGIN IMMEDIATE): false,
  // logged, when it could not begin (the writes then commit one by one).
  bool BeginTransaction();
  // Commits it; when that fails it is rolled back (logged) and false.
  bool CommitTransaction();

 private:
  sqlite3_stmt* Prepared(const std::string& text);
  void Execute(const std::string& statement);
  // Execute, with a failure logged ("[SQLITE] <failure>: <why>") as false.
  bool TryExecute(const std::string& statement, const std::string& failure);
  SqliteQueryResult Collect(sqlite3_stmt* statement);
  void Bind(sqlite3_stmt* statement, const std::string& parameter, const SqliteValue& value);
  std::optional<std::string> ValidateSchemaTable(const std::string& tableName, const std::vector<SqliteField>& row) const;
  std::optional<std::string> ValidateSchemaPrimaryKey(const std::string& tableName, const SqliteField& index) const;
  [[noreturn]] void Fail(int code) const;

  std::string connectionString_;
  std::string path_;
  SqliteSchema schema_;
  sqlite3* connection_ = nullptr;
  ConnectionState state_ = ConnectionState::Closed;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

// The text of an exception as the console shows it: its kind, then its message.
std::string DescribeException(const std::exception& e);

}  // namespace TarvellGames::Framework::Services::Database
