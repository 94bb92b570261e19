#pragma once
// The back-end stores of the persistency service. Every store receives every
// write; a shadow store (IDataStoreAdapterFuture) is never read into the
// service's cache, only compared with it.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/analytics/IAnalyticsService.h"
#include "framework/core/events/EventBroadcaster.h"
#include "framework/persistence/Value.h"

namespace TarvellGames::Framework::Services::Database {

// A write that was to be durable (a flush, PersistData, DeleteAll) did not
// reach the disk. Everything else of the write is done: the value is in the
// store's memory and goes out with its next save.
class PersistenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IRDataStore {
 public:
  virtual ~IRDataStore() = default;
  // The stored value in its own kind, or defaultValue when the key has none.
  virtual std::optional<Value> GetItem(const std::string& key, const std::optional<Value>& defaultValue) = 0;
  virtual bool HasKey(const std::string& key) = 0;
  virtual float GetFloat(const std::string& key, float def) = 0;
  virtual int64_t GetLong(const std::string& key, int64_t def) = 0;
  virtual int32_t GetInt(const std::string& key, int32_t def) = 0;
  virtual std::string GetString(const std::string& key, const std::string& def) = 0;
  virtual bool GetBool(const std::string& key, bool def) = 0;
};

class IWDataStore {
 public:
  virtual ~IWDataStore() = default;
  virtual void SetItem(const std::string& key, const Value& value) = 0;
  // `flush` asks the store to make the write durable at once; a store that
  // could not throws PersistenceError after doing the rest of the write.
  virtual void SetFloat(const std::string& key, float valueToSet, bool flush) = 0;
  virtual void SetLong(const std::string& key, int64_t valueToSet, bool flush) = 0;
  virtual void SetInt(const std::string& key, int32_t valueToSet, bool flush) = 0;
  virtual void SetString(const std::string& key, const std::string& valueToSet, bool flush) = 0;
  virtual void SetBool(const std::string& key, bool valueToSet, bool flush) = 0;
  virtual void Remove(const std::string& key) = 0;
  virtual void DeleteAll() = 0;
  virtual std::vector<std::string> GetKeys() = 0;
  // Makes every earlier write durable (PersistenceError when it could not).
  virtual void PersistData() = 0;
  // The writes between these two calls are one change of the store: a store
  // that commits each write by itself (SQLite) commits them together at
  // EndWrites, so a kill keeps all of them or none, at the cost of one commit.
  virtual void BeginWrites() {}
  virtual void EndWrites() {}
  // False, with the reason, for a key the store cannot keep.
  virtual bool CanHold(const std::string& key, std::string& why) const {
    (void)key;
    (void)why;
    return true;
  }
};

// One back-end store. Its broadcaster announces writes by key.
class IDataStoreAdapter : public IWDataStore, public IRDataStore, public IListenable<std::string> {};

// A shadow store: written like the others, read only to be compared. (Virtual,
// so that a store class can take on the shadow role in a derived class.)
class IDataStoreAdapterFuture : public virtual IDataStoreAdapter {
 public:
  virtual std::string Name() const = 0;
  // Adds the store's own details about a key to an inconsistency report.
  virtual void FillPayloadForKey(const std::string& forKey, Analytics::AnalyticsParameters& payload) = 0;
};

class IDataStoreAdapterMigration {
 public:
  virtual ~IDataStoreAdapterMigration() = default;
  // Copies every key of another store once (unless forced again).
  virtual void MigrateFrom(IDataStoreAdapter& dataStoreAdapter, bool force) = 0;
};

}  // namespace TarvellGames::Framework::Services::Database
