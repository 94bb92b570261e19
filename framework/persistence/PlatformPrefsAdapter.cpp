/*
 * Keeps typed values in the platform preferences, which hold integers, floats and texts, along
 * with key lists that record which keys are its own and of which kind. The constructor loads the
 * lists through ReadKeys, and AdoptUnlistedEntries makes up for lists that are damaged or gone. A
 * setter lists the key through AddKey before it writes the entry, and a long travels as tagged
 * text. GetItem goes the other way and checks the listed kind against what the entry holds. The
 * lists in memory lead: WriteKeys alone copies them to the platform store.
 */
#include "framework/persistence/PlatformPrefsAdapter.h"

#include <bit>
#include <stdexcept>
#include <string_view>

#include "framework/persistence/sqlite/SqliteTypes.h"
#include "platform/core/Console.h"
#include "platform/storage/Preferences.h"

namespace TarvellGames::Framework::Services::Database {

using Platform::Console;
using Platform::Preferences;

namespace {

// The kind of entry the platform store holds under a name. A read of another
// kind gives the default, so an entry holds the kind whose reads ignore it.
enum class EntryKind { None, Int, Float, Text };

// An absent name has to be ruled out first, since it too would answer with the defaults and pass
// for a text.
EntryKind KindOfEntry(const std::string& name) {
  if (!Preferences::HasKey(name)) return EntryKind::None;
  // Two reads with different defaults tell a stored value from an ignored one. A stored 7 gives 7
  // and 7, so the entry is an integer; a text gives 0 and 1 here, then 0.0 and 1.0 below, and so
  // ends as Text.
  if (Preferences::GetInt(name, 0) == Preferences::GetInt(name, 1)) return EntryKind::Int;
  // Compared by bits because a stored NaN is not equal to itself and would otherwise be taken for
  // a text.
  if (std::bit_cast<uint32_t>(Preferences::GetFloat(name, 0.0f)) == std::bit_cast<uint32_t>(Preferences::GetFloat(name, 1.0f)))
    return EntryKind::Float;
  return EntryKind::Text;
}

// Several kinds share an entry kind: a bool is stored as an integer, and a long falls to the
// default as tagged text. The entry alone therefore cannot tell a bool from an int.
EntryKind EntryKindFor(ValueKind kind) {
  switch (kind) {
    case ValueKind::Int:
    case ValueKind::Bool: return EntryKind::Int;
    case ValueKind::Float: return EntryKind::Float;
    default: return EntryKind::Text;
  }
}

const char* EntryKindName(EntryKind kind) {
  switch (kind) {
    case EntryKind::Int: return "an integer";
    case EntryKind::Float: return "a float";
    case EntryKind::Text: return "a text";
    default: return "nothing";
  }
}

std::vector<std::string> Split(const std::string& text, const std::string& delimiter) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(delimiter, start);
    const std::string piece = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
    // Empty pieces are dropped, so "a||||b" gives just "a" and "b". DeserializeObject counts
    // pieces after this, so an empty part makes its count fall short.
    if (!piece.empty()) pieces.push_back(piece);
    if (at == std::string::npos) break;
    start = at + delimiter.size();
  }
  return pieces;
}

std::string Join(const std::vector<std::string>& parts, const std::string& delimiter) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += delimiter;
    out += parts[i];
  }
  return out;
}

// Guards the std::get calls in GetItem, which would throw std::bad_variant_access on a default of
// another kind. No default at all passes.
void CheckDefaultKind(const std::optional<Value>& defaultValue, ValueKind kind) {
  if (defaultValue && KindOf(*defaultValue) != kind)
    throw InvalidCastError(std::string("Specified cast is not valid: the default is a ") + TypeName(KindOf(*defaultValue)) +
                           ", the key holds a " + TypeName(kind));
}

}  // namespace

PlatformPrefsAdapter::PlatformPrefsAdapter(bool onlyUseStrings, std::string prefix)
    : _onlyUseStrings(onlyUseStrings), _prefix(std::move(prefix)) {
  if (_onlyUseStrings) throw std::invalid_argument("The string-only mode of PlatformPrefsAdapter is not supported.");
  KEYSTORAGE_KEYS.insert_or_assign(ValueKind::Float, KEY_FLOAT_KEYS);
  KEYSTORAGE_KEYS.insert_or_assign(ValueKind::Int, KEY_INT_KEYS);
  KEYSTORAGE_KEYS.insert_or_assign(ValueKind::Text, KEY_STRING_KEYS);
  KEYSTORAGE_KEYS.insert_or_assign(ValueKind::Bool, KEY_BOOL_KEYS);
  KEYSTORAGE_KEYS.insert_or_assign(ValueKind::Long, KEY_LONG_KEYS);
  // Indexing creates the empty list of each kind. ReadKeys has to come last, as it needs the list
  // names and the prefix set above.
  for (ValueKind kind : kValueKinds) keys[kind];
  ReadKeys();
}

// Gives the reason a key cannot be listed, or null when it can. The rules keep Join and Split
// inverse to each other: "a|" and "b" would join to "a|||b" and split into "a" and "|b". A key
// named like a list would overwrite that list's entry.
const char* PlatformPrefsAdapter::Unlistable(const std::string& key) const {
  if (key.empty()) return "an empty key cannot be listed";
  if (key.find(DELIMETER) != std::string::npos || key.front() == '|' || key.back() == '|')
    return "a key holding \"||\" or beginning or ending with \"|\" cannot be listed";
  for (const auto& [kind, listName] : KEYSTORAGE_KEYS)
    if (key == listName) return "the key is the name of a key list";
  return nullptr;
}

// Lets the service turn a key away before it caches or writes anything, whereas Accepts covers
// writes made straight to the adapter: those are logged and dropped.
bool PlatformPrefsAdapter::CanHold(const std::string& key, std::string& why) const {
  const char* reason = Unlistable(key);
  if (reason == nullptr) return true;
  why = reason;
  return false;
}

bool PlatformPrefsAdapter::Accepts(const std::string& key) const {
  const char* reason = Unlistable(key);
  if (reason == nullptr) return true;
  Console::LogError("[PlatformPrefsDB] Key '" + key + "' is not stored: " + reason + ".");
  return false;
}

void PlatformPrefsAdapter::AddKey(ValueKind kind, const std::string& key) {
  KeyList& list = keys[kind];
  // A key already listed under this kind ends here, so the lists are rewritten only for a new key
  // and not at each write.
  if (list.members.count(key) != 0) return;
  list.order.push_back(key);
  list.members.insert(key);
  _typeLookupTable[key] = kind;
  // Listed in the platform store at once, so a clean shutdown saves it with the value.
  WriteKeys();
}

namespace {

// A list the adapter wrote is "a||b||c": no empty piece, no piece that begins
// or ends with "|". Anything else is the trace of a cut or an edit.
bool WellFormedList(const std::string& text) {
  // WriteKeys skips empty lists, so an empty text cannot be one it wrote.
  if (text.empty()) return false;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(PlatformPrefsAdapter::DELIMETER, start);
    const std::string_view piece = std::string_view(text).substr(start, at == std::string::npos ? std::string::npos : at - start);
    // A cut "a||b|" is caught at its last piece "b|". A cut inside a key, such as "a||bo" from
    // "a||bob", passes here and is noticed in ReadKeys when no entry named "bo" exists.
    if (piece.empty() || piece.front() == '|' || piece.back() == '|') return false;
    if (at == std::string::npos) return true;
    start = at + 2;
  }
}

}  // namespace

void PlatformPrefsAdapter::ReadKeys() {
  // Holds entry kinds rather than value kinds, because an unlisted entry shows only its entry
  // kind. A damaged bool list therefore opens all unlisted integer entries to adoption.
  std::unordered_set<int> damaged;  // entry kinds a damaged list could have named
  bool anyList = false;
  for (const auto& [kind, listName] : KEYSTORAGE_KEYS) {
    const std::string entry = Entry(listName);
    if (!Preferences::HasKey(entry)) continue;
    anyList = true;
    const int entryKind = static_cast<int>(EntryKindFor(kind));
    if (KindOfEntry(entry) != EntryKind::Text) {
      Console::LogError("[PlatformPrefsDB] The key list '" + entry + "' is not a text; the keys it listed are looked for in the store.");
      damaged.insert(entryKind);
      continue;
    }
    const std::string text = Preferences::GetString(entry, "");
    // A malformed list is still read below: its intact pieces are kept, and the mark only adds the
    // search for unlisted entries.
    if (!WellFormedList(text)) damaged.insert(entryKind);
    KeyList& list = keys[kind];
    for (const auto& piece : Split(text, DELIMETER)) {
      if (!Preferences::HasKey(Entry(piece))) {
        damaged.insert(entryKind);  // a cut list names a piece of a key
        continue;
      }
      if (list.members.count(piece) != 0) continue;
      // try_emplace keeps the first kind when two lists name the same key, although the key joins
      // both lists.
      _typeLookupTable.try_emplace(piece, kind);
      list.order.push_back(piece);
      list.members.insert(piece);
    }
  }
  // Has to wait until each list is read, or a key named by a later list would still look unlisted.
  AdoptUnlistedEntries(damaged, !anyList);
}

// An entry that no list names is a stored value only when a list that could
// have named it is damaged, or every list is gone: then it is listed under the
// kind it holds, so that the service loads it. Other entries belong to other
// writers of the platform store and are left to them.
void PlatformPrefsAdapter::AdoptUnlistedEntries(const std::unordered_set<int>& damagedKinds, bool everyListLost) {
  if (damagedKinds.empty() && !everyListLost) return;
  for (const std::string& name : Preferences::Keys()) {
    if (name.compare(0, _prefix.size(), _prefix) != 0) continue;
    const std::string key = name.substr(_prefix.size());
    // Unlistable also sorts out the entries of the key lists themselves, which carry the prefix
    // like values do.
    if (_typeLookupTable.count(key) != 0 || Unlistable(key) != nullptr) continue;
    const EntryKind entry = KindOfEntry(name);
    // With only the float list damaged, an unlisted text entry is passed over, since no damaged
    // list could have named it.
    if (!everyListLost && damagedKinds.count(static_cast<int>(entry)) == 0) continue;
    // An entry that was a bool is adopted as Int. A long is adopted as Text and still comes back
    // as a long, because GetItem decodes its tag.
    const ValueKind kind = entry == EntryKind::Int ? ValueKind::Int : entry == EntryKind::Float ? ValueKind::Float : ValueKind::Text;
    Console::LogWarning("[PlatformPrefsDB] Key '" + key + "' is stored but in no key list; it is kept as " + TypeName(kind) + ".");
    KeyList& list = keys[kind];
    _typeLookupTable.emplace(key, kind);
    // Adoption changes only the lists in memory; the platform store gets them with the next
    // WriteKeys.
    list.order.push_back(key);
    list.members.insert(key);
  }
}

void PlatformPrefsAdapter::WriteKeys() {
  // All the list entries go first, so a list whose last key was removed disappears instead of
  // keeping its old text.
  for (const auto& [kind, listName] : KEYSTORAGE_KEYS) Preferences::DeleteKey(Entry(listName));
  for (const auto& [kind, list] : keys)
    if (!list.order.empty()) Preferences::SetString(Entry(KEYSTORAGE_KEYS.at(kind)), Join(list.order, DELIMETER));
}

void PlatformPrefsAdapter::Flush(const std::string& key) {
  // The lists go in ahead of the save, so that values and the lists naming them reach the disk in
  // the same save.
  WriteKeys();
  Save("The write of '" + key + "'");
}

// The error goes out as PersistenceError, the type that PersistencyService keeps and rethrows once
// the other stores have run.
void PlatformPrefsAdapter::Save(const std::string& what) {
  std::string error;
  if (Preferences::Save(error)) return;
  throw PersistenceError("[PlatformPrefsDB] " + what + " is not on the disk (" + error +
                         "); the values are kept and go out with the next save.");
}

void PlatformPrefsAdapter::SetInt(const std::string& key, int32_t valueToSet, bool flush) {
  if (!Accepts(key)) return;
  AddKey(ValueKind::Int, key);
  Preferences::SetInt(Entry(key), valueToSet);
  Tail(key, valueToSet, flush);
}

void PlatformPrefsAdapter::SetFloat(const std::string& key, float valueToSet, bool flush) {
  if (!Accepts(key)) return;
  AddKey(ValueKind::Float, key);
  Preferences::SetFloat(Entry(key), valueToSet);
  Tail(key, valueToSet, flush);
}

void PlatformPrefsAdapter::SetBool(const std::string& key, bool valueToSet, bool flush) {
  if (!Accepts(key)) return;
  AddKey(ValueKind::Bool, key);
  // GetBool counts only 1 as true, so these two numbers must match its test.
  Preferences::SetInt(Entry(key), valueToSet ? 1 : 0);
  Tail(key, valueToSet, flush);
}

void PlatformPrefsAdapter::SetString(const std::string& key, const std::string& valueToSet, bool flush) {
  if (!Accepts(key)) return;
  AddKey(ValueKind::Text, key);
  Preferences::SetString(Entry(key), valueToSet);
  Tail(key, valueToSet, flush);
}

// The platform store has no 64-bit entry, so 5 is written as text: "5", its type name and the
// library name, joined by TYPE_DELIMETER. The key is therefore listed as Text, and GetItem gets
// the kind back from the tag.
void PlatformPrefsAdapter::SetLong(const std::string& key, int64_t valueToSet, bool flush) {
  SetString(key, SerializeObject(Value(valueToSet)), flush);
}

void PlatformPrefsAdapter::SetItem(const std::string& key, const Value& value) {
  switch (KindOf(value)) {
    case ValueKind::Int: SetInt(key, std::get<int32_t>(value), false); break;
    case ValueKind::Long: SetLong(key, std::get<int64_t>(value), false); break;
    case ValueKind::Float: SetFloat(key, std::get<float>(value), false); break;
    case ValueKind::Text: SetString(key, std::get<std::string>(value), false); break;
    case ValueKind::Bool: SetBool(key, std::get<bool>(value), false); break;
  }
}

// Goes through each list because a key rewritten with another kind is listed under both. The entry
// is deleted even when no list names the key, but the lists are rewritten only if one of them
// changed.
void PlatformPrefsAdapter::Remove(const std::string& key) {
  bool listed = false;
  for (auto& [kind, list] : keys) {
    if (list.members.erase(key) == 0) continue;
    listed = true;
    std::erase(list.order, key);
  }
  Preferences::DeleteKey(Entry(key));
  if (listed) WriteKeys();
}

void PlatformPrefsAdapter::DeleteAll() {
  keys.clear();
  // Puts the empty list of each kind back, as the constructor does. Memory is cleared before the
  // save, so it matches the emptied store even if Save throws.
  for (ValueKind kind : kValueKinds) keys[kind];
  _typeLookupTable.clear();
  Preferences::DeleteAll();
  // At once: a crash after this must not bring the keys back.
  Save("Deleting every key");
}

// A key listed under two kinds appears twice.
std::vector<std::string> PlatformPrefsAdapter::GetKeys() {
  std::vector<std::string> all;
  for (const auto& [kind, list] : keys) all.insert(all.end(), list.order.begin(), list.order.end());
  return all;
}

void PlatformPrefsAdapter::PersistData() {
  WriteKeys();
  Save("Saving the store");
}

// Asks the platform store and not the lists, so it also sees entries that no list names.
bool PlatformPrefsAdapter::HasKey(const std::string& key) { return Preferences::HasKey(Entry(key)); }

int32_t PlatformPrefsAdapter::GetInt(const std::string& key, int32_t def) {
  return HasKey(key) ? Preferences::GetInt(Entry(key), def) : def;
}

float PlatformPrefsAdapter::GetFloat(const std::string& key, float def) {
  return HasKey(key) ? Preferences::GetFloat(Entry(key), def) : def;
}

std::string PlatformPrefsAdapter::GetString(const std::string& key, const std::string& def) {
  return HasKey(key) ? Preferences::GetString(Entry(key), def) : def;
}

bool PlatformPrefsAdapter::GetBool(const std::string& key, bool def) {
  if (!HasKey(key)) return def;
  // Any other integer reads as false.
  return Preferences::GetInt(Entry(key), def ? 1 : 0) == 1;
}

// The default goes in as a long, so an absent key gives it straight back. An entry that holds an
// integer or a float fails the default check in GetItem, and a text that does not decode to a long
// fails here; both throw InvalidCastError.
int64_t PlatformPrefsAdapter::GetLong(const std::string& key, int64_t def) {
  auto result = GetItem(key, Value(def));
  if (result && KindOf(*result) == ValueKind::Long) return std::get<int64_t>(*result);
  throw InvalidCastError("Specified cast is not valid: the entry of '" + key + "' is not a long");
}

// The lookup table comes first because AddKey keeps the latest newly listed kind there, while the
// lists may name a key under several.
std::optional<ValueKind> PlatformPrefsAdapter::GetTypeForKey(const std::string& key) const {
  auto found = _typeLookupTable.find(key);
  if (found != _typeLookupTable.end()) return found->second;
  for (const auto& [kind, list] : keys)
    if (list.members.count(key) != 0) return kind;
  return std::nullopt;
}

std::optional<Value> PlatformPrefsAdapter::GetItem(const std::string& key, const std::optional<Value>& defaultValue) {
  if (!HasKey(key)) return defaultValue;
  std::optional<ValueKind> kind = GetTypeForKey(key);
  // The entry is read as the kind it holds: a list that names another kind
  // (a damaged or hand-edited file) must not turn the value into a default.
  const EntryKind entry = KindOfEntry(Entry(key));
  // An entry listed as Int that holds a text is read as Text. A bool over an integer entry, or a
  // long over a text, counts as a match and keeps its listed kind.
  if (!kind || EntryKindFor(*kind) != entry) {
    if (kind)
      Console::LogWarning(std::string("[PlatformPrefsDB] Key '") + key + "' is listed as " + TypeName(*kind) +
                          " but its entry holds " + EntryKindName(entry) + "; it is read as stored.");
    kind = entry == EntryKind::Int ? ValueKind::Int : entry == EntryKind::Float ? ValueKind::Float : ValueKind::Text;
  }
  switch (*kind) {
    case ValueKind::Int:
      CheckDefaultKind(defaultValue, ValueKind::Int);
      return Value(GetInt(key, defaultValue ? std::get<int32_t>(*defaultValue) : 0));
    case ValueKind::Float:
      CheckDefaultKind(defaultValue, ValueKind::Float);
      return Value(GetFloat(key, defaultValue ? std::get<float>(*defaultValue) : 0.0f));
    case ValueKind::Bool:
      CheckDefaultKind(defaultValue, ValueKind::Bool);
      return Value(GetBool(key, defaultValue ? std::get<bool>(*defaultValue) : false));
    default:
      break;
  }
  const std::string defaultText = defaultValue ? ValueText(*defaultValue) : std::string();
  const std::string s = GetString(key, defaultText);
  // Without the type tag it is a plain text and needs no decoding. Text and Long both come this
  // way, which is how a long listed as Text gets its kind back.
  if (s.find(TYPE_DELIMETER) == std::string::npos) return Value(s);
  // A stored text equal to the default's text gives back the default itself, with the kind the
  // caller passed.
  if (s == defaultText) return defaultValue;
  // A text that does not decode stays the text it is: dropping it would lose it.
  if (auto decoded = DeserializeObject(s)) return decoded;
  return Value(s);
}

std::string PlatformPrefsAdapter::SerializeObject(const Value& value) {
  // A float takes its exact text here, because the shorter form of ValueText could lose digits on
  // the way back.
  const std::string text = KindOf(value) == ValueKind::Float ? FloatTextExact(std::get<float>(value)) : ValueText(value);
  return text + TYPE_DELIMETER + TypeName(KindOf(value)) + TYPE_DELIMETER + LIBRARY_NAME;
}

std::optional<Value> PlatformPrefsAdapter::DeserializeObject(const std::string& tagged) {
  std::string error;
  const auto pieces = Split(tagged, TYPE_DELIMETER);
  std::optional<Value> value;
  // More than three parts are accepted and the extra ones ignored. The third part only has to be
  // there; its content is not checked.
  if (pieces.size() < 3) {
    error = "The tagged text has " + std::to_string(pieces.size()) + " of its three parts.";
  } else if (auto kind = KindOfTypeName(pieces[1]); !kind) {
    error = "Type '" + pieces[1] + "' is not one of the stored value kinds.";
  } else if (value = ParseValue(*kind, pieces[0]); !value) {
    error = "'" + pieces[0] + "' is not a " + pieces[1] + ".";
  }
  if (value) return value;
  Console::LogError("[PlatformPrefsDB] Something went wrong rebuilding our object! Error: '" + error +
                    "', Stack trace: PlatformPrefsAdapter.DeserializeObject");
  return std::nullopt;
}

}  // namespace TarvellGames::Framework::Services::Database
