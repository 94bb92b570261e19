#pragma once
// Settings that must not be built into the code (secrets, addresses, time-outs),
// read from the text asset "settings".
#include <optional>
#include <string>

namespace Platform {

class Settings {
 public:
  static std::optional<std::string> GetString(const std::string& key);
  static std::string GetString(const std::string& key, const std::string& fallback);
  static double GetNumber(const std::string& key, double fallback);
  static bool GetBool(const std::string& key, bool fallback);
  // Overrides a value for this run (tests, host options).
  static void Set(const std::string& key, const std::string& value);
  static void Reload();
};

}  // namespace Platform
