#pragma once
// The application's small typed key/value store, kept by the platform (what an
// engine calls player preferences). One entry per key, of one kind: integer,
// float or text.
//
// Values live in memory. They reach the file "preferences.json" in the data
// directory (Device::dataPath) on Save and when the engine shuts down, never
// otherwise: a process that ends without either loses what it set since. The
// file is written to a temporary file that then replaces the old one in one
// rename, so it is never left half written or missing; the file it replaces
// stays as the previous version ("preferences.json.previous"), and the one
// before that as the spare ("preferences.json.spare"), whose blocks the next
// save writes over instead of making a new file. A process that ended after its
// temporary file was complete but before the rename leaves its save in that
// file: the next start makes it the file when it is a whole save of this store
// (see SetIdentityKey), the user's own and not older than the file; any other
// temporary file of an ended process is renamed aside (".set-aside."), never
// removed. Each entry is turned
// into its text when it is set, so a save writes out again only what changed
// (and joins the rest). It is read on first use,
// and again at the first use after the data directory changed (unsaved values
// are dropped then, as by a restart).
//
// A damaged file (not the JSON of typed entries, or not a regular file) is
// moved aside (".damaged") and reported on the console; the store then starts
// from the previous version (reported too), else from the spare when it is a
// whole version (not one cut short while a save wrote into it; the first save
// then writes a new file and leaves the spare as it is), or empty. A
// file that exists but cannot be opened (no permission, too many open files)
// is no damage: it is left as it is, the store starts empty, and no save of
// this run writes over it (each reports the failure). A failed save keeps
// every value in memory; the next save writes them all.
#include <filesystem>
#include <string>
#include <vector>

namespace Platform {

class Preferences {
 public:
  static constexpr const char* kFileName = "preferences.json";
  static constexpr const char* kPreviousSuffix = ".previous";
  static constexpr const char* kSpareSuffix = ".spare";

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
  // Every key, in key order.
  static std::vector<std::string> Keys();
  static void DeleteKey(const std::string& key);
  // Deletes every entry; the save that follows also removes the previous version (and the spare).
  static void DeleteAll();

  // Writes every entry to the file now; false (and a console error) when it could not.
  static bool Save();
  // The same, with the reason of a failure.
  [[nodiscard]] static bool Save(std::string& error);
  // How many saves failed since the engine started.
  static int failedSaves();

  // The entry that tells whose store a file is (an id the application keeps
  // in it). A temporary file left by an ended process is taken up only when
  // it holds the same entry as the folder's newest whole version; set it
  // before the first read. Process-wide, as the data directory.
  static void SetIdentityKey(const std::string& key);

  // The file in the current data directory.
  static std::filesystem::path filePath();
};

}  // namespace Platform
