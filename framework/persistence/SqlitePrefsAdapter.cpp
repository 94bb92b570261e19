/*
 * Keeps key/value preferences as typed rows of one SQLite table and watches whether reads give
 * back what was written. A write is recorded by the stats collector, replaces the key's row and is
 * then remembered in _rows; a read goes through Load, which asks SQLite only for rows not
 * remembered, is converted to the asked kind and handed to the collector for comparison. Rows are
 * keyed by prefix plus key, the collector's records by the bare key. A large text lives only in
 * the remembered row while the collector flags it, so a row's text must reach its record before
 * the row is dropped.
 */
#include "framework/persistence/SqlitePrefsAdapter.h"

#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <stdexcept>

#include "framework/core/common/Type.h"
#include "framework/core/logger/TGLogger.h"
#include "framework/persistence/query/SqliteQueryBuilder.h"
#include "framework/persistence/sqlite/SqliteUtilities.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Clock.h"
#include "platform/core/Console.h"

namespace TarvellGames::Framework::Services::Database {

using Platform::Console;

namespace {

// The cases follow the order of the alternatives in SqliteValue, so reordering that variant would
// silently change the reported names. An index not listed, 0 included, has no name, which the
// payload shows as "NULL".
std::optional<std::string> TypeNameOf(const SqliteValue& value) {
  switch (value.index()) {
    case 1: return "System.Int32";
    case 2: return "System.Int64";
    case 3: return "System.Single";
    case 4: return "System.Double";
    case 5: return "System.Boolean";
    case 6: return "System.String";
    default: return std::nullopt;
  }
}

// Floats take their own path through FloatText7; the other kinds share the general text form.
std::string TextOf(const SqliteValue& value) {
  if (const auto* f = std::get_if<float>(&value)) return FloatText7(*f);
  return SqliteValueText(value);
}

SqliteValue AsSqliteValue(const Value& value) {
  return std::visit([](const auto& v) { return SqliteValue(v); }, value);
}

// The value column's content as the kind of the row's type (a row read back
// gives 64-bit integers for every integer column).
std::optional<Value> Convert(int32_t storedType, const SqliteValue& raw) {
  // A NULL column gives nothing whatever the row's type; GetValue decides whether that is an error
  // or an empty answer.
  if (IsNone(raw)) return std::nullopt;
  const auto* integer = std::get_if<int64_t>(&raw);
  switch (static_cast<SqlitePrefsAdapter::DataType>(storedType)) {
    case SqlitePrefsAdapter::DataType::Int:
      if (integer == nullptr) break;
      // An Int row can hold more than 32 bits, since SQLite's integers have 64: 3000000000 throws
      // here instead of wrapping to a negative number.
      if (*integer < std::numeric_limits<int32_t>::min() || *integer > std::numeric_limits<int32_t>::max())
        throw std::overflow_error("Value was either too large or too small for an Int32.");
      return Value(static_cast<int32_t>(*integer));
    case SqlitePrefsAdapter::DataType::Float:
      if (const auto* f = std::get_if<float>(&raw)) return Value(*f);
      break;
    case SqlitePrefsAdapter::DataType::Bool:
      // Bools are written as 1 or 0, but any nonzero integer reads as true.
      if (integer != nullptr) return Value(*integer != 0);
      break;
    case SqlitePrefsAdapter::DataType::Long:
      if (integer != nullptr) return Value(*integer);
      break;
    default:
      break;
  }
  // Text rows, unknown type numbers and columns whose content does not fit the row's type end here
  // as text. In the last case a typed getter then finds the wrong kind and throws
  // InvalidCastError.
  return Value(SqliteValueText(raw));
}

// SQLite's quick check of the whole file: "ok", or its first finding.
std::string QuickCheck(sqlite3* connection) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(connection, "PRAGMA quick_check(1);", -1, &statement, nullptr);
  std::string verdict;
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(statement, 0);
    verdict = text != nullptr ? reinterpret_cast<const char*>(text) : "no answer";
  } else {
    verdict = sqlite3_errmsg(connection);
  }
  // The verdict was copied before this point because the column's text belongs to the statement
  // and dies with it. After a failed prepare the statement is null, and finalizing null does
  // nothing.
  sqlite3_finalize(statement);
  return verdict;
}

// A commit in write-ahead-log mode appends to the log, where the rollback
// journal syncs journal and file several times. Normal sync: a commit is whole
// after a kill and the file is never damaged by a power loss, which may only
// take back the last commits; the log is synced at its checkpoints. The mirror
// needs no more: each start copies every key of the primary store into it, and
// the primary store makes a save durable. A file system that cannot share the
// log's memory keeps the journal (logged).
void UseWriteAheadLog(sqlite3* connection) {
  sqlite3_stmt* statement = nullptr;
  std::string mode;
  if (sqlite3_prepare_v2(connection, "PRAGMA journal_mode=WAL;", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(statement, 0);
    if (text != nullptr) mode = reinterpret_cast<const char*>(text);
  }
  sqlite3_finalize(statement);
  if (mode != "wal")
    Console::LogWarning("[PlatformPrefsDB] The shadow database keeps its rollback journal (" +
                        (mode.empty() ? std::string(sqlite3_errmsg(connection)) : mode) + ").");
  // The sync level belongs to the connection and is not kept in the file, so it has to be set at
  // each open.
  sqlite3_exec(connection, "PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
}

}  // namespace

// ---- diagnostics ---------------------------------------------------------

const SqlitePrefsAdapter::DataCollection* SqlitePrefsAdapter::DataStatsCollector::Find(const std::string& key) const {
  // Completes the record before handing it out, so a caller never sees the stale value of a record
  // whose text is still only in its row. Null means the key has not been written through this
  // adapter object.
  auto it = _storage.find(key);
  if (it == _storage.end()) return nullptr;
  Complete(key);
  return &it->second;
}

// Copies a flagged text from the remembered row into its record. The flag is erased first, so the
// copy is made once, and an unflagged key returns at once because its record is already whole. It
// is const for Find's sake, yet changes both the flags and the record.
void SqlitePrefsAdapter::DataStatsCollector::Complete(const std::string& key) const {
  if (_textInRow.erase(key) == 0) return;
  DataCollection& record = _storage.at(key);
  auto row = _adapter._rows.find(_adapter._prefix + key);
  if (row == _adapter._rows.end()) return;  // not reached: a row is dropped only after its text is kept
  const auto* text = std::get_if<std::string>(&row->second.stringValue);
  if (text == nullptr) return;
  // Assigning into the text already held reuses its buffer.
  if (auto* held = std::get_if<std::string>(&record.value)) held->assign(*text);
  else record.value = *text;
  record.filteredValue = Value(*text);
}

// Creates or refreshes the part of a record that depends only on key, type and kind. The value and
// filteredValue are left as they were; the caller must set them or flag the text as living in the
// row.
SqlitePrefsAdapter::DataCollection& SqlitePrefsAdapter::DataStatsCollector::Record(const std::string& key,
                                                                                   DataType type, ValueKind kind) {
  auto [it, created] = _storage.try_emplace(key);
  _adapter._logger.Debug(std::string("[DataStatsCollector]: ") +
                         (created ? "Setting value for Key (FIRST TIME): " : "Setting value for Key: ") + key);
  DataCollection& record = it->second;
  const int32_t d = static_cast<int32_t>(type);
  record.key = key;
  record.valueType = TypeName(kind);
  record.dataType = d;
  record.sqliteFieldName = _adapter.FieldNameOf(d);
  record.sqliteFieldType = _adapter.FieldTypeOf(d);
  record.filteredValueType = TypeName(kind);
  record.revision = _adapter.REVISION;
  return record;
}

void SqlitePrefsAdapter::DataStatsCollector::SetValue(const std::string& key, const Value& value, DataType type) {
  DataCollection& record = Record(key, type, KindOf(value));
  // The record now owns its value. A flag left from an earlier text write would make the next
  // GetValue take the record for one read from its row and skip the comparison.
  _textInRow.erase(key);
  // A text is copied into the one it replaces (no new buffer for a large one).
  if (const auto* text = std::get_if<std::string>(&value); text != nullptr && std::holds_alternative<std::string>(record.value))
    std::get<std::string>(record.value) = *text;
  else
    record.value = AsSqliteValue(value);
  record.filteredValue = value;
}

// Marks the text as living in the row instead of copying it. Until Complete, KeepText or GetValue
// clears the flag, the record's value is that of an earlier write, so SetValue must follow up by
// remembering the row or calling KeepText.
void SqlitePrefsAdapter::DataStatsCollector::SetTextOfRow(const std::string& key) {
  Record(key, DataType::String, ValueKind::Text);
  _textInRow.insert(key);
}

// Gives the record a text that did not get into a remembered row, because the database is closed
// or the write failed. Without a flag the record already has its value and the text is ignored.
void SqlitePrefsAdapter::DataStatsCollector::KeepText(const std::string& key, std::string text) {
  if (_textInRow.erase(key) == 0) return;
  DataCollection& record = _storage.at(key);
  // The copy has to come before the move on the next line, which leaves the text without its
  // content.
  record.filteredValue = Value(text);
  record.value = std::move(text);
}

// Compares what a read found with what the record last held, then overwrites the record with the
// read. Keys without a record are passed over, so only those written through this object are
// checked.
void SqlitePrefsAdapter::DataStatsCollector::GetValue(const std::string& key, DataType requested,
                                                     const std::optional<Value>& finalValue, const SqliteValue& raw,
                                                     const std::optional<Value>& converted,
                                                     const std::optional<std::string>& conversionType,
                                                     int32_t storedType, const std::optional<std::string>& column) {
  auto it = _storage.find(key);
  if (it == _storage.end()) return;
  DataCollection& record = it->second;
  const bool sameType = requested == DataType::Object || static_cast<int32_t>(requested) == record.dataType;
  // A record whose text is its row's was read from that row: the two agree.
  const bool fromRow = _textInRow.erase(key) != 0;
  // A read that parsed nothing leaves filteredValueType empty, so only the first such read after a
  // write is compared. SetInt 5 then GetInt compares 5 with the row's value; a second GetInt
  // compares nothing until the next write.
  const bool compare =
      sameType && !fromRow && record.filteredValueType.has_value() && record.filteredValue != finalValue;
  // Taken now because the lines below overwrite the record, and built only on a mismatch, as a
  // value's text can be large.
  const std::string earlier = !compare ? std::string() : record.filteredValue ? ValueText(*record.filteredValue) : "NULL";
  // The record takes the stored value as converted, not the answer the caller gets, which may be
  // the default or a number parsed from a text.
  record.filteredValue = converted;
  record.filteredValueType = conversionType;
  record.value = raw;
  record.valueType = TypeNameOf(raw);
  record.sqliteFieldName = column;
  record.dataType = storedType;
  if (!sameType) {
    _adapter._logger.Critical("[DataStatsCollector]: Value Data Type is not matching with the database value for Key: " +
                              key + " Requested DataType: " + DataTypeName(static_cast<int32_t>(requested)));
  } else if (compare) {
    _adapter._logger.Critical(
        "[DataStatsCollector]: Value is not matching with the database value for Key: " + key +
        " FinalValue: " + (finalValue ? ValueText(*finalValue) : "NULL") +
        " FinalValueType: " + (finalValue ? TypeName(KindOf(*finalValue)) : "NULL") + " -> CompareValue: " + earlier);
  }
}

// ---- the store -------------------------------------------------------------

SqlitePrefsAdapter::SqlitePrefsAdapter(std::string prefix)
    : _prefix(std::move(prefix)),
      _logger(Logger::TGLogger::GetLogWriter("SqlitePrefsAdapter")),
      _dataStatsCollector(*this) {
  // The command text is built once and reused by each Load, which binds only @key.
  QueryBuilder::SqliteQueryBuilder select;
  select.Select(TABLE_NAME).Where({"key = @key"});
  _selectRow = select.GetCommandText();
  InitDatabase();
}

SqlitePrefsAdapter::~SqlitePrefsAdapter() = default;

// Opens the mirror in at most two attempts. A damaged file is moved aside and the second attempt
// makes a new one; any other failure, or damage met again, leaves _sqliteDatabase null. Nothing is
// thrown for these database errors, so the adapter can be constructed without a working database.
void SqlitePrefsAdapter::InitDatabase() {
  // A row fills just one of the four value columns, chosen by its type. The column names must
  // match those FieldNameOf returns and Load looks up.
  SqliteTable table(TABLE_NAME, "key", SqliteFieldType::String);
  table.AddField("type", SqliteFieldType::Int, false);
  table.AddField("stringValue", SqliteFieldType::String, true);
  table.AddField("intValue", SqliteFieldType::Int, true);
  table.AddField("boolValue", SqliteFieldType::Int, true);
  table.AddField("floatValue", SqliteFieldType::Float, true);
  table.AddField("updatedAt", SqliteFieldType::Int, false);
  table.AddField("revision", SqliteFieldType::Int, false);
  const SqliteSchema schema(DB_NAME, table);
  const std::string path = SqliteUtilities::GetPathToDatabaseFile(DB_NAME);
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      // Held locally until it has passed the checks. When one throws, this object is destroyed
      // before the handler runs, so the handler moves the files without it holding them.
      auto database = std::make_unique<SqliteDatabase>(schema);
      // A file whose first page is sound opens well even when later pages are
      // not: the quick check finds those before any write relies on them.
      const std::string verdict = QuickCheck(database->Connection());
      // Thrown with the corruption code so that the handler below treats the finding like a file
      // SQLite itself refused.
      if (verdict != "ok") throw SqliteError(SQLITE_CORRUPT, "the quick check found: " + verdict);
      // Comes after the check because switching the journal mode writes to the file.
      UseWriteAheadLog(database->Connection());
      _sqliteDatabase = std::move(database);
      return;
    } catch (const SqliteError& e) {
      // Only these two codes speak of the file's content. A locked file or a denied access is no
      // reason to set the data aside.
      const bool damaged = e.primaryCode() == SQLITE_NOTADB || e.primaryCode() == SQLITE_CORRUPT;
      if (damaged && attempt == 0) {
        // Kept for whoever wants to look at it, with its journal; the mirror starts anew.
        for (const char* companion : {"-journal", "-wal", "-shm"}) {
          // The error_code form of exists does not throw; a companion that cannot be examined
          // counts as absent. Companions go before the database because SQLite finds them by name
          // and would apply an old journal or log to the new file.
          std::error_code ec;
          if (std::filesystem::exists(path + companion, ec)) Platform::MoveAside(path + companion);
        }
        if (auto aside = Platform::MoveAside(path)) {
          Console::LogError("[PlatformPrefsDB] The database " + path + " cannot be read (" + e.what() +
                            "); it is kept as " + aside->string() + " and a new one is made.");
          // Reached only when the file was really moved. If MoveAside fails, the code falls
          // through to the message below and gives up rather than opening the same file again.
          continue;
        }
      }
      Console::LogError("[PlatformPrefsDB] The database " + path + " cannot be opened (" + e.what() +
                        "); the shadow store stays empty and takes no writes.");
    } catch (const std::exception& e) {
      Console::LogError("[PlatformPrefsDB] The database " + path + " cannot be opened (" + e.what() +
                        "); the shadow store stays empty and takes no writes.");
    }
    // Null is the closed state the other methods test: SetValue, Remove and DeleteAll write
    // nothing, GetKeys is empty, and Load throws, so getters and HasKey throw too.
    _sqliteDatabase.reset();
    return;
  }
}

// The numbers are those stored in the type column, so giving one a new meaning would change how
// existing rows are read. An unknown number is shown as itself.
std::string SqlitePrefsAdapter::DataTypeName(int32_t type) {
  switch (type) {
    case 0: return "Int";
    case 1: return "Float";
    case 2: return "String";
    case 3: return "Bool";
    case 4: return "Long";
    case 5: return "Object";
    default: return std::to_string(type);
  }
}

// Int and Long share intValue, and only the type column tells them apart. This mapping must agree
// with FieldTypeOf and with the switch in SetValue that fills the remembered row; otherwise a
// value would be written to one column and looked for in another.
std::string SqlitePrefsAdapter::FieldNameOf(int32_t type) const {
  switch (type) {
    case 0:
    case 4: return "intValue";
    case 1: return "floatValue";
    case 2: return "stringValue";
    case 3: return "boolValue";
    default:
      _logger.Warning("DataType is not known for field name: " + DataTypeName(type));
      return "stringValue";
  }
}

// Bools are integers here because SQLite has no boolean storage class.
SqliteFieldType SqlitePrefsAdapter::FieldTypeOf(int32_t type) const {
  switch (type) {
    case 0:
    case 3:
    case 4: return SqliteFieldType::Int;
    case 1: return SqliteFieldType::Float;
    case 2: return SqliteFieldType::String;
    default:
      _logger.Debug("DataType is not known for SqlFieldType: " + DataTypeName(type));
      return SqliteFieldType::String;
  }
}

// Unknown types count as text, in step with Convert, which turns their content into text; GetValue
// can then still try to parse it.
ValueKind SqlitePrefsAdapter::KindOfStored(int32_t type) const {
  switch (type) {
    case 0: return ValueKind::Int;
    case 1: return ValueKind::Float;
    case 2: return ValueKind::Text;
    case 3: return ValueKind::Bool;
    case 4: return ValueKind::Long;
    default:
      _logger.Warning("DataType is not known for field type: " + DataTypeName(type));
      return ValueKind::Text;
  }
}

// The one path by which the setters write. Each way out must settle a flagged text: the row is
// remembered with the text in it, or KeepText puts it into the record.
void SqlitePrefsAdapter::SetValue(const std::string& key, Value value, DataType type) {
  // The remembered row holds a text for the diagnostics too: it is copied once, into the row.
  const bool text = type == DataType::String && std::holds_alternative<std::string>(value);
  if (text) _dataStatsCollector.SetTextOfRow(key);
  else _dataStatsCollector.SetValue(key, value, type);
  const std::string rowKey = _prefix + key;
  // The record is kept even without a database, so the diagnostics still know the last value set.
  if (!_sqliteDatabase) {
    if (text) _dataStatsCollector.KeepText(key, std::move(std::get<std::string>(value)));
    return;
  }
  const int32_t d = static_cast<int32_t>(type);
  // The value moves on into the row and then into the remembered row: a large text is not copied again.
  SqliteValue stored = std::visit([](auto&& v) { return SqliteValue(std::move(v)); }, std::move(value));
  // The row takes a bool as 1 or 0, matching the integer column.
  if (const auto* b = std::get_if<bool>(&stored)) stored = int32_t{*b ? 1 : 0};
  // Seconds since 1970 in 64 bits: no wrap in 2038.
  const int64_t updatedAt = Platform::Clock::UtcNowSeconds();
  std::vector<SqliteField> row;
  row.reserve(5);
  // The value must stay third in this list: the code below takes it back by position as row[2].
  row.emplace_back("key", SqliteFieldType::String, rowKey);
  row.emplace_back("type", SqliteFieldType::Int, d);
  row.emplace_back(FieldNameOf(d), FieldTypeOf(d), std::move(stored));
  row.emplace_back("updatedAt", SqliteFieldType::Int, updatedAt);
  row.emplace_back("revision", SqliteFieldType::Int, REVISION);
  // One replaced row is the only success; any other answer leads to the branch that forgets the
  // row.
  if (_sqliteDatabase->ReplaceRowInTable(TABLE_NAME, row) == 1) {
    // What SQLite now holds, as a read would give it back (a text is taken
    // back from the row, not copied again).
    Row written;
    written.exists = true;
    written.type = d;
    SqliteValue readBack;
    // Widened because Convert accepts integers only as 64-bit, as a query returns them.
    // SetBool(true) stores a 32-bit 1, remembers a 64-bit 1 and reads back as true; left at 32
    // bits it would become the text "1" and GetBool would throw.
    if (const auto* i = std::get_if<int32_t>(&row[2].value)) readBack = int64_t{*i};
    else readBack = std::move(row[2].value);
    switch (type) {
      case DataType::Float: written.floatValue = std::move(readBack); break;
      case DataType::String: written.stringValue = std::move(readBack); break;
      case DataType::Bool: written.boolValue = std::move(readBack); break;
      // Int and Long both belong in intValue.
      default: written.intValue = std::move(readBack); break;
    }
    _rows.insert_or_assign(rowKey, std::move(written));
  } else {
    // The next read asks SQLite what it kept; the record keeps the text that was to be written.
    if (text) _dataStatsCollector.KeepText(key, std::move(std::get<std::string>(row[2].value)));
    // The old row cannot stay: it may not match SQLite any more, and SetString may already have
    // moved its text away.
    _rows.erase(rowKey);
  }
}

// Completing comes first because the row may hold the only copy of the record's text.
void SqlitePrefsAdapter::DropRow(const std::string& key) {
  _dataStatsCollector.Complete(key);
  _rows.erase(_prefix + key);
}

void SqlitePrefsAdapter::DropRows() {
  // Records use the bare key, so the prefix is cut off: with the prefix "p_", the row "p_gold"
  // completes the record "gold".
  for (const auto& [rowKey, row] : _rows)
    if (rowKey.compare(0, _prefix.size(), _prefix) == 0) _dataStatsCollector.Complete(rowKey.substr(_prefix.size()));
  _rows.clear();
}

// Returns the remembered row or fetches and remembers it. A key SQLite does not have is remembered
// too, as a row with exists false, so asking again costs no query. The reference holds only until
// that row is replaced or dropped.
const SqlitePrefsAdapter::Row& SqlitePrefsAdapter::Load(const std::string& rowKey) {
  auto it = _rows.find(rowKey);
  if (it != _rows.end()) return it->second;
  // A closed database is an error for readers, not a reason to return their default.
  if (!_sqliteDatabase) throw std::runtime_error("the shadow database is not open");
  auto result = _sqliteDatabase->Query(_selectRow, {{"key", SqliteFieldType::String, rowKey}});
  if (!result) throw std::runtime_error("the shadow database is not open");
  Row row;
  if (!result->rows.empty()) {
    const auto& first = result->rows.front();
    row.exists = true;
    if (const auto* t = first.Find("type"); t != nullptr && std::holds_alternative<int64_t>(*t)) row.type = std::get<int64_t>(*t);
    if (const auto* v = first.Find("stringValue")) row.stringValue = *v;
    if (const auto* v = first.Find("intValue")) row.intValue = *v;
    if (const auto* v = first.Find("boolValue")) row.boolValue = *v;
    if (const auto* v = first.Find("floatValue")) row.floatValue = *v;
  }
  return _rows.insert_or_assign(rowKey, std::move(row)).first->second;
}

// Answers a read by comparing the asked type with the stored one. No row gives the default; an
// equal type, or Object, gives the stored value; a stored text is parsed into the asked kind; any
// other pair gives the default with a critical log. So the text "12" read by GetInt gives 12,
// while a stored float 1.5 gives the default, and so does an Int read by GetLong.
std::optional<Value> SqlitePrefsAdapter::GetValue(const std::string& key, const std::optional<Value>& def,
                                                  DataType type, ValueKind kind) {
  const Row& row = Load(_prefix + key);
  std::optional<Value> value = def;
  SqliteValue raw;
  std::optional<Value> converted;
  std::optional<std::string> conversionType;
  std::optional<std::string> column;
  // Without a row the collector is told Int with no column name.
  int32_t storedType = static_cast<int32_t>(DataType::Int);
  if (row.exists) {
    // The type column arrives as 64 bits; the range is tested before narrowing so that a huge
    // number cannot pass for a known type.
    if (row.type < std::numeric_limits<int32_t>::min() || row.type > std::numeric_limits<int32_t>::max())
      throw std::overflow_error("Value was either too large or too small for an Int32.");
    storedType = static_cast<int32_t>(row.type);
    column = FieldNameOf(storedType);
    raw = *column == "intValue" ? row.intValue
          : *column == "floatValue" ? row.floatValue
          : *column == "boolValue" ? row.boolValue
                                    : row.stringValue;
    converted = Convert(storedType, raw);
    if (type == DataType::Object || static_cast<int32_t>(type) == storedType) {
      if (!converted) {
        if (type != DataType::Object)
          throw InvalidCastError("Specified cast is not valid: the value of '" + key + "' is NULL");
        // An Object read of a NULL value answers with nothing, not with the default, which is kept
        // for keys without a row.
        value = std::nullopt;
      } else {
        value = converted;
      }
    } else {
      const ValueKind storedKind = KindOfStored(storedType);
      if (storedKind == ValueKind::Text) {
        // Parsed in the invariant form, as every stored number is written.
        conversionType = TypeName(kind);
        // The parse can fail or have no text to work on; in both cases parsed stays empty and the
        // caller gets the default.
        std::optional<Value> parsed;
        if (converted && KindOf(*converted) == ValueKind::Text)
          parsed = ParseValue(kind, std::get<std::string>(*converted));
        if (parsed) {
          value = parsed;
        } else {
          _logger.Critical("Converter failed.");
          Console::LogError("[PlatformPrefsDB] Converter failed: the text of key '" + key + "' is not a " +
                            TypeName(kind) + ".");
          value = def;
        }
      } else {
        _logger.Critical("Prefs key '" + key + "' cannot be converted to " + TypeName(kind) + " from " +
                         TypeName(storedKind) + ".");
        value = def;
      }
    }
  }
  // Comes last, since the collector needs the final answer as well as the raw and converted
  // values. A read that throws above leaves the record as it was.
  _dataStatsCollector.GetValue(key, type, value, raw, converted, conversionType, storedType, column);
  return value;
}

// Turns GetValue's answer into T. The throw is reached when Convert had to fall back to text: a
// row typed Int whose intValue holds "abc" yields a text, not an int32_t. A missing row does not
// throw, as the default already has the right kind.
template <class T>
T SqlitePrefsAdapter::Typed(const std::string& key, const T& def, DataType type, ValueKind kind) {
  auto value = GetValue(key, Value(def), type, kind);
  if (value)
    if (const T* v = std::get_if<T>(&*value)) return *v;
  throw InvalidCastError(std::string("Specified cast is not valid: the value of '") + key + "' is not a " + TypeName(kind));
}

float SqlitePrefsAdapter::GetFloat(const std::string& key, float def) {
  return Typed<float>(key, def, DataType::Float, ValueKind::Float);
}
int64_t SqlitePrefsAdapter::GetLong(const std::string& key, int64_t def) {
  return Typed<int64_t>(key, def, DataType::Long, ValueKind::Long);
}
int32_t SqlitePrefsAdapter::GetInt(const std::string& key, int32_t def) {
  return Typed<int32_t>(key, def, DataType::Int, ValueKind::Int);
}
std::string SqlitePrefsAdapter::GetString(const std::string& key, const std::string& def) {
  return Typed<std::string>(key, def, DataType::String, ValueKind::Text);
}
bool SqlitePrefsAdapter::GetBool(const std::string& key, bool def) {
  return Typed<bool>(key, def, DataType::Bool, ValueKind::Bool);
}

std::optional<Value> SqlitePrefsAdapter::GetItem(const std::string& key, const std::optional<Value>& defaultValue) {
  return GetValue(key, defaultValue, DataType::Object, ValueKind::Text);
}

// The row stays remembered, so a getter called next for the same key needs no query.
bool SqlitePrefsAdapter::HasKey(const std::string& key) { return Load(_prefix + key).exists; }

// The setters ignore the flush argument: each write goes to SQLite at once, or into the
// transaction that BeginWrites opened.
void SqlitePrefsAdapter::SetInt(const std::string& key, int32_t v, bool) { SetValue(key, Value(v), DataType::Int); }
void SqlitePrefsAdapter::SetFloat(const std::string& key, float v, bool) { SetValue(key, Value(v), DataType::Float); }
void SqlitePrefsAdapter::SetString(const std::string& key, const std::string& v, bool) {
  // Copied into the buffer of the remembered text it replaces: a large one is
  // not allocated anew at each write.
  std::string text;
  // Moving the buffer out leaves the remembered row without its text for a moment; SetValue must
  // follow, as it either replaces that row or drops it.
  if (auto row = _rows.find(_prefix + key); row != _rows.end())
    if (auto* held = std::get_if<std::string>(&row->second.stringValue)) text = std::move(*held);
  text.assign(v);
  SetValue(key, Value(std::move(text)), DataType::String);
}
void SqlitePrefsAdapter::SetBool(const std::string& key, bool v, bool) { SetValue(key, Value(v), DataType::Bool); }
void SqlitePrefsAdapter::SetLong(const std::string& key, int64_t v, bool) { SetValue(key, Value(v), DataType::Long); }

// Goes through the typed setters, so a value written by kind gets the same row as one written
// directly.
void SqlitePrefsAdapter::SetItem(const std::string& key, const Value& value) {
  switch (KindOf(value)) {
    case ValueKind::Int: SetInt(key, std::get<int32_t>(value), false); break;
    case ValueKind::Long: SetLong(key, std::get<int64_t>(value), false); break;
    case ValueKind::Float: SetFloat(key, std::get<float>(value), false); break;
    case ValueKind::Text: SetString(key, std::get<std::string>(value), false); break;
    case ValueKind::Bool: SetBool(key, std::get<bool>(value), false); break;
  }
}

// Calls may nest, and only the outermost opens a transaction. The count rises even with a closed
// database, so that each EndWrites still finds its partner. If no transaction could be opened, the
// writes simply commit one by one.
void SqlitePrefsAdapter::BeginWrites() {
  if (_writesTogether++ > 0 || !_sqliteDatabase) return;
  _transaction = _sqliteDatabase->BeginTransaction();
}

// Commits when the outermost pair closes: two begins count 1, 2 and two ends count 1, 0, with the
// commit at 0. An end without a begin is ignored.
void SqlitePrefsAdapter::EndWrites() {
  if (_writesTogether == 0 || --_writesTogether > 0 || !_transaction) return;
  _transaction = false;
  // Rolled back: the rows remembered since may not be SQLite's; reads ask it again.
  if (!_sqliteDatabase || !_sqliteDatabase->CommitTransaction()) DropRows();
}

void SqlitePrefsAdapter::Remove(const std::string& key) {
  if (!_sqliteDatabase) return;
  const std::string rowKey = _prefix + key;
  // Done before the delete, so the record keeps its text and a failed delete leaves no remembered
  // row behind.
  DropRow(key);
  // Deleting no row is a success too: the key is then known to be absent, and the empty Row saves
  // a query. A negative answer is a failure, and the next read asks SQLite.
  if (_sqliteDatabase->DeleteRowInTable(TABLE_NAME, {"key", SqliteFieldType::String, rowKey}) >= 0)
    _rows.insert_or_assign(rowKey, Row{});
}

// Empties the whole table, including rows stored under another prefix. The collector's records
// survive, completed by DropRows.
void SqlitePrefsAdapter::DeleteAll() {
  if (!_sqliteDatabase) return;
  DropRows();
  _sqliteDatabase->Query(std::string("DELETE FROM ") + TABLE_NAME);
}

// Asks the table, not the remembered rows, which cover only the keys used so far.
std::vector<std::string> SqlitePrefsAdapter::GetKeys() {
  std::vector<std::string> keys;
  if (!_sqliteDatabase) return keys;
  QueryBuilder::SqliteQueryBuilder query;
  query.Select(TABLE_NAME).Fields({"key"});
  auto result = _sqliteDatabase->Query(query);
  if (!result) return keys;
  for (const auto& row : result->rows) {
    if (row.fields.empty()) continue;
    std::string name = SqliteValueText(row.fields.front().second);
    // The rfind from position 0 tests whether the name begins with the prefix. A name that does
    // not is returned whole, not left out.
    if (!_prefix.empty() && name.rfind(_prefix, 0) == 0) name = name.substr(_prefix.size());
    _logger.Debug("Getting Key Name: " + name);
    keys.push_back(std::move(name));
  }
  return keys;
}

// Copies the source's keys into this store and then marks the source as done. A key already here
// is overwritten. No transaction is opened, so each copy commits by itself unless the caller puts
// the call between BeginWrites and EndWrites.
void SqlitePrefsAdapter::MigrateFrom(IDataStoreAdapter& source, bool force) {
  const std::string sourceName = Common::Type::OfObject(source).FullName();
  // The mark is kept in the source, not here; force copies again in spite of it.
  if (source.HasKey(MIGRATION_COMPLETED_KEY) && !force) {
    _logger.Warning("This adapter already migrated.");
    return;
  }
  const auto keys = source.GetKeys();
  if (keys.empty()) {
    _logger.Warning("There is no data to migrate from: " + sourceName);
    return;
  }
  _logger.Debug("Starting migration process: " + sourceName);
  // A listed key whose value the source cannot give is skipped, and the migration goes on.
  for (const auto& key : keys)
    if (auto value = source.GetItem(key, std::nullopt)) SetItem(key, *value);
  _logger.Debug("Marking adapter as migrated.");
  // Set only after the loop, so a copy cut short by an exception is repeated at the next call. It
  // is written without flush, and PersistData then saves it.
  source.SetBool(MIGRATION_COMPLETED_KEY, true, false);
  source.PersistData();
}

// Describes the key's record, not a fresh read of the database. "N/A" means there is no record,
// and the other entries are then left untouched; "NULL" means a record whose value is empty, as
// after reading a deleted key.
void SqlitePrefsAdapterFuture::FillPayloadForKey(const std::string& forKey, Analytics::AnalyticsParameters& payload) {
  const DataCollection* record = stats().Find(forKey);
  if (record == nullptr) {
    payload.insert_or_assign("data", "N/A");
    return;
  }
  payload.insert_or_assign("data", IsNone(record->value) ? "NULL" : TextOf(record->value));
  payload.insert_or_assign("data_type", record->valueType.value_or("NULL"));
  payload.insert_or_assign("sqlite_field_name", record->sqliteFieldName.value_or("NULL"));
  payload.insert_or_assign("sqlite_field_type", SqliteFieldTypeName(record->sqliteFieldType));
  payload.insert_or_assign("data_revision", std::to_string(record->revision));
}

}  // namespace TarvellGames::Framework::Services::Database
