#pragma once
// The object layer's vocabulary: column types, fields (schema entries and
// values to write), tables, schemas, query results, and the fixed-form SELECT.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace TarvellGames::Framework::Services::Database {

// A value that is not of the kind an operation needs (a wrong cast).
class InvalidCastError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

enum class SqliteFieldType : int32_t { Undefined = 0, Int = 1, Float = 2, String = 3 };

// "Undefined", "Int", "Float", "String" (the number as text outside the enumeration).
std::string SqliteFieldTypeName(SqliteFieldType type);

// A value to bind or a value read back. std::monostate is "none", which binds
// and reads as SQL NULL. Reads give int64_t for INTEGER columns, float for REAL
// columns and std::string for TEXT columns.
using SqliteValue = std::variant<std::monostate, int32_t, int64_t, float, double, bool, std::string>;

inline bool IsNone(const SqliteValue& value) { return std::holds_alternative<std::monostate>(value); }
// The invariant text of a value: decimal integers, shortest round-trip floats,
// "True"/"False", the text itself, and the empty text for none.
std::string SqliteValueText(const SqliteValue& value);

class SqliteField {
 public:
  std::string name;
  SqliteFieldType type = SqliteFieldType::Undefined;
  SqliteValue value;

  SqliteField() = default;
  SqliteField(std::string fieldName, SqliteFieldType fieldType, SqliteValue fieldValue = {})
      : name(std::move(fieldName)), type(fieldType), value(std::move(fieldValue)) {}
  // A field whose type is given by SQLite's declared type text; null stands for
  // an absent text. Anything but "INTEGER", "REAL", "TEXT" is Undefined, with a
  // console error.
  static SqliteField FromNativeType(std::string fieldName, const char* nativeType, SqliteValue fieldValue = {});
  // A copy whose value is converted to the field's type (text, 32-bit float or
  // 32-bit integer; Undefined keeps the value).
  static SqliteField CopyOf(const SqliteField& source);

  // "INTEGER", "REAL", "TEXT"; "UNDEFINED" (and a console error) for anything else.
  std::string sqliteNativeType() const;
  std::string GetStringValue() const { return SqliteValueText(value); }
  // The value when it is exactly of that kind; InvalidCastError otherwise.
  int32_t GetIntValue() const;
  float GetFloatValue() const;
};

std::string NativeTypeOf(SqliteFieldType type);
SqliteFieldType FieldTypeOfNative(const char* nativeType);

class SqliteTable {
 public:
  std::string name;
  SqliteField primaryKey;
  std::vector<SqliteField> fields;  // the primary key first
  std::vector<std::string> nullables;

  SqliteTable(std::string tableName, std::string primaryKeyName, SqliteFieldType primaryKeyType);
  // Name, primary key and every field by name and type; nullability is not
  // copied (a copy serves validation only).
  static SqliteTable CopyOf(const SqliteTable& source);

  void AddField(const std::string& fieldName, SqliteFieldType fieldType, bool isNullable);
  const SqliteField* GetField(const std::string& fieldName) const;
  std::string GetCreateCommand() const;
  // An error text, or nothing when the row fits the table.
  std::optional<std::string> ValidateSchema(const std::vector<SqliteField>& row) const;
  std::optional<std::string> ValidatePrimaryKey(const SqliteField& index) const;
};

class SqliteSchema {
 public:
  std::string databaseName;
  std::vector<SqliteTable> tables;

  SqliteSchema() = default;
  explicit SqliteSchema(std::string name) : databaseName(std::move(name)) {}
  SqliteSchema(std::string name, SqliteTable table) : databaseName(std::move(name)) { tables.push_back(std::move(table)); }
  // Same database name, each table copied (see SqliteTable::CopyOf).
  static SqliteSchema CopyOf(const SqliteSchema& source);

  void AddTable(SqliteTable table) { tables.push_back(std::move(table)); }
  const SqliteTable* GetTable(const std::string& tableName) const;
  std::vector<std::string> GetCreateCommands() const;
};

// One row: column descriptors (name and type from the declared column type) with
// their values, in the query's column order.
class SqliteQueryResultRow {
 public:
  std::vector<std::pair<SqliteField, SqliteValue>> fields;
  // The value of the first column of that name, or null.
  const SqliteValue* Find(const std::string& columnName) const;
};

class SqliteQueryResult {
 public:
  std::vector<SqliteQueryResultRow> rows;
};

// Anything that renders one complete SQL statement.
class ISqliteCommandBuilder {
 public:
  virtual ~ISqliteCommandBuilder() = default;
  virtual std::string GetCommandText() const = 0;
};

enum class SqliteOrderType : int32_t { Ascending = 0, Descending = 1 };

// A one-table SELECT. The table and order field are identifiers and are quoted;
// the condition is SQL written by the program, never outside input.
struct SqliteQuery : ISqliteCommandBuilder {
  std::string tableName;
  std::string orderByFieldName;
  SqliteOrderType orderType = SqliteOrderType::Ascending;
  int32_t limit = 0;
  std::optional<std::string> condition;

  explicit SqliteQuery(std::string table) : tableName(std::move(table)) {}
  std::string sqliteOrderType() const;
  std::string GetCommandText() const override;
};

// An SQL identifier in double quotes, inner quotes doubled.
std::string QuoteIdentifier(const std::string& identifier);

}  // namespace TarvellGames::Framework::Services::Database
