/*
 * Looks settings up by key, trying run-time overrides first, then a JSON object parsed from a text
 * asset on first need. The functions of the class share one process-wide state behind one mutex. A
 * key found in neither place yields the caller's fallback, or nullopt where none is given.
 */
#include "platform/scene/Settings.h"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/core/Console.h"
#include "platform/scene/Resources.h"

namespace Platform {

namespace {
std::mutex& SettingsMutex() {
  static std::mutex m;
  return m;
}
struct SettingsState {
  uint64_t rootChanges = 0;  // of the assets folder it was read from
  bool loaded = false;
  nlohmann::json values = nlohmann::json::object();
  std::map<std::string, std::string> overrides;
};
// A new assets folder starts the settings afresh, overrides included.
SettingsState& State() {
  static SettingsState s;
  const uint64_t rootChanges = Resources::rootChanges();
  if (s.rootChanges != rootChanges) {
    s = SettingsState{};
    s.rootChanges = rootChanges;
  }
  return s;
}
// Call with the mutex held; the pointer leads into the cached values and dies when they are reset.
const nlohmann::json* FindLocked(const std::string& key) {
  auto& s = State();
  if (!s.loaded) {
    // Set before the read, so a missing or malformed asset is not tried again on each lookup.
    s.loaded = true;
    auto text = Resources::LoadText("settings");
    if (text) {
      auto json = nlohmann::json::parse(*text, nullptr, false);
      if (json.is_object())
        s.values = std::move(json);
      else
        Console::LogError("Settings: the settings asset is not a JSON object");
    }
  }
  auto it = s.values.find(key);
  return it == s.values.end() ? nullptr : &*it;
}
}  // namespace

std::optional<std::string> Settings::GetString(const std::string& key) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  auto o = State().overrides.find(key);
  if (o != State().overrides.end()) return o->second;
  const auto* v = FindLocked(key);
  if (!v) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  // Other JSON types come back as JSON text: the number 5 gives "5".
  return v->dump();
}

std::string Settings::GetString(const std::string& key, const std::string& fallback) {
  // Takes no lock here: the call locks the mutex, which is not recursive.
  auto v = GetString(key);
  return v ? *v : fallback;
}

double Settings::GetNumber(const std::string& key, double fallback) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  auto o = State().overrides.find(key);
  if (o != State().overrides.end()) {
    try {
      size_t used = 0;
      double d = std::stod(o->second, &used);
      // The whole text must be a number: "2.5s" stops after 3 of 4 characters and gives the
      // fallback.
      return used == o->second.size() ? d : fallback;
    } catch (...) {
      return fallback;
    }
  }
  const auto* v = FindLocked(key);
  return v && v->is_number() ? v->get<double>() : fallback;
}

bool Settings::GetBool(const std::string& key, bool fallback) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  auto o = State().overrides.find(key);
  // Any other override text, such as "yes", means false, not the fallback.
  if (o != State().overrides.end()) return o->second == "true" || o->second == "1";
  const auto* v = FindLocked(key);
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}

void Settings::Set(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  State().overrides[key] = value;
}

void Settings::Reload() {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  // Drops the overrides too; the next lookup that needs the asset reads it again.
  State() = SettingsState{};
}

}  // namespace Platform
