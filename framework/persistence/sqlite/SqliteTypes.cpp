/*
 * Turns the program's schema objects into SQL text and checks rows against them, without opening a
 * database itself. A SqliteTable collects fields and renders its own CREATE TABLE command, and
 * SqliteSchema gathers those commands in table order. The same field list serves validation, which
 * returns an error text instead of throwing. Typed getters do throw, on a value of another kind,
 * while an unknown column type is logged and carried on as undefined. Lookups return pointers into
 * the vectors they search, so a later change to those vectors can leave the pointers dangling.
 */
#include "framework/persistence/sqlite/SqliteTypes.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/Console.h"

namespace TarvellGames::Framework::Services::Database {

namespace {

// Kept a template so that a float is printed with float precision: 0.1f gives "0.1", where
// widening it to double first would give "0.10000000149011612".
template <class F>
std::string FloatText(F value) {
  // The longest shortest-form double takes 24 characters, so 64 always suffice. to_chars writes no
  // terminator, hence the string built from the two pointers.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string SqliteFieldTypeName(SqliteFieldType type) {
  switch (type) {
    case SqliteFieldType::Undefined: return "Undefined";
    case SqliteFieldType::Int: return "Int";
    case SqliteFieldType::Float: return "Float";
    case SqliteFieldType::String: return "String";
  }
  // Reached only by a number cast into the enumeration, such as 7, which gives "7".
  return std::to_string(static_cast<int32_t>(type));
}

// The visitor has one exact overload per alternative of SqliteValue. A new alternative needs its
// own, or it may convert silently to another.
std::string SqliteValueText(const SqliteValue& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(int32_t v) const { return std::to_string(v); }
    std::string operator()(int64_t v) const { return std::to_string(v); }
    std::string operator()(float v) const { return FloatText(v); }
    std::string operator()(double v) const { return FloatText(v); }
    std::string operator()(bool v) const { return v ? "True" : "False"; }
    std::string operator()(const std::string& v) const { return v; }
  };
  return std::visit(Visitor{}, value);
}

std::string NativeTypeOf(SqliteFieldType type) {
  switch (type) {
    case SqliteFieldType::Int: return "INTEGER";
    case SqliteFieldType::Float: return "REAL";
    case SqliteFieldType::String: return "TEXT";
    default: break;
  }
  Platform::Console::LogError("[SQLITE] Tried to get undefined SQLite field type=" + SqliteFieldTypeName(type));
  return "UNDEFINED";
}

// The match is exact and case-sensitive, so "integer" or "VARCHAR" is Undefined. Null is tested
// first because neither strcmp nor std::string accepts it.
SqliteFieldType FieldTypeOfNative(const char* nativeType) {
  if (nativeType != nullptr) {
    if (std::strcmp(nativeType, "INTEGER") == 0) return SqliteFieldType::Int;
    if (std::strcmp(nativeType, "REAL") == 0) return SqliteFieldType::Float;
    if (std::strcmp(nativeType, "TEXT") == 0) return SqliteFieldType::String;
  }
  Platform::Console::LogError(std::string("[SQLITE] Tried to get undefined SQLite field type=") +
                              (nativeType != nullptr ? nativeType : ""));
  return SqliteFieldType::Undefined;
}

SqliteField SqliteField::FromNativeType(std::string fieldName, const char* nativeType, SqliteValue fieldValue) {
  return SqliteField(std::move(fieldName), FieldTypeOfNative(nativeType), std::move(fieldValue));
}

// Only a String field really converts: an int32_t 5 becomes "5" and none becomes the empty text.
// Float and Int fields go through the strict getters, so none or an int64_t there throws
// InvalidCastError.
SqliteField SqliteField::CopyOf(const SqliteField& source) {
  SqliteField copy(source.name, source.type);
  switch (source.type) {
    case SqliteFieldType::String:
      copy.value = source.GetStringValue();
      break;
    case SqliteFieldType::Float:
      copy.value = source.GetFloatValue();
      break;
    case SqliteFieldType::Int:
      copy.value = source.GetIntValue();
      break;
    case SqliteFieldType::Undefined:
      copy.value = source.value;
      break;
  }
  return copy;
}

std::string SqliteField::sqliteNativeType() const { return NativeTypeOf(type); }

// No widening or narrowing takes place: an int64_t 5, the form in which INTEGER columns are read
// back, throws as well.
int32_t SqliteField::GetIntValue() const {
  if (const auto* v = std::get_if<int32_t>(&value)) return *v;
  throw InvalidCastError("Specified cast is not valid: field " + name + " does not hold a 32-bit integer");
}

float SqliteField::GetFloatValue() const {
  if (const auto* v = std::get_if<float>(&value)) return *v;
  throw InvalidCastError("Specified cast is not valid: field " + name + " does not hold a 32-bit float");
}

SqliteTable::SqliteTable(std::string tableName, std::string primaryKeyName, SqliteFieldType primaryKeyType)
    : name(std::move(tableName)), primaryKey(std::move(primaryKeyName), primaryKeyType) {
  // The key is held twice, here as a copy and in primaryKey; changing one later leaves the other
  // as it was.
  fields.push_back(primaryKey);
}

SqliteTable SqliteTable::CopyOf(const SqliteTable& source) {
  SqliteTable copy(source.name, source.primaryKey.name, source.primaryKey.type);
  // The constructor has already put the primary key in the list, and the source's list contains it
  // too. Without the clear the copy would hold it twice.
  copy.fields.clear();
  for (const auto& field : source.fields) copy.fields.emplace_back(field.name, field.type);
  return copy;
}

void SqliteTable::AddField(const std::string& fieldName, SqliteFieldType fieldType, bool isNullable) {
  fields.emplace_back(fieldName, fieldType);
  if (isNullable) nullables.push_back(fieldName);
}

// The first match wins. The pointer is good until the next AddField, which may move the fields.
const SqliteField* SqliteTable::GetField(const std::string& fieldName) const {
  for (const auto& field : fields)
    if (field.name == fieldName) return &field;
  return nullptr;
}

namespace {
// The create command names tables and columns as single-quoted identifiers.
std::string SingleQuoted(const std::string& name) {
  std::string out = "'";
  for (char c : name) {
    out += c;
    // Doubling keeps an inner quote from ending the name: it's becomes 'it''s'.
    if (c == '\'') out += '\'';
  }
  return out + "'";
}
}  // namespace

// Table t with Int key id and nullable String n gives CREATE TABLE IF NOT EXISTS 't' ('id' INTEGER
// PRIMARY KEY, 'n' TEXT NULL); and a table already in the file keeps its old columns.
std::string SqliteTable::GetCreateCommand() const {
  std::string command = "CREATE TABLE IF NOT EXISTS ";
  command += SingleQuoted(name) + " (" + SingleQuoted(primaryKey.name) + " " + primaryKey.sqliteNativeType() +
             " PRIMARY KEY";
  for (const auto& field : fields) {
    // The key column is already written above, and SQLite rejects a column named twice.
    if (field.name == primaryKey.name) continue;
    bool nullable = false;
    // Nullability is looked up by name. A table made by CopyOf has an empty list, so its columns
    // would come out as NOT NULL.
    for (const auto& n : nullables) nullable = nullable || n == field.name;
    command += ", " + SingleQuoted(field.name) + " " + field.sqliteNativeType() + " " + (nullable ? "NULL" : "NOT NULL");
  }
  command += ");";
  return command;
}

// Stops at the first mismatch. Only names and declared types are compared, not the values held,
// and columns absent from the row are not reported, so an empty row passes.
std::optional<std::string> SqliteTable::ValidateSchema(const std::vector<SqliteField>& row) const {
  for (const auto& field : row) {
    const SqliteField* column = GetField(field.name);
    if (column == nullptr) return "[SQLITE] schema validation failed in table " + name + ": field " + field.name + " not found";
    if (column->type != field.type)
      return "[SQLITE] type " + SqliteFieldTypeName(field.type) + " for field " + field.name + " in table " + name +
             " does not match expected type " + SqliteFieldTypeName(column->type);
  }
  return std::nullopt;
}

std::optional<std::string> SqliteTable::ValidatePrimaryKey(const SqliteField& index) const {
  if (index.name != primaryKey.name)
    return "[SQLITE] schema validation failed in table " + name + ": index " + index.name +
           " does not match primary key " + primaryKey.name;
  if (index.type != primaryKey.type)
    return "[SQLITE] schema validation failed in table " + name + ": index type " + SqliteFieldTypeName(index.type) +
           " does not match primary key type " + SqliteFieldTypeName(primaryKey.type);
  return std::nullopt;
}

SqliteSchema SqliteSchema::CopyOf(const SqliteSchema& source) {
  SqliteSchema copy(source.databaseName);
  for (const auto& table : source.tables) copy.tables.push_back(SqliteTable::CopyOf(table));
  return copy;
}

const SqliteTable* SqliteSchema::GetTable(const std::string& tableName) const {
  for (const auto& table : tables)
    if (table.name == tableName) return &table;
  return nullptr;
}

std::vector<std::string> SqliteSchema::GetCreateCommands() const {
  std::vector<std::string> commands;
  for (const auto& table : tables) commands.push_back(table.GetCreateCommand());
  return commands;
}

// Null means there is no such column; a column holding SQL NULL gives a pointer to a none value
// instead.
const SqliteValue* SqliteQueryResultRow::Find(const std::string& columnName) const {
  for (const auto& [descriptor, value] : fields)
    if (descriptor.name == columnName) return &value;
  return nullptr;
}

std::string QuoteIdentifier(const std::string& identifier) {
  std::string out = "\"";
  for (char c : identifier) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::string SqliteQuery::sqliteOrderType() const {
  switch (orderType) {
    case SqliteOrderType::Ascending: return "ASC";
    case SqliteOrderType::Descending: return "DESC";
  }
  return "UNDEFINED";
}

// SQL fixes the order of the clauses. For table t, order field score, Descending and limit 10 the
// text is SELECT * FROM "t" ORDER BY "score" DESC LIMIT 10; while a limit of zero or less leaves
// the clause out.
std::string SqliteQuery::GetCommandText() const {
  std::string text = "SELECT * FROM " + QuoteIdentifier(tableName);
  // The condition is inserted as written. An empty one is dropped, since a bare WHERE is a syntax
  // error.
  if (condition && !condition->empty()) text += " WHERE " + *condition;
  if (!orderByFieldName.empty()) text += " ORDER BY " + QuoteIdentifier(orderByFieldName) + " " + sqliteOrderType();
  if (limit > 0) text += " LIMIT " + std::to_string(limit);
  return text + ";";
}

}  // namespace TarvellGames::Framework::Services::Database
