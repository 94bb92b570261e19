#pragma once
// Keeps the history of the app versions that ran on the device (install, then
// each update) under "sttg/coreapp/versiontrackdata" and, when the version
// changes, runs the migrator registered for exactly that pair of versions:
// backup, migrate (rolled back when it throws), destroy. The bootstrap runs it
// once per start when "ctx/coreapp" "versiontrackingenabled" holds "true".
//
// Stored data that cannot be read is treated as absent (logged): a new
// history starts and the start-up goes on.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "framework/app/versiontracker/VersionChangeMigrator.h"
#include "framework/app/versiontracker/VersionTrackData.h"

namespace TarvellGames::Framework::Core::App {

class TGAppVersionTracker {
 public:
  static constexpr const char* PERSISTENCY__CORE_APP_VERSION_TRACK_DATA = "sttg/coreapp/versiontrackdata";
  static constexpr const char* EMPTY_VERSION = "0.0.0";
  static constexpr int EMPTY_BUILD_NUMBER = 0;

  // Once: takes the persistency service from the locator and the migrators
  // from the core app context (a later one with the same key wins).
  static void Init();
  // Records a version change, if any, and runs its migrator.
  static void Track();
  // Runs the migrator of the pair; false when there is none or it failed.
  static bool runMigrator(const std::string& fromVersion, const std::string& toVersion);

  static std::string getVersionStr(const std::string& version, int buildNumber);
  static std::string getMigratorKey(const std::string& fromVersion, const std::string& toVersion);

  static const std::optional<VersionTrackData>& TrackData();

  // Forgets the state of this process. Only for test isolation.
  static void ResetForTests();
};

}  // namespace TarvellGames::Framework::Core::App
