#pragma once
// A store that keeps each key as one row of table "KeyValuePair" in the SQLite
// database "_PlatformPrefs" (file "_PlatformPrefs.db" in the data directory):
// the value's kind, the value in the column of that kind, the time of the
// write and a format revision. In the shadow role (SqlitePrefsAdapterFuture)
// it mirrors every write of the persistency service and is read only to be
// compared; a per-key diagnostics record supplies the details of a report.
//
// It is a diagnostic mirror: a file that cannot be opened is logged (a damaged
// one, also one whose damage only SQLite's quick check at open finds, is kept
// aside as ".damaged" with its journal and replaced by a new one), and a store
// without a database takes no writes and fails its reads, which the service
// logs. Rows it wrote or read are remembered, so a read asks SQLite only for a
// row it does not know yet or whose last write failed; it assumes to be the
// file's only writer while it runs. Statements are prepared once and kept.
// The file is in write-ahead-log mode ("-wal" and "-shm" beside it) with
// normal sync: a commit does not wait for the disk (the log is synced at its
// checkpoints); writes between BeginWrites and EndWrites are one commit.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "framework/core/logger/LogWriter.h"
#include "framework/persistence/IDataStoreAdapter.h"
#include "framework/persistence/sqlite/SqliteDatabase.h"

namespace TarvellGames::Framework::Services::Database {

class SqlitePrefsAdapter : public virtual IDataStoreAdapter, public IDataStoreAdapterMigration {
 public:
  static constexpr const char* DB_NAME = "_PlatformPrefs";
  static constexpr const char* TABLE_NAME = "KeyValuePair";
  static constexpr const char* MIGRATION_COMPLETED_KEY = "_migration_completed";

  enum class DataType : int32_t { Int = 0, Float = 1, String = 2, Bool = 3, Long = 4, Object = 5 };

  // One diagnostics record per key: the last write, or what the last read saw.
  struct DataCollection {
    std::string key;
    SqliteValue value;
    std::optional<std::string> valueType;  // type name of `value`
    int32_t dataType = 0;
    std::optional<std::string> sqliteFieldName;
    SqliteFieldType sqliteFieldType = SqliteFieldType::Undefined;
    std::optional<Value> filteredValue;
    std::optional<std::string> filteredValueType;
    int32_t revision = 0;
  };

  class DataStatsCollector {
   public:
    explicit DataStatsCollector(SqlitePrefsAdapter& adapter) : _adapter(adapter) {}
    void SetValue(const std::string& key, const Value& value, DataType type);
    // A text written into the row the store remembers: the record takes the
    // text from that row only when it is looked at or the row is dropped (a
    // large text is not copied at each write for a record seldom read).
    void SetTextOfRow(const std::string& key);
    // The record of the key's last text write takes its text (its row is
    // being dropped, or the write did not reach SQLite).
    void KeepText(const std::string& key, std::string text);
    void GetValue(const std::string& key, DataType requested, const std::optional<Value>& finalValue,
                  const SqliteValue& raw, const std::optional<Value>& converted,
                  const std::optional<std::string>& conversionType, int32_t storedType,
                  const std::optional<std::string>& column);
    const DataCollection* Find(const std::string& key) const;
    // A record whose text is its row's takes a copy of it (before the row is dropped).
    void Complete(const std::string& key) const;

   private:
    DataCollection& Record(const std::string& key, DataType type, ValueKind kind);
    // Mutable: a record is completed from its row when it is looked at.
    mutable std::unordered_map<std::string, DataCollection> _storage;
    mutable std::unordered_set<std::string> _textInRow;  // keys whose record's text is their remembered row's
    SqlitePrefsAdapter& _adapter;
  };

  explicit SqlitePrefsAdapter(std::string prefix);
  ~SqlitePrefsAdapter() override;

  void SetItem(const std::string& key, const Value& value) override;
  void SetFloat(const std::string& key, float valueToSet, bool flush) override;
  void SetLong(const std::string& key, int64_t valueToSet, bool flush) override;
  void SetInt(const std::string& key, int32_t valueToSet, bool flush) override;
  void SetString(const std::string& key, const std::string& valueToSet, bool flush) override;
  void SetBool(const std::string& key, bool valueToSet, bool flush) override;
  void Remove(const std::string& key) override;
  void DeleteAll() override;
  std::vector<std::string> GetKeys() override;
  void PersistData() override {}
  // The writes between them go into one transaction, committed (one sync) at EndWrites.
  void BeginWrites() override;
  void EndWrites() override;

  std::optional<Value> GetItem(const std::string& key, const std::optional<Value>& defaultValue) override;
  bool HasKey(const std::string& key) override;
  float GetFloat(const std::string& key, float def) override;
  int64_t GetLong(const std::string& key, int64_t def) override;
  int32_t GetInt(const std::string& key, int32_t def) override;
  std::string GetString(const std::string& key, const std::string& def) override;
  bool GetBool(const std::string& key, bool def) override;
  EventBroadcaster<std::string>& Broadcaster() override { return _broadcaster; }

  void MigrateFrom(IDataStoreAdapter& dataStoreAdapter, bool force) override;

  // False when the database could not be opened.
  bool IsOpen() const { return _sqliteDatabase != nullptr; }
  SqliteDatabase* database() { return _sqliteDatabase.get(); }
  const DataStatsCollector& stats() const { return _dataStatsCollector; }

  static std::string DataTypeName(int32_t type);
  // "intValue", "floatValue", "stringValue", "boolValue"; others use "stringValue".
  std::string FieldNameOf(int32_t type) const;
  SqliteFieldType FieldTypeOf(int32_t type) const;

 protected:
  const std::string _prefix;
  const int32_t REVISION = 1;
  Logger::LogWriter _logger;

 private:
  // A row as SQLite holds it: its type and its four value columns.
  struct Row {
    bool exists = false;
    int64_t type = 0;
    SqliteValue stringValue, intValue, boolValue, floatValue;
  };
  void InitDatabase();
  void SetValue(const std::string& key, Value value, DataType type);
  std::optional<Value> GetValue(const std::string& key, const std::optional<Value>& def, DataType type, ValueKind kind);
  template <class T>
  T Typed(const std::string& key, const T& def, DataType type, ValueKind kind);
  const Row& Load(const std::string& key);
  // Forget remembered rows (reads then ask SQLite); a diagnostics record whose
  // text is a dropped row's takes it first.
  void DropRow(const std::string& key);
  void DropRows();
  ValueKind KindOfStored(int32_t type) const;

  std::unique_ptr<SqliteDatabase> _sqliteDatabase;
  std::string _selectRow;
  EventBroadcaster<std::string> _broadcaster;
  DataStatsCollector _dataStatsCollector;
  std::unordered_map<std::string, Row> _rows;
  int _writesTogether = 0;     // BeginWrites calls not ended yet
  bool _transaction = false;  // the transaction they opened
};

// The store in the shadow role of the persistency service.
class SqlitePrefsAdapterFuture : public SqlitePrefsAdapter, public IDataStoreAdapterFuture {
 public:
  SqlitePrefsAdapterFuture() : SqlitePrefsAdapter("") {}
  std::string Name() const override { return "Sqlite"; }
  void FillPayloadForKey(const std::string& forKey, Analytics::AnalyticsParameters& payload) override;
};

}  // namespace TarvellGames::Framework::Services::Database
