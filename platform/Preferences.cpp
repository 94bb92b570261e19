#include "platform/Preferences.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>
#include <variant>

#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/Console.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/JsonText.h"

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
// value is not copied again for four more bytes).
template <class T>
std::optional<std::string> Member(const std::string& key, const T& value) {
  std::string out = "  ";
  if (!AppendJsonString(out, key)) return std::nullopt;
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
    if (!AppendJsonString(out, value)) return std::nullopt;
  }
  return out;
}

std::optional<std::string> Member(const std::string& key, const Value& value) {
  return std::visit([&](const auto& v) { return Member(key, v); }, value);
}

constexpr std::string_view kMemberEnd = "\n  }";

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
  // Why the file of the folder is left alone in this run (it exists but could not be opened).
  std::optional<std::string> untouchable;
  int failedSaves = 0;
  std::string lastError;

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
    untouchable.reset();
    const fs::path file = File();
    TakeUpCutShortSave(file);
    RemoveStaleTemporaryFiles(file);
    std::string reason;
    switch (ReadInto(file, reason)) {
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
    switch (ReadInto(previous, previousReason)) {
      case Outcome::Read:
        Console::LogError("Preferences: started from the previous version '" + previous.string() +
                          "'; what the last save added is lost");
        dirty = true;  // the next save makes it the file again
        return;
      case Outcome::Missing: return;
      case Outcome::Untouchable:
        Console::LogError("Preferences: the previous version '" + previous.string() + "' cannot be opened (" +
                          previousReason + "); the store starts empty");
        return;
      case Outcome::Damaged:
        SetAside(previous, previousReason);
        untouchable.reset();  // the previous version is not the file: a save may still write the file
        Console::LogError("Preferences: the store starts empty");
        return;
    }
  }

  // A process that ended after its temporary file was whole but before the
  // rename leaves the newest complete version in that file: it becomes the
  // file (the one it would have replaced kept as the previous version).
  void TakeUpCutShortSave(const fs::path& file) {
    std::error_code ec;
    const bool fileThere = fs::is_regular_file(file, ec);
    if (fileThere && ::access(file.c_str(), R_OK) != 0) return;  // a file that cannot be read now is left as it is
    const auto fileTime = fileThere ? fs::last_write_time(file, ec) : fs::file_time_type::min();
    for (const fs::path& temp : StaleTemporaryFiles(file)) {
      std::error_code timeError;
      if (fileThere && fs::last_write_time(temp, timeError) < fileTime) return;  // older than the file: the rest too
      if (fileThere && fs::equivalent(temp, file, timeError)) continue;  // a second name of the file itself, no save
      std::string content, reason;
      if (ReadRegularFile(temp, content, reason) != FileRead::Read) continue;
      const bool whole = Parse(content, reason);
      values.clear();
      if (!whole) continue;  // cut short while it was written
      const fs::path previous = Previous(), spare = Spare();
      std::string error;
      if (!InstallFile(temp, file, fileThere ? &previous : nullptr, error, &spare)) {
        Console::LogError("Preferences: a save cut short before it replaced the file could not be taken up: " + error);
        return;
      }
      Console::LogWarning("Preferences: the last save ended before it replaced the file; its complete copy '" +
                          temp.string() + "' is the file now");
      return;
    }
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
    if (!WriteFileAtomically(File(), content, error, keepPrevious ? &previous : nullptr, &spare))
      return Fail(error);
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
        // Read from the file: valid UTF-8 already.
        it = members.emplace(key, Member(key, value).value_or(std::string())).first;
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
    auto member = Member(key, value);  // checks the UTF-8 on the way
    if (!member) {
      Console::LogError("Preferences: refused a key or text that is not UTF-8");
      return;
    }
    Value& held = Values()[key];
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
    members.insert_or_assign(key, std::move(*member));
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

fs::path Preferences::filePath() { return fs::path(Device::dataPath()) / kFileName; }

}  // namespace Platform
