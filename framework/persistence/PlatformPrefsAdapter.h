#pragma once
// The primary store of the persistency service, over the platform's
// preferences (entries of three kinds: integer, float, text). Bools are stored
// as integers 1/0, longs as tagged texts ("42#T#System.Int64#T#<library>")
// listed with the text keys. Beside the values it keeps, per kind, the list of
// keys it wrote, as entries of their own ("database_int_Keys", ... joined with
// "||"), and answers GetKeys from them.
//
// The lists reach the platform store whenever a key is first listed (and are
// saved to disk with the values), so a key written without flush is still
// known after a clean restart. An entry of the store that no list names is
// listed at start under the kind it holds, with a console warning, only when a
// list that could have named it is damaged (not a text, cut, naming an entry
// that is not there) or every list is gone; an entry another writer keeps in
// the platform store is never taken over. Keys that the
// lists cannot hold (empty, holding "||", beginning or ending with "|", or
// named like a list entry) are refused with a console error.
//
// A flush, PersistData and DeleteAll save the platform store at once; when the
// save fails they throw PersistenceError (the values stay in the platform
// store's memory and go out with its next save).
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/persistence/IDataStoreAdapter.h"
#include "platform/core/OrderedMap.h"

namespace TarvellGames::Framework::Services::Database {

class PlatformPrefsAdapter : public IDataStoreAdapter {
 public:
  static constexpr const char* KEY_FLOAT_KEYS = "database_float_Keys";
  static constexpr const char* KEY_INT_KEYS = "database_int_Keys";
  static constexpr const char* KEY_STRING_KEYS = "database_string_Keys";
  static constexpr const char* KEY_BOOL_KEYS = "database_bool_Keys";
  static constexpr const char* KEY_LONG_KEYS = "database_long_Keys";
  static constexpr const char* DELIMETER = "||";
  static constexpr const char* TYPE_DELIMETER = "#T#";
  // The third piece of a tagged text; a reader accepts any.
  static constexpr const char* LIBRARY_NAME = "TarvellGames.Framework";

  // The string-only mode is not supported (std::invalid_argument): nothing
  // in the system turns it on.
  PlatformPrefsAdapter(bool onlyUseStrings, std::string prefix);

  void SetItem(const std::string& key, const Value& value) override;
  void SetFloat(const std::string& key, float valueToSet, bool flush) override;
  void SetLong(const std::string& key, int64_t valueToSet, bool flush) override;
  void SetInt(const std::string& key, int32_t valueToSet, bool flush) override;
  void SetString(const std::string& key, const std::string& valueToSet, bool flush) override;
  void SetBool(const std::string& key, bool valueToSet, bool flush) override;
  void Remove(const std::string& key) override;
  void DeleteAll() override;
  std::vector<std::string> GetKeys() override;
  void PersistData() override;
  bool CanHold(const std::string& key, std::string& why) const override;

  std::optional<Value> GetItem(const std::string& key, const std::optional<Value>& defaultValue) override;
  bool HasKey(const std::string& key) override;
  float GetFloat(const std::string& key, float def) override;
  // InvalidCastError when the entry is not the tagged text of a long.
  int64_t GetLong(const std::string& key, int64_t def) override;
  int32_t GetInt(const std::string& key, int32_t def) override;
  std::string GetString(const std::string& key, const std::string& def) override;
  bool GetBool(const std::string& key, bool def) override;

  EventBroadcaster<std::string>& Broadcaster() override { return _broadcaster; }

  // value text + "#T#" + type name + "#T#" + library name
  static std::string SerializeObject(const Value& value);
  // The value of a tagged text: three pieces, a type name of the five kinds and
  // a value text that parses. Otherwise a console error and nothing.
  static std::optional<Value> DeserializeObject(const std::string& tagged);

 private:
  struct KeyList {
    std::vector<std::string> order;
    std::unordered_set<std::string> members;
  };
  // Why the lists cannot hold the key, or null.
  const char* Unlistable(const std::string& key) const;
  bool Accepts(const std::string& key) const;
  void AddKey(ValueKind kind, const std::string& key);
  void ReadKeys();
  void AdoptUnlistedEntries(const std::unordered_set<int>& damagedKinds, bool everyListLost);
  // Saves the platform store, or throws PersistenceError naming `what`.
  void Save(const std::string& what);
  void WriteKeys();
  // Tells the key's listeners (the value made into std::any only when there
  // are any: a world text is large) and saves when asked.
  template <class T>
  void Tail(const std::string& key, const T& value, bool flush) {
    if (_broadcaster.ListenerCount(key) > 0) _broadcaster.FireListeners(key, std::any(value));
    if (flush) Flush(key);
  }
  void Flush(const std::string& key);
  std::optional<ValueKind> GetTypeForKey(const std::string& key) const;
  std::string Entry(const std::string& key) const { return _prefix + key; }

  Platform::OrderedMap<ValueKind, std::string> KEYSTORAGE_KEYS;
  Platform::OrderedMap<ValueKind, KeyList> keys;
  std::unordered_map<std::string, ValueKind> _typeLookupTable;
  bool _onlyUseStrings;
  std::string _prefix;
  EventBroadcaster<std::string> _broadcaster;
};

}  // namespace TarvellGames::Framework::Services::Database
