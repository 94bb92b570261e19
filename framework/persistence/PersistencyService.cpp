/*
 * Fans typed writes out to the back-end stores and answers reads from the cache tables. A typed
 * write passes RefuseUnstorable, fills the cache, runs each store behind ExecDbMethod, tells the
 * listeners and only then throws a kept PersistenceError. The index links writes to reads: a write
 * renews the key's slot and marks it uncompared, and TypedRead takes its short path only when the
 * slot is compared or there is no shadow store. The constructor loads nothing, so what the primary
 * stores hold becomes readable once a sync has run, from Awake or from a change of the store list.
 */
#include "framework/persistence/PersistencyService.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "framework/core/analytics/IAnalyticsService.h"
#include "framework/core/common/Type.h"
#include "framework/core/services/ServiceLocator.h"
#include "platform/core/Console.h"

namespace TarvellGames::Framework::Services::Database {

namespace {

// Maps a C++ type to the kind of its table at compile time. A type outside these five selects no
// return at all, so a new kind needs a line here and one in ReadAs.
template <class T>
constexpr ValueKind KindFor() {
  if constexpr (std::is_same_v<T, int32_t>) return ValueKind::Int;
  if constexpr (std::is_same_v<T, int64_t>) return ValueKind::Long;
  if constexpr (std::is_same_v<T, float>) return ValueKind::Float;
  if constexpr (std::is_same_v<T, std::string>) return ValueKind::Text;
  if constexpr (std::is_same_v<T, bool>) return ValueKind::Bool;
}

// What a shadow store answers for the key, by kind.
template <class T>
T ReadAs(IRDataStore& store, const std::string& key, const T& def) {
  if constexpr (std::is_same_v<T, int32_t>) return store.GetInt(key, def);
  if constexpr (std::is_same_v<T, int64_t>) return store.GetLong(key, def);
  if constexpr (std::is_same_v<T, float>) return store.GetFloat(key, def);
  if constexpr (std::is_same_v<T, std::string>) return store.GetString(key, def);
  if constexpr (std::is_same_v<T, bool>) return store.GetBool(key, def);
}

template <class T>
bool Agrees(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, float>) {
    // Approximately equal, relative to the larger magnitude.
    const float tolerance = std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)),
                                     8.0f * std::numeric_limits<float>::denorm_min());
    // At 100 the tolerance is about 0.0001, so 100 and 100.00005 agree. The comparison is strict,
    // which is why the denormal floor is needed: two zeros pass 0 < 8 * denorm_min, but would fail
    // 0 < 0.
    return std::fabs(a - b) < tolerance;
  } else {
    return a == b;
  }
}

// The log's "Trace" is the type name of the exception, not a call stack.
std::string TraceOf(const std::exception& e) { return Common::Type::OfObject(e).FullName(); }

// A float read comes back through the text form, with at most 7 significant digits.
std::optional<float> FloatRead(float value) {
  // The value changes when it needs more digits: 16777216 has eight, so its 7-digit text reads
  // back as 16777220. Nothing is returned when the text does not parse.
  if (auto parsed = ParseValue(ValueKind::Float, FloatText7(value))) return std::get<float>(*parsed);
  return std::nullopt;
}

}  // namespace

// Null adapters are skipped and the order of the rest is kept, since writes follow it. The cache
// gets one table per kind here because TableOf indexes it without a check.
PersistencyService::PersistencyService(std::vector<std::shared_ptr<IDataStoreAdapter>> backEndDBs)
    : AbstractService(nullptr), localCache(std::size(kValueKinds)) {
  for (auto& db : backEndDBs) {
    if (!db) continue;
    // The cast gives null for a primary store, and that null is what the later tests of `shadow`
    // go by. The raw pointer stays valid because the shared_ptr beside it owns the same object.
    adapters.push_back({db, dynamic_cast<IDataStoreAdapterFuture*>(db.get())});
  }
  StoresChanged();
}

// Must run after each change of `adapters`. With a stale hasShadow, TypedRead would keep to its
// short path and a newly added shadow store would not be asked.
void PersistencyService::StoresChanged() {
  hasShadow = std::any_of(adapters.begin(), adapters.end(), [](const Store& s) { return s.shadow != nullptr; });
  for (auto& [key, slot] : index) slot.compared = false;  // a new shadow store has seen nothing yet
}

void PersistencyService::Awake() { SyncDatabases(); }

void PersistencyService::Start() { logger.Info("Databases set up and ready!"); }

// The stores already hold every write of the run; the cache is not written back,
// since another writer may have changed a store's entry since it was read.
void PersistencyService::Destroy() {
  // A failed save ends here as a log line rather than an exception, after each store has had its
  // turn.
  std::optional<PersistenceError> unsaved;
  for (const auto& store : adapters) ExecDbMethod(store, [](IDataStoreAdapter& db) { db.PersistData(); }, &unsaved);
  if (unsaved) logger.Critical(std::string("The stores could not be saved at the end: ") + unsaved->what());
}

// The setters call this first, so a refused key leaves cache, stores and listeners untouched.
// Shadow stores are not asked, because their limits must not stop a write.
void PersistencyService::RefuseUnstorable(const std::string& key) const {
  for (const auto& store : adapters) {
    if (store.shadow != nullptr) continue;
    std::string why;
    if (!store.adapter->CanHold(key, why))
      throw std::invalid_argument("The key '" + key + "' cannot be stored: " + why);
  }
}

// Null when the key is not cached. The pointer holds until the key is removed or everything is
// deleted; a later write of the same kind changes the value behind it.
const Value* PersistencyService::Find(const std::string& key) const {
  auto slot = index.find(key);
  return slot == index.end() ? nullptr : slot->second.first;
}

void PersistencyService::Cache(const std::string& key, Value value) {
  const auto kind = KindOf(value);
  auto& held = TableOf(kind)[key];
  // Assigning into the existing object keeps its address, so a slot's `first` that points at it
  // stays valid.
  if (held) *held = std::move(value);
  else held = std::make_unique<Value>(std::move(value));
  Slot& slot = index[key];
  slot.tables |= static_cast<uint8_t>(1u << static_cast<unsigned>(kind));
  slot.compared = false;
  if (kind == ValueKind::Float) slot.floatRead = FloatRead(std::get<float>(*held));
  // The lowest set bit picks the table: with kinds 1 and 3 present, `tables` is 0b1010,
  // countr_zero gives 1 and `first` points into table 1. The bit set above keeps the mask from
  // being zero, and the value is already in its table, so the lookup finds it.
  slot.first = localCache[static_cast<size_t>(std::countr_zero(slot.tables))].find(key)->second.get();
}

template <class T>
void PersistencyService::CacheAs(const std::string& key, const T& value) {
  auto& held = TableOf(KindFor<T>())[key];
  if (!held) {
    // The lookup above has left an empty pointer under the new key. Cache meets that same entry,
    // fills it, and sets the table bit and `first`, which the in-place path below relies on.
    Cache(key, Value(value));
    return;
  }
  std::get<T>(*held) = value;
  Slot& slot = index[key];  // it already names this table
  slot.compared = false;
  if constexpr (std::is_same_v<T, float>) slot.floatRead = FloatRead(value);
}

// PersistenceError has to be caught ahead of std::exception, or a primary store's failed save
// would end as a mere warning. That is also what happens when no `unsaved` is passed, as in
// Remove.
void PersistencyService::ExecDbMethod(const Store& store, const std::function<void(IDataStoreAdapter&)>& operation,
                                      std::optional<PersistenceError>* unsaved) {
  try {
    operation(*store.adapter);
  } catch (const PersistenceError& e) {
    // A primary store's value did not reach the disk: the caller must know.
    if (store.shadow == nullptr && unsaved != nullptr) {
      logger.Critical(std::string("A write was not saved: ") + e.what() + " Adapter: " +
                   Common::Type::OfObject(*store.adapter).FullName());
      // Later failures of the same round are logged but not kept, so the caller gets one exception
      // however many stores failed.
      if (!*unsaved) *unsaved = e;
    } else {
      logger.Warning(std::string("Future adapter got exception while writing: '") + e.what() +
                     "' when execution a command. Adapter: " + Common::Type::OfObject(*store.adapter).FullName() +
                     " Trace: " + TraceOf(e));
    }
  } catch (const std::exception& e) {
    logger.Warning(std::string("Future adapter got exception while writing: '") + e.what() +
                   "' when execution a command. Adapter: " + Common::Type::OfObject(*store.adapter).FullName() +
                   " Trace: " + TraceOf(e));
  }
}

// The member pointer is called on each adapter with virtual dispatch, so one body serves four
// setters. SetString stands apart because it takes its value by reference and does not fit this
// signature.
template <class T>
void PersistencyService::TypedWrite(const std::string& key, T value, bool flush,
                                    void (IWDataStore::*write)(const std::string&, T, bool)) {
  RefuseUnstorable(key);
  CacheAs(key, value);
  std::optional<PersistenceError> unsaved;
  for (const auto& store : adapters)
    ExecDbMethod(store, [&](IDataStoreAdapter& db) { (db.*write)(key, value, flush); }, &unsaved);
  // The any holds exactly T, so a listener has to cast to the type of the setter used: int32_t
  // after SetInt, not int64_t.
  _broadcaster.FireListeners(key, std::any(value));
  if (unsaved) throw *unsaved;
}

void PersistencyService::SetFloat(const std::string& key, float v, bool flush) {
  TypedWrite<float>(key, v, flush, &IWDataStore::SetFloat);
}
void PersistencyService::SetLong(const std::string& key, int64_t v, bool flush) {
  TypedWrite<int64_t>(key, v, flush, &IWDataStore::SetLong);
}
void PersistencyService::SetInt(const std::string& key, int32_t v, bool flush) {
  TypedWrite<int32_t>(key, v, flush, &IWDataStore::SetInt);
}
void PersistencyService::SetBool(const std::string& key, bool v, bool flush) {
  TypedWrite<bool>(key, v, flush, &IWDataStore::SetBool);
}
void PersistencyService::SetString(const std::string& key, const std::string& v, bool flush) {
  RefuseUnstorable(key);
  CacheAs(key, v);
  std::optional<PersistenceError> unsaved;
  for (const auto& store : adapters)
    ExecDbMethod(store, [&](IDataStoreAdapter& db) { db.SetString(key, v, flush); }, &unsaved);
  // A copy of the text only for listeners that are there.
  if (_broadcaster.ListenerCount(key) > 0) _broadcaster.FireListeners(key, std::any(v));
  if (unsaved) throw *unsaved;
}

// Unlike in the typed setters, an exception from a primary store leaves at once: the stores after
// it and the listeners are skipped, while the cache already holds the value.
void PersistencyService::SetItem(const std::string& key, const Value& value) {
  RefuseUnstorable(key);
  Cache(key, value);
  for (const auto& store : adapters) {
    // A failing primary store reaches the caller; a shadow store never stops the write.
    if (store.shadow != nullptr)
      ExecDbMethod(store, [&](IDataStoreAdapter& db) { db.SetItem(key, value); });
    else
      store.adapter->SetItem(key, value);
  }
  // visit unwraps the variant, so listeners get the same bare type as from a typed setter, not an
  // any that holds a Value.
  std::visit([&](const auto& v) { _broadcaster.FireListeners(key, std::any(v)); }, value);
}

std::optional<Value> PersistencyService::GetItem(const std::string& key, const std::optional<Value>& defaultValue) {
  const Value* cached = Find(key);
  return cached != nullptr ? std::optional<Value>(*cached) : defaultValue;
}

bool PersistencyService::HasKey(const std::string& key) { return Find(key) != nullptr; }

template <class T>
T PersistencyService::TypedRead(const std::string& key, const T& def) {
  auto found = index.find(key);
  Slot* slot = found != index.end() ? &found->second : nullptr;
  // The common read: a cached value of the kind asked for, compared since its last write.
  if (slot != nullptr && slot->first != nullptr && (!hasShadow || slot->compared)) {
    if constexpr (std::is_same_v<T, float>) {
      // A float whose text could not be read back has no floatRead and falls through to
      // CheckedRead, which logs that and gives the default.
      if (KindOf(*slot->first) == ValueKind::Float && slot->floatRead) return *slot->floatRead;
    } else {
      if (const T* held = std::get_if<T>(slot->first)) return *held;
    }
  }
  // Reached for an absent key, a value of another kind, a float without its read form, or a
  // comparison still due.
  return CheckedRead(key, def, slot);
}

template <class T>
T PersistencyService::CheckedRead(const std::string& key, const T& def, Slot* slot) {
  T value = def;
  if (const Value* cached = slot != nullptr ? slot->first : nullptr) {
    const ValueKind type = KindOf(*cached);
    if (type != KindFor<T>()) {
      logger.Debug(std::string("Key Type verification failed for ") + key + ". Actual Type: " + TypeName(type) +
                   " Wanted Type: " + TypeName(KindFor<T>()));
      // Kinds are not converted: a cached int32_t 5 read through GetLong gives the default.
      // Returning before the comparison leaves the slot's mark as it was, so a read of the right
      // kind still makes a comparison that is due.
      return def;
    }
    if constexpr (std::is_same_v<T, float>) {
      if (slot->floatRead)
        value = *slot->floatRead;
      else
        logger.Warning("Data casting failed with following error: the text of the value cannot be read back Trace: "
                       "PersistencyService");
    } else {
      value = std::get<T>(*cached);
    }
  }
  // Compared with the shadow stores once after the key's last write (its first
  // read in a run included), and again while a disagreement is not reported yet.
  if (hasShadow && (slot == nullptr || !slot->compared)) CheckDataInconsistenciesForFutureAdapters(key, def, value, slot);
  return value;
}

float PersistencyService::GetFloat(const std::string& key, float def) { return TypedRead<float>(key, def); }
int64_t PersistencyService::GetLong(const std::string& key, int64_t def) { return TypedRead<int64_t>(key, def); }
int32_t PersistencyService::GetInt(const std::string& key, int32_t def) { return TypedRead<int32_t>(key, def); }
std::string PersistencyService::GetString(const std::string& key, const std::string& def) {
  return TypedRead<std::string>(key, def);
}
bool PersistencyService::GetBool(const std::string& key, bool def) { return TypedRead<bool>(key, def); }

template <class T>
void PersistencyService::CheckDataInconsistenciesForFutureAdapters(const std::string& key, const T& def,
                                                                   const T& value, Slot* slot) {
  // One shadow store that fails, or whose disagreement is not reported yet, keeps the key open for
  // the next read even when the others agree.
  bool settled = true;
  for (const auto& store : adapters) {
    if (store.shadow == nullptr) continue;
    try {
      // The shadow store gets the caller's own default, so for a key that neither side holds the
      // default is compared with itself.
      if (!Agrees(ReadAs<T>(*store.shadow, key, def), value)) {
        SendAdapterFailureEvent(key, value, *store.shadow);
        // Looked up after the send, because SendAdapterFailureEvent adds the key only when the
        // event went out.
        settled = settled && dataInconsistencyLock.count(key) != 0;
      }
    } catch (const std::exception& e) {
      logger.Warning(std::string("Future adapter got exception while reading: '") + e.what() +
                     "' when execution a command. Adapter: " + Common::Type::OfObject(*store.adapter).FullName() +
                     " Trace: " + TraceOf(e));
      settled = false;
    }
  }
  // A key the cache does not hold is compared at every read: a row only the
  // shadow store has is reported with the caller's default.
  if (settled && slot != nullptr) slot->compared = true;
}

template <class T>
void PersistencyService::SendAdapterFailureEvent(const std::string& key, const T& value, IDataStoreAdapterFuture& store) {
  // The mark is per key, not per store: once one shadow store's disagreement is reported, another
  // store's for the same key sends nothing. Remove and DeleteAll leave the mark in place.
  if (dataInconsistencyLock.count(key) != 0) return;
  // Counted as reported only once a ready analytics service has it; until then
  // the next disagreeing read tries again.
  auto analytics = ServiceLocator::Instance().TryGetService<Analytics::IAnalyticsService>();
  if (!analytics || !analytics->IsReady()) return;
  Analytics::AnalyticsParameters payload;
  payload.insert_or_assign("adapter", store.Name());
  payload.insert_or_assign("storage_key", key);
  payload.insert_or_assign("actual_data", ValueText(Value(value)));
  payload.insert_or_assign("actual_data_type", TypeName(KindFor<T>()));
  store.FillPayloadForKey(key, payload);
  analytics->TrackEvent(INCONSISTENCY_EVENT, payload);
  // Comes last so that an exception while filling or sending the payload leaves the key
  // unreported. The caller catches it and the next read tries again.
  dataInconsistencyLock.insert(key);
}

// No `unsaved` is passed, so a store that fails shows up only in the log. Listeners of the key are
// not told.
void PersistencyService::Remove(const std::string& key) {
  for (auto& table : localCache) table.erase(key);
  index.erase(key);
  for (const auto& store : adapters) ExecDbMethod(store, [&](IDataStoreAdapter& db) { db.Remove(key); });
}

void PersistencyService::DeleteAll() {
  localCache.clear();
  // TableOf needs the full number of tables again before the next access. The index has to go with
  // them, since its slots point at the values just freed.
  localCache.resize(std::size(kValueKinds));
  index.clear();
  std::optional<PersistenceError> unsaved;
  for (const auto& store : adapters) ExecDbMethod(store, [](IDataStoreAdapter& db) { db.DeleteAll(); }, &unsaved);
  if (unsaved) throw *unsaved;
}

// Keys come grouped by kind, and a key cached under two kinds appears twice.
std::vector<std::string> PersistencyService::GetKeys() {
  std::vector<std::string> keys;
  for (const auto& table : localCache)
    for (const auto& [key, value] : table) keys.push_back(key);
  return keys;
}

void PersistencyService::PersistData() {
  std::optional<PersistenceError> unsaved;
  for (const auto& store : adapters) ExecDbMethod(store, [](IDataStoreAdapter& db) { db.PersistData(); }, &unsaved);
  if (unsaved) throw *unsaved;
}

// The guard's destructor ends the change even when `writes` throws. With one nested call, the
// outer one raises `together` from 0 to 1 and begins the stores, and the inner one raises it to 2
// and copies no stores. The inner end lowers it to 1 and returns; the outer end reaches 0 and
// calls EndWrites.
void PersistencyService::WriteTogether(const std::function<void()>& writes) {
  // The stores as they are now: the one that began the change ends it.
  struct Change {
    PersistencyService& service;
    std::vector<Store> stores;
    ~Change() {
      if (--service.together > 0) return;
      for (const auto& store : stores) service.ExecDbMethod(store, [](IDataStoreAdapter& db) { db.EndWrites(); });
    }
  } change{*this, together == 0 ? adapters : std::vector<Store>{}};
  // The count may rise only after the guard above has read it; raised earlier, the outer call
  // would copy no stores and begin and end nothing.
  if (together++ == 0)
    for (const auto& store : change.stores) ExecDbMethod(store, [](IDataStoreAdapter& db) { db.BeginWrites(); });
  writes();
}

// Null or an adapter already present changes nothing; listed twice, a store would get each write
// twice.
void PersistencyService::AddDatabase(const std::shared_ptr<IDataStoreAdapter>& toAdd) {
  if (!toAdd) return;
  for (const auto& store : adapters)
    if (store.adapter == toAdd) return;
  adapters.push_back({toAdd, dynamic_cast<IDataStoreAdapterFuture*>(toAdd.get())});
  StoresChanged();
  SyncDatabases();
}

void PersistencyService::RemoveDatabase(const std::shared_ptr<IDataStoreAdapter>& toRemove) {
  for (auto it = adapters.begin(); it != adapters.end(); ++it) {
    if (it->adapter != toRemove) continue;
    adapters.erase(it);
    StoresChanged();
    SyncDatabases();
    // The loop cannot go on from here, because erase has invalidated `it`.
    return;
  }
}

// The order decides who wins. The cache goes out first, so for a key held on both sides the cached
// value overwrites the store's and is what the second step reads back. The other way round, the
// stores' older values would replace it.
void PersistencyService::SyncDatabases() {
  logger.Info("Syncing databases!");
  LocalToForeignSync(true);
  ForeignToLocalSync();
}

void PersistencyService::LocalToForeignSync(bool flush) {
  for (const auto& store : adapters) {
    auto copy = [&](IDataStoreAdapter& db) {
      for (size_t t = 0; t < localCache.size(); ++t) {
        // The values pass through the service's own typed reads.
        for (const auto& key : localCache[t].keys()) {
          switch (static_cast<ValueKind>(t)) {
            case ValueKind::Int: db.SetInt(key, GetInt(key, 0), false); break;
            case ValueKind::Float: db.SetFloat(key, GetFloat(key, 0), false); break;
            case ValueKind::Long: db.SetLong(key, GetLong(key, 0), false); break;
            case ValueKind::Bool: db.SetBool(key, GetBool(key, false), false); break;
            case ValueKind::Text: db.SetString(key, GetString(key, std::string()), false); break;
          }
        }
      }
      // The values above were written without a flush, so this single save covers them all.
      if (!flush) return;
      try {
        db.PersistData();
      } catch (const PersistenceError& e) {
        // Start-up goes on: the values stay unsaved and go out with the next save.
        logger.Critical(std::string("The stores could not be saved while syncing: ") + e.what());
      }
    };
    // Only a failed save is caught inside `copy`. Anything else a primary store throws leaves the
    // sync and reaches whoever started it, while a shadow store's failure is logged and passed
    // over.
    if (store.shadow != nullptr)
      ExecDbMethod(store, copy);
    else
      copy(*store.adapter);
  }
}

void PersistencyService::ForeignToLocalSync() {
  // A snapshot: a store added while syncing waits for the next sync.
  const auto stores = adapters;
  for (const auto& store : stores) {
    if (store.shadow != nullptr) continue;
    // GetKeys returns its own list, so the writes made by SetItem do not disturb the loop. SetItem
    // also hands each value to the other stores, so a later primary store has been given an
    // earlier one's value before its own turn comes.
    for (const auto& key : store.adapter->GetKeys()) {
      if (auto value = store.adapter->GetItem(key, std::nullopt)) SetItem(key, *value);
    }
  }
}

// Only PersistenceError is turned into false. The std::invalid_argument of a refused key, for one,
// still reaches the caller.
bool WriteDurably(const std::string& what, const std::function<void()>& write) {
  try {
    write();
    return true;
  } catch (const PersistenceError& e) {
    Platform::Console::LogError(what + " could not be saved: " + e.what());
    return false;
  }
}

}  // namespace TarvellGames::Framework::Services::Database
