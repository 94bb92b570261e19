#pragma once
// The typed key/value store of the whole system. Every value lives in an
// in-memory cache (one table per kind) and every write goes to each back-end
// store in order: the platform preferences first, then (unless the bootstrap
// leaves it out) the SQLite shadow store. Reads come from the cache. The first
// typed read of a key after its last write (so its first read in a run) also
// asks every shadow store for the key and reports a disagreement once per key
// as the analytics event "data_adapter_inconsistency"; later reads touch only
// the cache.
//
// A key that a primary store cannot hold is refused (std::invalid_argument)
// before anything is cached or written. Destroy saves the stores; it never
// writes the cache back over them (another writer may have changed an entry).
//
// A write that could not be saved is never reported as success: when a
// primary store throws PersistenceError during a flushed write, PersistData or
// DeleteAll, the error is logged, every other store and listener still runs
// (the cache holds the new value), and then the PersistenceError reaches the
// caller. The value goes out with the next save. At start-up the sync only
// logs it, so a full disk never stops the service from loading.
//
// A key counts as reported only when its report reached a ready analytics
// service; until then a later disagreeing read tries again. A shadow store is a
// diagnostic mirror: its failures are logged and never stop a write or the
// start-up.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/core/services/AbstractService.h"
#include "framework/persistence/IDataStoreAdapter.h"
#include "framework/persistence/IPersistencyService.h"
#include "platform/core/OrderedMap.h"

namespace TarvellGames::Framework::Services::Database {

class PersistencyService : public AbstractService, public IPersistencyService {
 public:
  static constexpr const char* INCONSISTENCY_EVENT = "data_adapter_inconsistency";

  explicit PersistencyService(std::vector<std::shared_ptr<IDataStoreAdapter>> backEndDBs);

  void SetFloat(const std::string& key, float valueToSet, bool flush) override;
  void SetLong(const std::string& key, int64_t valueToSet, bool flush) override;
  void SetInt(const std::string& key, int32_t valueToSet, bool flush) override;
  void SetString(const std::string& key, const std::string& valueToSet, bool flush) override;
  void SetBool(const std::string& key, bool valueToSet, bool flush) override;
  void Remove(const std::string& key) override;
  void DeleteAll() override;
  std::vector<std::string> GetKeys() override;
  void PersistData() override;
  // Runs `writes` as one change of every store: each write still reaches
  // every store at once (and is durable when it asks to be), but a store that
  // commits each write by itself (the SQLite shadow store) commits them
  // together when `writes` ends: one commit and one sync for the lot, and a
  // kill keeps all of them or none. Calls may nest.
  void WriteTogether(const std::function<void()>& writes) override;
  bool HasKey(const std::string& key) override;
  float GetFloat(const std::string& key, float def) override;
  int64_t GetLong(const std::string& key, int64_t def) override;
  int32_t GetInt(const std::string& key, int32_t def) override;
  std::string GetString(const std::string& key, const std::string& def) override;
  bool GetBool(const std::string& key, bool def) override;

  // Wake step: the sync (every store receives the cache, then the primary
  // stores' keys are read into the cache and written to every store).
  void Awake() override;
  void Start() override;
  void Destroy() override;
  EventBroadcaster<std::string>& Broadcaster() override { return _broadcaster; }

  // The untyped write: the value goes into the table of its kind and to every store.
  void SetItem(const std::string& key, const Value& value);
  // The cached value as stored, without conversion or comparison.
  std::optional<Value> GetItem(const std::string& key, const std::optional<Value>& defaultValue);

  void AddDatabase(const std::shared_ptr<IDataStoreAdapter>& toAdd);
  void RemoveDatabase(const std::shared_ptr<IDataStoreAdapter>& toRemove);

 private:
  // A value keeps its place in memory while the table grows, so the key's slot can point at it.
  using Table = Platform::OrderedMap<std::string, std::unique_ptr<Value>>;
  // Per cached key: the tables that hold it (bit per kind) and whether the
  // shadow stores agreed with it since its last write (or it was reported).
  struct Slot {
    uint8_t tables = 0;
    bool compared = false;
    const Value* first = nullptr;  // the value of the first table that holds the key
    // What a float read gives for the key's float: its 7-digit text read back,
    // made at the write (nothing when that text does not read back).
    std::optional<float> floatRead;
  };

  struct Store {
    std::shared_ptr<IDataStoreAdapter> adapter;
    IDataStoreAdapterFuture* shadow;  // the same object when it is a shadow store
  };

  Table& TableOf(ValueKind kind) { return localCache[static_cast<size_t>(kind)]; }
  // The key's cached entry in the first table that holds it.
  const Value* Find(const std::string& key) const;
  template <class T>
  void TypedWrite(const std::string& key, T value, bool flush,
                  void (IWDataStore::*write)(const std::string&, T, bool));
  template <class T>
  T TypedRead(const std::string& key, const T& def);
  template <class T>
  T CheckedRead(const std::string& key, const T& def, Slot* slot);
  template <class T>
  void CheckDataInconsistenciesForFutureAdapters(const std::string& key, const T& def, const T& value,
                                                 Slot* slot);
  template <class T>
  void SendAdapterFailureEvent(const std::string& key, const T& value, IDataStoreAdapterFuture& store);
  // The guarded call: a failure is logged and the next store runs. A primary
  // store's PersistenceError is also kept in `unsaved` (the first one) for
  // the caller to throw once every store has run.
  void ExecDbMethod(const Store& store, const std::function<void(IDataStoreAdapter&)>& operation,
                    std::optional<PersistenceError>* unsaved = nullptr);
  void SyncDatabases();
  void StoresChanged();
  // std::invalid_argument when a primary store cannot hold the key.
  void RefuseUnstorable(const std::string& key) const;
  void LocalToForeignSync(bool flush);
  void ForeignToLocalSync();

  std::vector<Table> localCache;
  std::vector<Store> adapters;
  std::unordered_set<std::string> dataInconsistencyLock;  // keys already reported
  std::unordered_map<std::string, Slot> index;
  // Puts the value in the table of its kind.
  void Cache(const std::string& key, Value value);
  // The same for a typed write: a value already cached is assigned in place
  // (a large text is copied into the one it replaces, not allocated anew).
  template <class T>
  void CacheAs(const std::string& key, const T& value);
  bool hasShadow = false;
  int together = 0;  // WriteTogether calls under way (they may nest)
  EventBroadcaster<std::string> _broadcaster;
};

}  // namespace TarvellGames::Framework::Services::Database
