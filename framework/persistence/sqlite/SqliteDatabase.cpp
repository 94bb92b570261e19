/*
 * Holds one SQLite connection and runs text on it: the constructor opens the file and runs the
 * schema's create commands, and closing finalizes the kept statements before the handle.
 * Plain-text queries compile their statements anew on each call, while queries with parameters and
 * the row writes take theirs from a cache keyed by the SQL text, bind values and reset the
 * statement afterwards. Both kinds of query gather rows through the same reading loop. Queries
 * give no value on a closed connection and throw when SQLite reports an error; the row writes log
 * the failure and return -1. Guard objects restore the connection state and the kept statements on
 * every way out, exceptions included.
 */
#include "framework/persistence/sqlite/SqliteDatabase.h"

#include <sqlite3.h>

#include <filesystem>

#include "framework/core/common/Type.h"
#include "framework/persistence/sqlite/SqliteUtilities.h"
#include "platform/core/Console.h"

namespace TarvellGames::Framework::Services::Database {

using Platform::Console;

namespace {

// Accepts ASCII letters, underscores and, after the first character, digits: "a1" passes, while
// "1a", "a-b" and the empty name do not. The ranges are spelled out so that the locale has no say.
bool IsPlainIdentifier(const std::string& name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    if (!(letter || (i > 0 && digit))) return false;
  }
  return true;
}

// The placeholder of a row's field: "@" + its name, or, for a name that cannot
// be a parameter name, one made from its position.
std::string ParameterName(const std::string& fieldName, size_t position) {
  if (IsPlainIdentifier(fieldName)) return "@" + fieldName;
  // Positions count from 0 but the names from 1, so an unusual name in the first column gets
  // "@__1". The same name and position must be passed when the text is built and when the value is
  // bound, or the parameter is not found.
  return "@__" + std::to_string(position + 1);
}

// Marks the connection busy while a statement runs.
class StateScope {
 public:
  // The earlier state is saved before it is overwritten, so scopes can nest, and the destructor
  // puts it back even when the statement throws.
  StateScope(ConnectionState& state, ConnectionState during) : state_(state), before_(state) { state_ = during; }
  ~StateScope() { state_ = before_; }

 private:
  ConnectionState& state_;
  ConnectionState before_;
};

// Resets a kept statement and drops its bindings when the call ends.
class ResetOnExit {
 public:
  explicit ResetOnExit(sqlite3_stmt* statement) : statement_(statement) {}
  ~ResetOnExit() {
    // A reset ends the run and releases what the statement holds on the database, but it keeps the
    // bindings. They need their own call, or the next user of the cached statement would inherit
    // old values and pointers to text that is gone.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }

 private:
  sqlite3_stmt* statement_;
};

// SQLite reads a statement text only up to a NUL byte: what follows would be
// silently dropped (or never consumed), so such a text is no query.
void RefuseNul(const std::string& query) {
  const size_t at = query.find('\0');
  if (at != std::string::npos)
    throw SqliteError(SQLITE_MISUSE, "The query text holds a NUL byte at position " + std::to_string(at) + ".");
}

}  // namespace

std::string DescribeException(const std::exception& e) {
  return Common::Type::OfObject(e).FullName() + ": " + e.what();
}

SqliteDatabase::SqliteDatabase(const SqliteSchema& schema)
    : connectionString_(SqliteUtilities::GetConnectionString(schema.databaseName)),
      path_(SqliteUtilities::GetPathToDatabaseFile(schema.databaseName)),
      schema_(SqliteSchema::CopyOf(schema)) {
  try {
    OpenConnection();
    for (const auto& command : schema.GetCreateCommands()) Execute(command);
  } catch (...) {
    // A constructor that throws never gets its destructor run, so a failing create command would
    // leak the open handle without this close.
    CloseConnectionImmediately();
    throw;
  }
}

SqliteDatabase::~SqliteDatabase() { CloseConnectionImmediately(); }

// Always throws. The message is the connection's latest one, so call this right after the failing
// SQLite call, before another call on the same connection replaces it.
void SqliteDatabase::Fail(int code) const {
  throw SqliteError(code, connection_ != nullptr ? sqlite3_errmsg(connection_) : sqlite3_errstr(code));
}

void SqliteDatabase::OpenConnection() {
  // Reopening drops the old handle and its cached statements first, since a prepared statement
  // belongs to the connection that compiled it.
  CloseConnectionImmediately();
  std::error_code ec;
  const auto folder = std::filesystem::path(path_).parent_path();
  // The error code overload keeps a failure here from throwing; if the folder cannot be made,
  // opening the file fails below and reports it with the path.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  sqlite3* db = nullptr;
  // The plain path, not a URI: no character of it is read as an option.
  const int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. The message lives in that
    // handle, so it is copied before the close, and connection_ is set only after success.
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    throw SqliteError(rc, message + ": " + path_);
  }
  sqlite3_extended_result_codes(db, 1);
  connection_ = db;
  state_ = ConnectionState::Open;
  Console::Log("[SQLITE] opened connection to database: " + connectionString_);
}

// Closes only in the Open or Broken state; in any other it leaves the connection alone and returns
// false.
bool SqliteDatabase::TryCloseConnection() {
  const auto state = GetConnectionState();
  if (state == ConnectionState::Open || state == ConnectionState::Broken) {
    CloseConnectionImmediately();
    return true;
  }
  return false;
}

// Does nothing without a handle, so repeated calls are harmless; opening, a failed construction
// and the destructor all rely on that.
void SqliteDatabase::CloseConnectionImmediately() {
  if (connection_ == nullptr) return;
  // Statements go first: sqlite3_close_v2 keeps a connection alive in the background while any of
  // its statements is not finalized.
  for (auto& [text, statement] : statements_) sqlite3_finalize(statement);
  statements_.clear();
  sqlite3_close_v2(connection_);
  connection_ = nullptr;
  state_ = ConnectionState::Closed;
}

// Runs every statement in the text in turn, discards any rows and stops at the first error with a
// throw. It does not check that the connection is open; the callers do.
void SqliteDatabase::Execute(const std::string& statement) {
  StateScope busy(state_, ConnectionState::Executing);
  char* error = nullptr;
  const int rc = sqlite3_exec(connection_, statement.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    // The message is allocated by SQLite, so it is copied into a string before being freed.
    const std::string message = error != nullptr ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    throw SqliteError(sqlite3_extended_errcode(connection_), message);
  }
}

// The cache owns the returned statement until the connection closes, so callers reset it but must
// not finalize it. The key is the exact text: two writes to the same table with the same columns
// share one statement because their values are bound, not written in. Only the first statement of
// the text is compiled, as no tail is asked for.
sqlite3_stmt* SqliteDatabase::Prepared(const std::string& text) {
  auto found = statements_.find(text);
  if (found != statements_.end()) return found->second;
  sqlite3_stmt* statement = nullptr;
  const int rc = sqlite3_prepare_v3(connection_, text.c_str(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                                    &statement, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(statement);
    Fail(rc);
  }
  statements_.emplace(text, statement);
  return statement;
}

void SqliteDatabase::Bind(sqlite3_stmt* statement, const std::string& parameter, const SqliteValue& value) {
  const int index = sqlite3_bind_parameter_index(statement, parameter.c_str());
  // SQLite numbers parameters from 1 and answers 0 for an unknown name, so a misspelt field fails
  // here instead of leaving a NULL bound.
  if (index == 0) throw SqliteError(SQLITE_RANGE, "no parameter named " + parameter);
  struct Binder {
    sqlite3_stmt* s;
    int i;
    int operator()(std::monostate) const { return sqlite3_bind_null(s, i); }
    int operator()(int32_t v) const { return sqlite3_bind_int64(s, i, v); }
    int operator()(int64_t v) const { return sqlite3_bind_int64(s, i, v); }
    int operator()(float v) const { return sqlite3_bind_double(s, i, v); }
    int operator()(double v) const { return sqlite3_bind_double(s, i, v); }
    // SQLite has no boolean storage class, so true and false are stored as the integers 1 and 0.
    int operator()(bool v) const { return sqlite3_bind_int64(s, i, v ? 1 : 0); }
    int operator()(const std::string& v) const {
      // The value outlives the statement's run: bindings are cleared before the call returns.
      return sqlite3_bind_text64(s, i, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
  };
  const int rc = std::visit(Binder{statement, index}, value);
  if (rc != SQLITE_OK) Fail(rc);
}

// Steps the statement until it is done, which also carries out statements that return no rows. It
// neither resets nor finalizes; that stays with the caller, whether this returns or throws.
SqliteQueryResult SqliteDatabase::Collect(sqlite3_stmt* statement) {
  StateScope busy(state_, ConnectionState::Fetching);
  SqliteQueryResult result;
  const int columns = sqlite3_column_count(statement);
  for (;;) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) Fail(sqlite3_extended_errcode(connection_));
    SqliteQueryResultRow row;
    row.fields.reserve(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) {
      const char* name = sqlite3_column_name(statement, i);
      SqliteField descriptor = SqliteField::FromNativeType(name != nullptr ? name : "", sqlite3_column_decltype(statement, i));
      SqliteValue value;
      const int storage = sqlite3_column_type(statement, i);
      // A stored NULL skips the reading below and leaves the value default-constructed, whatever
      // type the column declares.
      if (storage != SQLITE_NULL) {
        auto text = [&] {
          // The text is fetched before its length: sqlite3_column_text may convert the value, and
          // sqlite3_column_bytes then counts the converted bytes. Taking the length also keeps NUL
          // bytes inside the text.
          const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
          return std::string(bytes != nullptr ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement, i)));
        };
        // The declared type decides first, and SQLite converts where the stored value differs: the
        // text '12' in an Int column is read as 12. Only an Undefined column follows the storage
        // class of each value, so its type may vary from row to row.
        switch (descriptor.type) {
          case SqliteFieldType::Int: value = static_cast<int64_t>(sqlite3_column_int64(statement, i)); break;
          case SqliteFieldType::Float: value = static_cast<float>(sqlite3_column_double(statement, i)); break;
          case SqliteFieldType::String: value = text(); break;
          case SqliteFieldType::Undefined:
            if (storage == SQLITE_INTEGER) value = static_cast<int64_t>(sqlite3_column_int64(statement, i));
            else if (storage == SQLITE_FLOAT) value = sqlite3_column_double(statement, i);
            else value = text();
            break;
        }
      }
      row.fields.emplace_back(std::move(descriptor), std::move(value));
    }
    result.rows.push_back(std::move(row));
  }
  return result;
}

// Runs all statements of the text and puts their rows in one list: "SELECT 1; SELECT 2;" goes
// round the loop twice and yields two rows. No value means a closed connection; a query that finds
// nothing gives an empty result. An error throws, and the rows gathered so far are lost.
std::optional<SqliteQueryResult> SqliteDatabase::Query(const std::string& query) {
  if (!IsConnectionOpen()) return std::nullopt;
  RefuseNul(query);
  SqliteQueryResult result;
  const char* next = query.c_str();
  const char* end = next + query.size();
  while (next < end) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(connection_, next, static_cast<int>(end - next), &statement, &tail);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(statement);
      Fail(rc);
    }
    if (tail == nullptr || tail <= next) {  // nothing consumed: stop rather than spin
      sqlite3_finalize(statement);
      break;
    }
    next = tail;
    if (statement == nullptr) continue;  // only blanks or a comment left
    // This statement is not in the cache, so it has to be finalized here on both the normal and
    // the throwing path.
    try {
      auto rows = Collect(statement);
      for (auto& row : rows.rows) result.rows.push_back(std::move(row));
    } catch (...) {
      sqlite3_finalize(statement);
      throw;
    }
    sqlite3_finalize(statement);
  }
  return result;
}

std::optional<SqliteQueryResult> SqliteDatabase::Query(const ISqliteCommandBuilder& builder) {
  return Query(builder.GetCommandText());
}

std::optional<SqliteQueryResult> SqliteDatabase::QueryTable(const ISqliteCommandBuilder& builder) { return Query(builder); }

// A field named "key" fills the parameter "@key" in the text, so names are given without the sign.
// A parameter of the text that gets no field reads as NULL, because earlier bindings were cleared.
std::optional<SqliteQueryResult> SqliteDatabase::Query(const std::string& query, const std::vector<SqliteField>& parameters) {
  if (!IsConnectionOpen()) return std::nullopt;
  RefuseNul(query);
  sqlite3_stmt* statement = Prepared(query);
  // Set up before the first bind, so a bind that throws still leaves the cached statement clean
  // for its next use.
  ResetOnExit reset(statement);
  for (const auto& parameter : parameters) Bind(statement, "@" + parameter.name, parameter.value);
  return Collect(statement);
}

// The returned text is an error message; no value means the row passed.
std::optional<std::string> SqliteDatabase::ValidateSchemaTable(const std::string& tableName,
                                                              const std::vector<SqliteField>& row) const {
  const SqliteTable* table = schema_.GetTable(tableName);
  if (table == nullptr)
    return "[SQLITE] schema validation failed: table " + tableName + " not found in database " + schema_.databaseName;
  return table->ValidateSchema(row);
}

std::optional<std::string> SqliteDatabase::ValidateSchemaPrimaryKey(const std::string& tableName,
                                                                   const SqliteField& index) const {
  const SqliteTable* table = schema_.GetTable(tableName);
  if (table == nullptr)
    return "[SQLITE] schema validation failed: table " + tableName + " not found in database " + schema_.databaseName;
  return table->ValidatePrimaryKey(index);
}

// Returns 1 when the row was written and -1 otherwise; SQLite errors are caught and logged, so a
// caller must look at the result.
int32_t SqliteDatabase::ReplaceRowInTable(const std::string& tableName, const std::vector<SqliteField>& row) {
  if (!IsConnectionOpen()) {
    Console::LogError("[SQLITE] tried to replace row in table " + tableName + " but database connection is closed");
    return -1;
  }
  if (row.empty()) {
    Console::LogError("[SQLITE] tried to replace row in table " + tableName + " but no data was provided");
    return -1;
  }
  if (EnableSchemaValidation) {
    if (auto error = ValidateSchemaTable(tableName, row)) {
      Console::LogError("[SQLITE] INSERT OR REPLACE single row failed -- validation error: " + *error);
      return -1;
    }
  }
  // Columns and placeholders grow side by side in row order, so fields a and b give the value list
  // (@a, @b). Names cannot be bound and are therefore quoted into the text, while values are
  // bound.
  std::string text = "INSERT OR REPLACE INTO " + QuoteIdentifier(tableName) + " (";
  std::string values = ") VALUES (";
  for (size_t i = 0; i < row.size(); ++i) {
    if (i > 0) {
      text += ", ";
      values += ", ";
    }
    text += QuoteIdentifier(row[i].name);
    values += ParameterName(row[i].name, i);
  }
  text += values + ");";
  try {
    sqlite3_stmt* statement = Prepared(text);
    ResetOnExit reset(statement);
    for (size_t i = 0; i < row.size(); ++i) Bind(statement, ParameterName(row[i].name, i), row[i].value);
    StateScope busy(state_, ConnectionState::Executing);
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) Fail(sqlite3_extended_errcode(connection_));
    const int changed = sqlite3_changes(connection_);
    // Rows that REPLACE removes to make room are not counted by sqlite3_changes, so overwriting an
    // existing row also gives 1.
    if (changed != 1) {
      Console::LogError("[SQLITE] Tried to update a row in table " + tableName + " but got unexpected result=" +
                        std::to_string(changed));
      return -1;
    }
    return 1;
  } catch (const std::exception& e) {
    Console::LogError(DescribeException(e));
    Console::LogError(std::string("[SQLITE] INSERT command failed, reason=") + e.what() + ", command=" + text);
    return -1;
  }
}

// Writes all rows or none and returns their number, or -1. A single row skips the explicit
// transaction, since one statement is atomic by itself.
int32_t SqliteDatabase::ReplaceRowsInTable(const std::string& tableName,
                                           const std::vector<std::vector<SqliteField>>& rows) {
  if (!IsConnectionOpen()) {
    Console::LogError("[SQLITE] tried to replace rows in table " + tableName + " but database connection is closed");
    return -1;
  }
  if (rows.size() == 1) return ReplaceRowInTable(tableName, rows.front());
  if (rows.empty()) {
    Console::LogError("[SQLITE] tried to replace rows in table " + tableName + " but no data was provided");
    return -1;
  }
  // All rows are checked before the transaction begins, so an invalid one costs no rollback.
  if (EnableSchemaValidation) {
    for (const auto& row : rows) {
      if (auto error = ValidateSchemaTable(tableName, row)) {
        Console::LogError("[SQLITE] INSERT OR REPLACE multiple rows failed -- validation error: " + *error);
        return -1;
      }
    }
  }
  // Tells a failed BEGIN from a later failure. SQLite does not nest transactions, so inside one
  // already open BEGIN throws, and rolling back then would undo the caller's earlier work.
  bool begun = false;
  try {
    Execute("BEGIN TRANSACTION;");
    begun = true;
    bool failed = false;
    for (const auto& row : rows) {
      // The row write reports failure by its result rather than by throwing, so the loop must test
      // it to stop and roll back.
      if (ReplaceRowInTable(tableName, row) != 1) {
        failed = true;
        break;
      }
    }
    if (!failed) {
      Execute("COMMIT TRANSACTION;");
      return static_cast<int32_t>(rows.size());
    }
  } catch (const std::exception& e) {
    Console::LogError(DescribeException(e));
    Console::LogError(std::string("SQLITE] INSERT OR REPLACE multiple rows failed with exception: ") + e.what());
    if (!begun) return -1;
  }
  // Reached after a failed row and also after a COMMIT that threw, as both leave begun set.
  Console::LogError("[SQLITE] Transaction failed -- rolling back");
  try {
    Execute("ROLLBACK TRANSACTION;");
  } catch (const std::exception& e) {
    Console::LogError(DescribeException(e));
    Console::LogError(std::string("[SQLITE] Rollback failed with exception: ") + e.what());
  }
  return -1;
}

bool SqliteDatabase::TryExecute(const std::string& statement, const std::string& failure) {
  try {
    Execute(statement);
    return true;
  } catch (const std::exception& e) {
    Console::LogError("[SQLITE] " + failure + ": " + e.what());
    return false;
  }
}

// IMMEDIATE asks for the write lock at once, so a competing writer shows up here and not at the
// first write. Until the commit, single-row writes join this transaction, but ReplaceRowsInTable
// with two or more rows returns -1 because of its own BEGIN.
bool SqliteDatabase::BeginTransaction() {
  return IsConnectionOpen() && TryExecute("BEGIN IMMEDIATE TRANSACTION;", "could not begin a transaction");
}

// True means committed. False promises no commit, even when the rollback that follows succeeds.
bool SqliteDatabase::CommitTransaction() {
  if (!IsConnectionOpen()) return false;
  if (TryExecute("COMMIT TRANSACTION;", "the transaction could not be committed; rolling back")) return true;
  // SQLite may have rolled it back already; then there is nothing left to roll back.
  if (sqlite3_get_autocommit(connection_) == 0) TryExecute("ROLLBACK TRANSACTION;", "Rollback failed with exception");
  return false;
}

// Returns 1 for a deleted row, 0 when no row matched and -1 on failure, so 0 is not an error.
int32_t SqliteDatabase::DeleteRowInTable(const std::string& tableName, const SqliteField& index) {
  if (!IsConnectionOpen()) {
    Console::LogError("[SQLITE] tried to delete rows in table " + tableName + " but database connection is closed");
    return -1;
  }
  // In SQL a comparison with NULL is never true, so such a delete could match nothing and is
  // refused up front.
  if (IsNone(index.value)) {
    Console::LogWarning("[SQLITE]  tried to delete rows in table " + tableName + " but no data was provided");
    return -1;
  }
  if (EnableSchemaValidation) {
    if (auto error = ValidateSchemaPrimaryKey(tableName, index)) {
      Console::LogError("[SQLITE] DELETE command failed -- validation error: " + *error);
      return -1;
    }
  }
  const std::string parameter = ParameterName(index.name, 0);
  const std::string text =
      "DELETE FROM " + QuoteIdentifier(tableName) + " WHERE " + QuoteIdentifier(index.name) + " = " + parameter + ";";
  try {
    sqlite3_stmt* statement = Prepared(text);
    ResetOnExit reset(statement);
    Bind(statement, parameter, index.value);
    StateScope busy(state_, ConnectionState::Executing);
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) Fail(sqlite3_extended_errcode(connection_));
    const int changed = sqlite3_changes(connection_);
    if (changed != 0 && changed != 1) {
      Console::LogError("[SQLITE] Tried to DELETE a row in table " + tableName + " but got unexpected result=" +
                        std::to_string(changed));
      return -1;
    }
    return changed;
  } catch (const std::exception& e) {
    Console::LogError(DescribeException(e));
    Console::LogError(std::string("[SQLITE] DELETE command failed, reason='") + e.what() + "', command=" + text);
    return -1;
  }
}

}  // namespace TarvellGames::Framework::Services::Database
