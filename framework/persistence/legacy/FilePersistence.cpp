/*
 * Keeps a map of texts in memory, filled at wake from the signed files and then from the
 * preferences backup, whose entries win over the files. The typed setters turn their value into
 * text and go through SetString; the typed getters parse what GetString returns. One mutex guards
 * the map, and since it is not recursive, it is released before listeners run or another locking
 * method is called. Waking replaces the map and drops the listeners, so both must be set up
 * afterwards.
 */
#include "framework/persistence/legacy/FilePersistence.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "framework/core/crypto/Crypter.h"
#include "framework/core/crypto/LineFiles.h"
#include "platform/core/Console.h"
#include "platform/device/Device.h"
#include "platform/storage/Preferences.h"
#include "platform/scene/Settings.h"

namespace TarvellGames::Prototype::Util {

namespace fs = std::filesystem;
using Framework::Services::Database::Crypter;
using Framework::Services::Database::EncryptedLocalReader;

namespace {

// The whole text must be one number in range. An empty text, a space, a leading plus or an
// overflow ("2147483648" as int32_t) throws instead of giving a partial value.
template <class T>
T ParseNumber(const std::string& text, const char* what) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) throw std::invalid_argument(std::string("not ") + what + ": " + text);
  return value;
}

// Without a precision, to_chars writes the shortest text that reads back to the same float, so
// 0.1f is stored as "0.1".
std::string FloatText(float value) {
  char buffer[32];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

}  // namespace

std::string Json::Serialize(const std::map<std::string, std::string>& value) {
  // The replace handler puts a replacement character where a text is not valid UTF-8; the default
  // handler would throw.
  return nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::map<std::string, std::string> Json::Deserialize(const std::string& text) {
  // With exceptions off, a syntax error gives a discarded value, so it ends in the same exception
  // type as a wrong shape.
  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) throw std::invalid_argument("not a JSON object");
  std::map<std::string, std::string> out;
  for (auto it = parsed.begin(); it != parsed.end(); ++it) {
    if (!it.value().is_string()) throw std::invalid_argument("a value is not a text");
    out[it.key()] = it.value().get<std::string>();
  }
  return out;
}

std::string FilePersistence::filePath() { return Platform::Device::dataPath() + "/" + DATA_FILE; }
std::string FilePersistence::signaturePath() { return Platform::Device::dataPath() + "/" + SIGNATURE_FILE; }

void FilePersistence::Awake() { Restore(); }

void FilePersistence::Restore() {
  std::unique_lock lock(threadPool);
  _listeners.clear();
  bool valid = false;
  try {
    // Everything that can throw on a missing setting or a damaged file stays inside the try, and
    // the map is touched only after the signature matched.
    const Crypter crypter(Crypter::KeyFromSetting(SETTING__KEY), Crypter::IvFromSetting(SETTING__IV));
    const std::string salt = Platform::Settings::GetString(SETTING__SALT, "");
    EncryptedLocalReader data(filePath(), crypter);
    EncryptedLocalReader signature(signaturePath(), crypter);
    const auto signatureLine = signature.ReadLine();
    std::string signed_ = salt;
    std::map<std::string, std::string> restored;
    // Each line that holds a map replaces the one before, so the last one counts, while the
    // signature covers them all without line breaks: salt "s" and lines "A" and "B" are hashed as
    // "sABs".
    while (auto line = data.ReadLine()) {
      // A line of no content or JSON null holds no map; it still counts in the signature.
      if (!line->empty() && *line != "null") restored = Json::Deserialize(*line);
      signed_ += *line;
    }
    signed_ += salt;
    // A signature file without a line is never valid, whatever the data holds.
    valid = signatureLine && *signatureLine == TGAnalytics::SDK::MD5Tool::CalculateMD5Hash(signed_);
    if (valid) {
      _dataDict = std::move(restored);
      Platform::Console::Log("[PERSISTENCE] Successfully restored. (" + filePath() + ")");
    }
  } catch (const std::exception&) {
    valid = false;  // a damaged file or a wrong key: nothing restored
  }
  restored_ = valid;
  // Laid over a valid restore too, because values set after the files were made exist only in the
  // backup.
  RecoverFromBackupLocked();
  if (valid) return;

  _dataDict.clear();
  if (!usingBackup) return;
  // Either key in the preferences marks an installation with older data, which starts as not
  // migrated. A backup that holds this entry overrides it in the next step.
  const bool oldGameData = Platform::Preferences::HasKey("bestScore") || Platform::Preferences::HasKey("saved.game");
  _dataDict["is_old_data_migrated"] = oldGameData ? "false" : "true";
  // The backup is laid over in both cases: clearing the map must not lose it.
  RecoverFromBackupLocked();
}

// The caller must hold the lock; taking it here again would deadlock. Without the flag the map
// stays as it is.
void FilePersistence::RecoverFromBackupLocked() {
  if (Platform::Preferences::GetInt(USING_BACKUP_KEY, 0) != 1) return;
  usingBackup = true;
  Platform::Console::Log("[PERSISTENCE] Previous backup detected for Persistence DB, loading...");
  const std::string list = Platform::Preferences::GetString(BACKUP_KEYSTORAGE, "");
  size_t start = 0;
  // For "a||b" the first pass takes "a" and moves to 3, the second finds no separator, takes "b"
  // and moves to 6, past the size of 4. An empty list makes one pass with an empty key, which is
  // skipped.
  while (start <= list.size()) {
    size_t end = list.find("||", start);
    if (end == std::string::npos) end = list.size();
    const std::string key = list.substr(start, end - start);
    // A listed key whose entry is gone is passed over, so it does not replace a restored value
    // with an empty text.
    if (!key.empty() && Platform::Preferences::HasKey(key)) _dataDict[key] = Platform::Preferences::GetString(key, "");
    start = end + 2;
  }
}

void FilePersistence::Persist() {
  std::lock_guard lock(threadPool);
  if (!usingBackup) return;
  std::string keys;
  for (const auto& [key, value] : _dataDict) {
    Platform::Preferences::SetString(key, value);
    keys += key + "||";
  }
  // Cuts the last separator: "a||b||" becomes "a||b". An empty map leaves no text to cut, and the
  // subtraction would wrap around.
  if (!keys.empty()) keys.resize(keys.size() - 2);
  Platform::Preferences::SetString(BACKUP_KEYSTORAGE, keys);
  Platform::Preferences::SetInt(USING_BACKUP_KEY, 1);
  // One save writes the new backup as a whole (temporary file, then rename).
  Platform::Preferences::Save();
}

void FilePersistence::Flush() { Persist(); }

// Deletes the entries of the keys now in the map, then the flag and the list. The store goes on
// mirroring, so the next persist writes a backup again.
void FilePersistence::ClearBackup() {
  std::lock_guard lock(threadPool);
  for (const auto& [key, value] : _dataDict) Platform::Preferences::DeleteKey(key);
  Platform::Preferences::SetInt(USING_BACKUP_KEY, 0);
  Platform::Preferences::DeleteKey(BACKUP_KEYSTORAGE);
}

// Reads take the lock too: a writer on another thread must not change the map under them.
bool FilePersistence::HasKey(const std::string& key) {
  std::lock_guard lock(threadPool);
  return _dataDict.count(key) != 0;
}

void FilePersistence::SetString(const std::string& key, const std::string& value, bool flush) {
  {
    // The lock ends with this block, because a listener may read the store and Persist takes the
    // lock itself.
    std::lock_guard lock(threadPool);
    _dataDict[key] = value;
  }
  auto it = _listeners.find(key);
  // Listeners run on the calling thread, before the flush, and also when the new value equals the
  // old one.
  if (it != _listeners.end()) {
    const auto listeners = it->second;  // a listener may add or remove listeners
    for (const auto& [id, listener] : listeners)
      if (listener) listener();
  }
  if (flush) Persist();
}

std::string FilePersistence::GetString(const std::string& key, const std::string& def) {
  std::lock_guard lock(threadPool);
  auto it = _dataDict.find(key);
  return it == _dataDict.end() ? def : it->second;
}

void FilePersistence::SetFloat(const std::string& key, float value, bool flush) { SetString(key, FloatText(value), flush); }
float FilePersistence::GetFloat(const std::string& key, float def) {
  // The default stands in only for an absent key; a stored text that is not a number throws.
  return HasKey(key) ? ParseNumber<float>(GetString(key, ""), "a float") : def;
}
void FilePersistence::SetLong(const std::string& key, int64_t value, bool flush) {
  SetString(key, std::to_string(value), flush);
}
int64_t FilePersistence::GetLong(const std::string& key, int64_t def) {
  return HasKey(key) ? ParseNumber<int64_t>(GetString(key, ""), "a whole number") : def;
}
void FilePersistence::SetInt(const std::string& key, int32_t value, bool flush) {
  SetString(key, std::to_string(value), flush);
}
int32_t FilePersistence::GetInt(const std::string& key, int32_t def) {
  return HasKey(key) ? ParseNumber<int32_t>(GetString(key, ""), "a whole number") : def;
}
void FilePersistence::SetBool(const std::string& key, bool value, bool flush) {
  SetString(key, value ? "True" : "False", flush);
}
bool FilePersistence::GetBool(const std::string& key, bool def) {
  if (!HasKey(key)) return def;
  std::string text = GetString(key, "");
  // Lowered first, so "True" as SetBool writes it and "true" both match. Other texts, such as "1",
  // throw.
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (text == "true") return true;
  if (text == "false") return false;
  throw std::invalid_argument("not a boolean: " + GetString(key, ""));
}

void FilePersistence::Remove(const std::string& key) {
  {
    std::lock_guard lock(threadPool);
    _dataDict.erase(key);
  }
  // Mirrors at once, with no flush choice, and outside the block above because Persist locks
  // again.
  Persist();
}

DB::ListenerId FilePersistence::AddKeyListener(const std::string& key, KeyListener onChange) {
  // Ids count up across all keys and are not reused, so an old id cannot hit a newer listener.
  const ListenerId id = nextListener_++;
  _listeners[key].emplace_back(id, onChange);
  // This first call comes before the id is returned, so the listener cannot yet remove itself by
  // it. An empty listener is kept but not called.
  if (onChange) onChange();
  return id;
}

void FilePersistence::RemoveKeyListener(const std::string& key, ListenerId id) {
  auto it = _listeners.find(key);
  if (it == _listeners.end()) return;
  auto& list = it->second;
  // An unknown id changes nothing. A listener removed during a notification may still be called in
  // that round, since SetString walks a copy.
  std::erase_if(list, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace TarvellGames::Prototype::Util
