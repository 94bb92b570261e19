#include "platform/storage/Preferences.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <variant>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/AtomicFile.h"
#include "platform/core/Console.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/core/JsonText.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace Platform {

namespace {

// The file is one JSON object with a member per key; each member is an object
// with one member named after the kind: {"level": {"int": 3}, "name": {"string": "Ann"}}.
// A finite float is a JSON number (the double of a float reads back to the same
// float); any other float is the text of its 8 hex digits, so every bit survives.
constexpr const char* kInt = "int";
constexpr const char* kFloat = "float";
constexpr const char* kString = "string";

using Value = std::variant<int, float, std::string>;

json FloatToJson(float f) {
  if (std::isfinite(f)) return static_cast<double>(f);
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", std::bit_cast<uint32_t>(f));
  return std::string(hex);
}

std::optional<float> FloatFromJson(const json& j) {
  if (j.is_number()) {
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(d);
  }
  if (!j.is_string()) return std::nullopt;
  const std::string& s = j.get_ref<const std::string&>();
  if (s.size() != 8) return std::nullopt;
  uint32_t bits = 0;
  for (char c : s) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else return std::nullopt;
    bits = bits << 4 | static_cast<uint32_t>(v);
  }
  return std::bit_cast<float>(bits);
}

std::optional<int> IntFromJson(const json& j) {
  if (j.is_number_unsigned()) {
    const auto u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(u);
  }
  if (j.is_number_integer()) {
    const auto i = j.get<int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(i);
  }
  return std::nullopt;
}

// One member of the file as the JSON writer indents it, `  "key": {\n    "int": 3`,
// without the closing `\n  }` (the file's join adds it: the text of a large
// value is not copied again for four more bytes), written into `out` (which
// keeps its buffer). False when the key or the text is not UTF-8.
template <class T>
bool WriteMember(std::string& out, const std::string& key, const T& value) {
  out.assign("  ");
  if (!AppendJsonString(out, key)) return false;
  out += ": {\n    \"";
  if constexpr (std::is_same_v<T, int>) {
    out += kInt;
    out += "\": ";
    out += std::to_string(value);
  } else if constexpr (std::is_same_v<T, float>) {
    out += kFloat;
    out += "\": ";
    out += FloatToJson(value).dump();
  } else {
    out += kString;
    out += "\": ";
    if (!AppendJsonString(out, value)) return false;
  }
  return true;
}

bool WriteMember(std::string& out, const std::string& key, const Value& value) {
  return std::visit([&](const auto& v) { return WriteMember(out, key, v); }, value);
}

constexpr std::string_view kMemberEnd = "\n  }";

bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The member of a text that replaces the text `old` of the member written
// last: what the two texts share from their start stays as it is escaped in
// the member, and only the rest is escaped again (a large text that changed
// near its end costs a few bytes). A text that changed in its first half is
// escaped whole. `scratch` keeps its buffer between calls.
bool RewriteTextMember(std::string& member, const std::string& key, const std::string& old, const std::string& text,
                       std::string& scratch) {
  // The length of the start they share, compared a block at a time.
  const size_t both = std::min(old.size(), text.size());
  size_t same = 0;
  constexpr size_t kBlock = 256;
  while (same + kBlock <= both && std::memcmp(old.data() + same, text.data() + same, kBlock) == 0) same += kBlock;
  while (same < both && old[same] == text[same]) ++same;
  if (same == old.size() && same == text.size()) return true;
  // Cut between whole characters of both texts.
  while (same > 0 && ((same < old.size() && Continues(old[same])) || (same < text.size() && Continues(text[same]))))
    --same;
  if (same < text.size() / 2) return WriteMember(member, key, text);
  // member = head + '"' + escaped(old) + '"'; the escaped old rest, quoted, ends it.
  scratch.clear();
  if (!AppendJsonString(scratch, std::string_view(old).substr(same)) || scratch.size() > member.size())
    return WriteMember(member, key, text);
  const size_t kept = member.size() - scratch.size() + 1;
  scratch.clear();
  if (!AppendJsonString(scratch, std::string_view(text).substr(same))) return false;
  member.resize(kept);
  member.append(scratch, 1, std::string::npos);
  return true;
}

// The entry that tells whose store a file is; empty: none is known.
std::string& IdentityKey() {
  static std::string key;
  return key;
}

// The identity entry of a store's text (null when it holds none); nothing
// when the text is not a JSON object.
std::optional<json> IdentityOf(const std::string& text) {
  const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return std::nullopt;
  const auto it = doc.find(IdentityKey());
  return it == doc.end() ? json() : *it;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A spare is a version once it was given its name after its last write (linked
// or moved in as the version before the previous one). One whose last change
// is a write was being written into when its writer ended: maybe half old, half new.
bool SpareIsWhole(const fs::path& spare) {
  struct stat st {};
  if (::lstat(spare.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return st.st_ctim.tv_sec != st.st_mtim.tv_sec ? st.st_ctim.tv_sec > st.st_mtim.tv_sec
                                                : st.st_ctim.tv_nsec > st.st_mtim.tv_nsec;
}

struct PreferenceStore : EngineModule {
  std::map<std::string, Value> values;
  // Each entry's member of the file, made when it was set: a save joins them,
  // so no value is written out again because another one changed.
  std::unordered_map<std::string, std::string> members;
  std::string folder;  // the data directory the values were read from
  bool loaded = false;
  bool dirty = false;   // changed since the last load or save
  // The file holds exactly what was read or last written: a save makes it the previous file.
  bool fileIsGood = false;
  // Everything was deleted since the last save: no earlier version may survive it.
  bool wiped = false;
  // The values came from the spare: it is not written into before a save has made a whole file again.
  bool fromSpare = false;
  // Why the file of the folder is left alone in this run (it exists but could not be opened).
  std::optional<std::string> untouchable;
  int failedSaves = 0;
  std::string lastError;
  std::string scratch;  // the escaped rest of a text whose member is made again in part

  void OnFrame(FramePhase) override {}
  unsigned framePhases() const override { return 0; }
  void OnShutdown() override {
    if (loaded && dirty && folder == Device::dataPath()) Save();
  }

  std::map<std::string, Value>& Values() {
    const std::string current = Device::dataPath();
    if (!loaded || folder != current) Load(current);
    return values;
  }

  fs::path File() const { return fs::path(folder) / Preferences::kFileName; }
  fs::path Previous() const { return fs::path(folder) / (std::string(Preferences::kFileName) + Preferences::kPreviousSuffix); }
  fs::path Spare() const { return fs::path(folder) / (std::string(Preferences::kFileName) + Preferences::kSpareSuffix); }

  // Reads one file into `values`; unless it was read, `reason` says why not.
  enum class Outcome { Read, Missing, Damaged, Untouchable };
  Outcome ReadInto(const fs::path& file, std::string& reason) {
    std::string content;
    switch (ReadRegularFile(file, content, reason)) {
      case FileRead::Missing: return Outcome::Missing;
      case FileRead::Unopenable: return Outcome::Untouchable;
      case FileRead::NotRegular:
        reason = "it is not a regular file: " + reason;
        return Outcome::Damaged;
      case FileRead::Read: break;
    }
    values.clear();
    if (Parse(content, reason)) return Outcome::Read;
    values.clear();
    return Outcome::Damaged;
  }

  // Moves a damaged file aside; when that fails the file stays and nothing is written over it.
  bool SetAside(const fs::path& file, const std::string& reason) {
    auto aside = MoveAside(file);
    if (aside) {
      Console::LogError("Preferences: the file '" + file.string() + "' is damaged (" + reason + "); kept as '" +
                        aside->string() + "'");
      return true;
    }
    Console::LogError("Preferences: the file '" + file.string() + "' is damaged (" + reason +
                      "); it could not be moved aside, so nothing is saved over it in this run");
    untouchable = "it is damaged and could not be moved aside";
    return false;
  }

  void Load(const std::string& from) {
    values.clear();
    members.clear();
    folder = from;
    loaded = true;
    dirty = false;
    fileIsGood = false;
    wiped = false;
    fromSpare = false;
    untouchable.reset();
    const fs::path file = File();
    SettleTemporaryFiles(file);
    std::string reason;
    const Outcome fileOutcome = ReadInto(file, reason);
    switch (fileOutcome) {
      case Outcome::Read:
        fileIsGood = true;
        return;
      case Outcome::Untouchable:
        // Not damage: a passing failure (too many open files, no permission)
        // must not cost the file. It stays as it is and is not written over.
        untouchable = "it could not be opened at the start: " + reason;
        Console::LogError("Preferences: the file '" + file.string() + "' cannot be opened (" + reason +
                          "); it is left as it is, the store starts empty and nothing is saved over it in this run");
        return;
      case Outcome::Missing: break;
      case Outcome::Damaged:
        if (!SetAside(file, reason)) return;
        break;
    }
    // No readable file: the version before the last save, when there is one.
    const fs::path previous = Previous();
    std::string previousReason;
    const Outcome previousOutcome = ReadInto(previous, previousReason);
    switch (previousOutcome) {
      case Outcome::Read:
        Console::LogError("Preferences: started from the previous version '" + previous.string() +
                          "'; what the last save added is lost");
        dirty = true;  // the next save makes it the file again
        return;
      case Outcome::Missing: break;
      case Outcome::Untouchable:
        Console::LogError("Preferences: the previous version '" + previous.string() + "' cannot be opened (" +
                          previousReason + ")");
        break;
      case Outcome::Damaged:
        SetAside(previous, previousReason);
        untouchable.reset();  // the previous version is not the file: a save may still write the file
        break;
    }
    if (StartFromSpare()) return;
    if (fileOutcome == Outcome::Damaged || previousOutcome != Outcome::Missing)
      Console::LogError("Preferences: the store starts empty");
  }

  // The last whole version on the disk when the file and its previous version
  // both fail: the spare, unless it was being written into.
  bool StartFromSpare() {
    const fs::path spare = Spare();
    if (!SpareIsWhole(spare)) return false;
    std::string reason;
    if (ReadInto(spare, reason) != Outcome::Read) return false;
    Console::LogError("Preferences: started from the spare '" + spare.string() +
                      "', the version before the previous one; what the last two saves added is lost");
    dirty = true;  // the next save makes it the file again
    fromSpare = true;
    return true;
  }

  // What the folder holds, against which a temporary file is judged.
  struct Versions {
    bool fileThere = false, previousThere = false;
    struct stat fileStat {}, previousStat {};
    std::string fileText;
    // The identity entry of the newest whole version; null when none is whole
    // or it holds none (a store that has no identity yet takes any).
    json identity;
  };

  // True when `text` is the JSON of typed entries (`values` stays untouched).
  bool Whole(const std::string& text) {
    auto kept = std::move(values);
    std::string reason;
    const bool whole = Parse(text, reason);
    values = std::move(kept);
    return whole;
  }

  Versions ReadVersions(const fs::path& file) {
    Versions v;
    const fs::path previous = Previous(), spare = Spare();
    v.fileThere = ::stat(file.c_str(), &v.fileStat) == 0 && S_ISREG(v.fileStat.st_mode);
    v.previousThere = ::stat(previous.c_str(), &v.previousStat) == 0 && S_ISREG(v.previousStat.st_mode);
    std::string reason;
    if (v.fileThere) ReadRegularFile(file, v.fileText, reason);
    if (IdentityKey().empty()) return v;
    std::string text;
    if (v.fileThere && Whole(v.fileText)) v.identity = IdentityOf(v.fileText).value_or(json());
    else if (ReadRegularFile(previous, text, reason) == FileRead::Read && Whole(text)) v.identity = IdentityOf(text).value_or(json());
    else if (SpareIsWhole(spare) && ReadRegularFile(spare, text, reason) == FileRead::Read && Whole(text))
      v.identity = IdentityOf(text).value_or(json());
    return v;
  }

  enum class Verdict { TakeUp, NameOfTheFile, Refused };

  // A temporary file is a save cut short before its rename, and is taken up,
  // only when it is a whole save of this store, this user's own, with no other
  // name, and not older than the file. One that is only the file again (a
  // second name or a copy of it) holds nothing of its own.
  Verdict Judge(const fs::path& temp, const Versions& v, std::string& why) {
    struct stat st {};
    if (::lstat(temp.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return why = "it is not a regular file", Verdict::Refused;
    if ((v.fileThere && SameFile(st, v.fileStat)) || (v.previousThere && SameFile(st, v.previousStat)))
      return Verdict::NameOfTheFile;
    if (st.st_uid != ::geteuid()) return why = "it belongs to another user", Verdict::Refused;
    if (st.st_nlink != 1) return why = "it has another name as well", Verdict::Refused;
    if (v.fileThere && (st.st_mtim.tv_sec != v.fileStat.st_mtim.tv_sec ? st.st_mtim.tv_sec < v.fileStat.st_mtim.tv_sec
                                                                       : st.st_mtim.tv_nsec < v.fileStat.st_mtim.tv_nsec))
      return why = "it is older than the file", Verdict::Refused;
    std::string text, reason;
    if (ReadRegularFile(temp, text, reason) != FileRead::Read) return why = "it cannot be read: " + reason, Verdict::Refused;
    if (v.fileThere && text == v.fileText) return Verdict::NameOfTheFile;
    if (!Whole(text)) return why = "it is cut short", Verdict::Refused;
    const std::optional<json> identity = IdentityOf(text);
    if (!v.identity.is_null() && (!identity || *identity != v.identity))
      return why = "it is the save of another store", Verdict::Refused;
    return Verdict::TakeUp;
  }

  // The temporary files that ended writers left: the newest one that is a
  // save cut short becomes the file (the file kept as the previous version);
  // one that only names the file again is dropped; every other is set aside,
  // never removed. Saves never need their names.
  void SettleTemporaryFiles(const fs::path& file) {
    const std::vector<fs::path> stale = StaleTemporaryFiles(file);
    if (stale.empty()) return;
    std::error_code ec;
    if (fs::is_regular_file(file, ec) && ::access(file.c_str(), R_OK) != 0) return;  // a file that cannot be read now is left as it is
    const Versions versions = ReadVersions(file);
    bool takenUp = false;
    for (const fs::path& temp : stale) {
      std::string why;
      Verdict verdict = Judge(temp, versions, why);
      if (verdict == Verdict::TakeUp && takenUp) verdict = Verdict::Refused, why = "a newer save was taken up";
      if (verdict == Verdict::NameOfTheFile) {
        fs::remove(temp, ec);
      } else if (verdict == Verdict::TakeUp) {
        if (!TakeUp(temp, file, versions)) return;
        takenUp = true;
      } else if (auto aside = SetAsideTemporaryFile(temp, file)) {
        Console::LogWarning("Preferences: the temporary file '" + temp.string() + "' is not taken up (" + why +
                            "); kept as '" + aside->string() + "'");
      } else {
        Console::LogWarning("Preferences: the temporary file '" + temp.string() + "' is not taken up (" + why +
                            ") and could not be moved aside; it stays");
      }
    }
  }

  // A process that ended after its temporary file was whole but before the
  // rename leaves the newest complete version in that file: it becomes the
  // file. When that fails it stays as it is, for the next start. A file that
  // is damaged is set aside first instead of becoming the previous version.
  bool TakeUp(const fs::path& temp, const fs::path& file, const Versions& versions) {
    const fs::path previous = Previous(), spare = Spare();
    std::string error;
    bool keepFile = versions.fileThere;
    if (keepFile && !Whole(versions.fileText)) {
      if (!SetAside(file, "it is not whole")) return false;
      keepFile = false;
    }
    if (!InstallFile(temp, file, keepFile ? &previous : nullptr, error, &spare)) {
      Console::LogError("Preferences: a save cut short before it replaced the file could not be taken up (" + error +
                        "); it stays as '" + temp.string() + "'");
      return false;
    }
    Console::LogWarning("Preferences: the last save ended before it replaced the file; its complete copy '" +
                        temp.string() + "' is the file now");
    return true;
  }

  bool Parse(const std::string& text, std::string& reason) {
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
      reason = "it is not JSON";
      return false;
    }
    if (!doc.is_object()) {
      reason = "it is not an object of entries";
      return false;
    }
    for (const auto& [key, entry] : doc.items()) {
      if (!entry.is_object() || entry.size() != 1) {
        reason = "the entry '" + key + "' is not one typed value";
        return false;
      }
      const auto first = entry.begin();
      const std::string& kind = first.key();
      const json& v = first.value();
      std::optional<Value> value;
      if (kind == kInt) {
        if (auto i = IntFromJson(v)) value = *i;
      } else if (kind == kFloat) {
        if (auto f = FloatFromJson(v)) value = *f;
      } else if (kind == kString) {
        if (v.is_string()) value = v.get<std::string>();
      }
      if (!value) {
        reason = "the entry '" + key + "' holds no valid " + kind + " value";
        return false;
      }
      values.emplace(key, std::move(*value));
    }
    return true;
  }

  bool Save() {
    Values();
    if (untouchable) return Fail("the file '" + File().string() + "' is not written over: " + *untouchable);
    // Nothing changed since the file was read or written: it holds this already.
    if (!dirty && fileIsGood) return true;
    const std::vector<std::string_view> content = Content();
    std::string error;
    // The file that was good becomes the previous version, in the same step.
    const fs::path previous = Previous(), spare = Spare();
    const bool keepPrevious = fileIsGood && !wiped;
    if (!WriteFileAtomically(File(), content, error, keepPrevious ? &previous : nullptr, fromSpare ? nullptr : &spare))
      return Fail(error);
    fromSpare = false;
    if (wiped) {
      // After a deletion of everything no earlier version may bring the keys
      // back, nor stay on the disk.
      for (const fs::path* earlier : {&previous, &spare}) {
        std::error_code ec;
        fs::remove(*earlier, ec);
        if (ec) Console::LogError(std::string("Preferences: ") + (earlier == &previous ? "the previous version '" : "the spare '") +
                                  earlier->string() + "' could not be removed after everything was deleted: " + ec.message());
      }
      wiped = false;
    }
    dirty = false;
    fileIsGood = true;
    lastError.clear();
    return true;
  }

  // The file's text in pieces (pointing into `members`): the members in key
  // order, as the JSON writer would indent the object.
  std::vector<std::string_view> Content() {
    if (values.empty()) return {"{}\n"};
    std::vector<std::string_view> pieces;
    pieces.reserve(values.size() * 3 + 1);
    pieces.emplace_back("{\n");
    for (const auto& [key, value] : values) {
      auto it = members.find(key);
      if (it == members.end()) {
        // Read from the file, or kept when a write over it was refused: valid UTF-8 already.
        it = members.try_emplace(key).first;
        if (!WriteMember(it->second, key, value)) it->second.clear();
      }
      if (pieces.size() > 1) pieces.emplace_back(",\n");
      pieces.emplace_back(it->second);
      pieces.emplace_back(kMemberEnd);
    }
    pieces.emplace_back("\n}\n");
    return pieces;
  }

  bool Fail(const std::string& error) {
    ++failedSaves;
    lastError = error;
    Console::LogError("Preferences: could not save: " + error);
    return false;
  }

  template <class T>
  void Set(const std::string& key, const T& value) {
    auto& entries = Values();
    // Made again in the buffer of the member it replaces: a large text's is
    // not allocated anew at each save, nor escaped again where it did not change.
    const auto member = members.try_emplace(key).first;
    bool made = false;
    if constexpr (std::is_same_v<T, std::string>) {
      const auto entry = entries.find(key);
      const std::string* old = entry != entries.end() && !member->second.empty()
                                   ? std::get_if<std::string>(&entry->second) : nullptr;
      made = old != nullptr ? RewriteTextMember(member->second, key, *old, value, scratch)
                            : WriteMember(member->second, key, value);
    } else {
      made = WriteMember(member->second, key, value);
    }
    if (!made) {  // checks the UTF-8 on the way
      members.erase(member);  // an entry kept is written from its value
      Console::LogError("Preferences: refused a key or text that is not UTF-8");
      return;
    }
    Value& held = entries[key];
    // A text goes into the one it replaces: a large one is not allocated anew at each save.
    if constexpr (std::is_same_v<T, std::string>) {
      if (std::string* text = std::get_if<std::string>(&held)) {
        text->assign(value);
      } else {
        held = value;
      }
    } else {
      held = value;
    }
    dirty = true;
  }

  template <class T>
  const T* Get(const std::string& key) {
    auto& v = Values();
    auto it = v.find(key);
    return it == v.end() ? nullptr : std::get_if<T>(&it->second);
  }
};

PreferenceStore& Store() { return Engine::Current().module<PreferenceStore>(); }

}  // namespace

int Preferences::GetInt(const std::string& key, int defaultValue) {
  const int* v = Store().Get<int>(key);
  return v ? *v : defaultValue;
}

float Preferences::GetFloat(const std::string& key, float defaultValue) {
  const float* v = Store().Get<float>(key);
  return v ? *v : defaultValue;
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) {
  const std::string* v = Store().Get<std::string>(key);
  return v ? *v : defaultValue;
}

void Preferences::SetInt(const std::string& key, int value) { Store().Set(key, value); }
void Preferences::SetFloat(const std::string& key, float value) { Store().Set(key, value); }
void Preferences::SetString(const std::string& key, const std::string& value) { Store().Set(key, value); }

bool Preferences::HasKey(const std::string& key) { return Store().Values().count(key) > 0; }

void Preferences::DeleteKey(const std::string& key) {
  PreferenceStore& s = Store();
  if (s.Values().erase(key) > 0) s.dirty = true;
  s.members.erase(key);
}

void Preferences::DeleteAll() {
  PreferenceStore& s = Store();
  s.Values().clear();
  s.members.clear();
  s.dirty = true;
  s.wiped = true;
}

bool Preferences::Save() { return Store().Save(); }

bool Preferences::Save(std::string& error) {
  PreferenceStore& s = Store();
  if (s.Save()) return true;
  error = s.lastError;
  return false;
}

std::vector<std::string> Preferences::Keys() {
  std::vector<std::string> keys;
  for (const auto& [key, value] : Store().Values()) keys.push_back(key);
  return keys;
}

int Preferences::failedSaves() { return Store().failedSaves; }

void Preferences::SetIdentityKey(const std::string& key) { IdentityKey() = key; }

fs::path Preferences::filePath() { return fs::path(Device::dataPath()) / kFileName; }

}  // namespace Platform
