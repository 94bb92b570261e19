#pragma once
// The application's small typed key/value store, kept by the platform (what an
// engine calls player preferences). One entry per key, of one kind: integer,
// float or text.
//
// Values live in memory. They reach the file "preferences.json" in the data
// directory (Device::dataPath) on Save and when the engine shuts down, never
// otherwise: a process that ends without either loses what it set since. The
// file is written to a temporary file that then replaces the old one, so it is
// never left half written. It is read on first use, and again at the first use
// after the data directory changed (unsaved values are dropped then, as by a
// restart). A file that cannot be read is moved aside (".damaged"), reported on
// the console, and the store starts empty.
#include <filesystem>
#include <string>

namespace Platform {

class Preferences {
 public:
  static constexpr const char* kFileName = "preferences.json";

  // A read of a missing key, or of a key that holds another kind, gives the default.
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");

  // A write replaces the entry, whatever kind it held. Keys and texts are UTF-8;
  // one that is not is refused with a console error.
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);

  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  // Writes every entry to the file now; false (and a console error) when it could not.
  static bool Save();

  // The file in the current data directory.
  static std::filesystem::path filePath();
};

}  // namespace Platform
