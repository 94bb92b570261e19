/*
 * Compares the running app version with the last one stored, appends a record when they differ,
 * and then runs the migrator registered under that exact pair. Track is the main path: it calls
 * Init, reads the stored history, writes the updated one back and only then hands over to
 * runMigrator. All of it works on one process-wide state that Init fills once, so the persistency
 * service and the context data must be ready before the first call. Exceptions thrown by a
 * migrator's steps are caught and logged, so they do not reach the caller.
 */
#include "framework/app/versiontracker/TGAppVersionTracker.h"

#include <exception>

#include "framework/app/CoreAppConsts.h"
#include "framework/app/TGApp.h"
#include "framework/app/common/StoredText.h"
#include "framework/core/common/Type.h"
#include "framework/core/context/Context.h"
#include "framework/core/logger/TGLogger.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/core/user/IUserService.h"
#include "framework/core/utils/TimeUtils.h"
#include "framework/persistence/IPersistencyService.h"
#include "platform/core/Console.h"

namespace TarvellGames::Framework::Core::App {

namespace {

using Services::ServiceLocator;
using VersionTracker::IVersionChangeMigrator;
using VersionTracker::MigratorList;

// State of the whole process. trackData stays empty until Track has run, and migratorMap is keyed
// by "from_to", such as "1.0_2.0".
struct State {
  std::optional<VersionTrackData> trackData;
  Logger::LogWriter logger;
  std::shared_ptr<Services::Database::IPersistencyService> persistencyService;
  bool initialized = false;
  std::map<std::string, std::shared_ptr<IVersionChangeMigrator>> migratorMap;
};

// Created on first use. The logger is checked on each call because ResetForTests puts a blank one
// in its place.
State& S() {
  static State state;
  if (!state.logger.valid()) state.logger = Logger::TGLogger::GetLogWriter("TGAppVersionTracker");
  return state;
}

// An exception_ptr cannot be inspected directly, so it is thrown again here to get at its message;
// anything not derived from std::exception gets a fixed text.
std::string ExceptionText(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "unknown exception";
  }
}

// Writes the whole history, not just the new record. ToLogString is also the storage format, so a
// change to its layout must still be readable by VersionTrackData::Parse. Needs Init to have set
// the service.
void Store(const VersionTrackData& data) {
  S().persistencyService->SetString(TGAppVersionTracker::PERSISTENCY__CORE_APP_VERSION_TRACK_DATA, data.ToLogString(),
                                    true);
}

// The stored history; nothing when none is stored or it cannot be read.
std::optional<VersionTrackData> ReadStored() {
  State& s = S();
  const auto stored =
      StoredText::Read(*s.persistencyService, TGAppVersionTracker::PERSISTENCY__CORE_APP_VERSION_TRACK_DATA);
  // Holds the reason for either kind of failure, reading or parsing. It stays empty when nothing
  // is stored, so a first start gives no warning.
  std::string problem = stored.unreadable() ? stored.error : "";
  if (stored.isText()) {
    // Empty text counts as no history and is not reported as a problem.
    if (stored.text.empty()) return std::nullopt;
    if (auto parsed = VersionTrackData::Parse(stored.text, problem)) return parsed;
  }
  if (!problem.empty()) {
    s.logger.Critical("Stored version tracking data cannot be read, treating it as absent: " + problem);
    ::Platform::Console::LogWarning("TGAppVersionTracker: the stored version history cannot be read (" + problem +
                                    "); starting a new one");
  }
  return std::nullopt;
}

}  // namespace

// A reference to the live state, so it shows the effect of later Track calls.
const std::optional<VersionTrackData>& TGAppVersionTracker::TrackData() { return S().trackData; }

std::string TGAppVersionTracker::getVersionStr(const std::string& version, int buildNumber) {
  return version + "(" + std::to_string(buildNumber) + ")";
}

// Must build the same text as the migrator's own MigratorKey(), since Init files migrators under
// that one and runMigrator looks them up with this one.
std::string TGAppVersionTracker::getMigratorKey(const std::string& fromVersion, const std::string& toVersion) {
  return fromVersion + "_" + toVersion;
}

void TGAppVersionTracker::Init() {
  State& s = S();
  // Later calls change nothing, so migrators put into the context after the first one are not
  // picked up.
  if (s.initialized) return;
  s.persistencyService = ServiceLocator::Instance().GetService<Services::Database::IPersistencyService>();
  s.migratorMap.clear();
  const auto migrators = Framework::Context::Context::GetInstance().GetData<MigratorList>(
      CoreAppConsts::Context::NAME, CoreAppConsts::Context::KEY__VERSION_CHANGE_MIGRATOR_MAP);
  if (migrators)
    for (const auto& migrator : *migrators)
      if (migrator) s.migratorMap[migrator->MigratorKey()] = migrator;
  // Set last, so if a step above throws, the next call tries again from the start.
  s.initialized = true;
}

void TGAppVersionTracker::Track() {
  Init();
  State& s = S();
  // A missing version becomes an empty string; it is still recorded, but runMigrator refuses it.
  const std::string currentVersion = TGApp::AppVersion().value_or("");
  const int currentBuild = TGApp::AppBuildNumber();
  const std::string now = std::to_string(TimeUtils::GetEpochTimestamp());

  s.trackData = ReadStored();
  if (!s.trackData) {
    s.logger.Info("No tracking data found, creating a new one.");
    auto user = ServiceLocator::Instance().GetService<Services::User::IUserService>();
    VersionChangeRecord record;
    // No history has two meanings: a new install, or an app that was in use before tracking was
    // on. The latter counts as an update from "0.0.0", so its migrator gets a chance to run.
    record.Action = user->IsFirstInstall() ? EnumAction::INSTALL : EnumAction::UPDATE;
    record.Timestamp = now;
    record.FromVersion = EMPTY_VERSION;
    record.FromBuildNumber = EMPTY_BUILD_NUMBER;
    record.ToVersion = currentVersion;
    record.ToBuildNumber = currentBuild;
    record.Index = 1;
    VersionTrackData data;
    data.VersionChangeHistory.push_back(record);
    data.CurrentIndex = 1;
    data.LastTrackedVersion = currentVersion;
    data.LastTrackedBuildNumber = currentBuild;
    // Stored before the migrator runs, here and below. The next start then finds this version
    // already tracked, so a migration that fails is not repeated.
    Store(data);
    s.trackData = data;
    s.logger.Info("Version change tracked: " + record.ToLogString());
    if (record.Action == EnumAction::UPDATE) runMigrator(EMPTY_VERSION, currentVersion);
    return;
  }

  // A reference into the state, so the changes below are also what TrackData() returns.
  VersionTrackData& data = *s.trackData;
  // Plain text comparison without any ordering: going back from 1.1 to 1.0 is tracked as an update
  // too, with the key "1.1_1.0".
  if (data.LastTrackedVersion == currentVersion) {
    s.logger.Info("Version change is not detected, skipping tracking action [lastTracked:" +
                  getVersionStr(data.LastTrackedVersion, data.LastTrackedBuildNumber) +
                  "| current:" + getVersionStr(currentVersion, currentBuild) + "]");
    return;
  }
  // Found by its Index, not by its position in the list. It points into the vector, so it must be
  // read before push_back, which may move the elements.
  const VersionChangeRecord* last = nullptr;
  for (const auto& r : data.VersionChangeHistory)
    if (r.Index == data.CurrentIndex) {
      last = &r;
      break;
    }
  VersionChangeRecord record;
  record.Action = EnumAction::UPDATE;
  record.Timestamp = now;
  // Starts from what the current record ended with; if no record has that index, the change counts
  // as coming from "0.0.0" build 0.
  record.FromVersion = last ? last->ToVersion : EMPTY_VERSION;
  record.FromBuildNumber = last ? last->ToBuildNumber : EMPTY_BUILD_NUMBER;
  record.ToVersion = currentVersion;
  record.ToBuildNumber = currentBuild;
  record.Index = data.CurrentIndex + 1;
  data.VersionChangeHistory.push_back(record);
  data.CurrentIndex = record.Index;
  data.LastTrackedVersion = currentVersion;
  data.LastTrackedBuildNumber = currentBuild;
  Store(data);
  s.logger.Info("Version change tracked: " + record.ToLogString());
  runMigrator(record.FromVersion, record.ToVersion);
}

// Looks only in the map that Init filled, so call Init first when using it without Track. The
// result reflects Migrate alone: failures in Backup or Destroy are logged but do not change it.
bool TGAppVersionTracker::runMigrator(const std::string& from, const std::string& to) {
  State& s = S();
  if (from.empty() || to.empty()) return false;
  s.logger.Info("Trying to run migrator from \"" + from + "\" to \"" + to);
  const std::string key = getMigratorKey(from, to);
  auto it = s.migratorMap.find(key);
  if (it == s.migratorMap.end() || !it->second) {
    s.logger.Info("Cannot find migrator from \"" + from + "\" to \"" + to + ", so skipping it.");
    return false;
  }
  IVersionChangeMigrator& migrator = *it->second;
  // Name of the concrete class, for example "ScriptedMigrator", although the reference is to the
  // interface.
  const std::string name = Common::Type::OfObject(migrator).Name();
  const std::string pair = "from \"" + from + "\" to \"" + to + "\" [" + name + "]";
  auto failed = [&](const char* operation, const std::string& failedKey, std::exception_ptr e) {
    s.logger.Critical(std::string("An exception occured during migrator ") + operation + " execution with key \"" +
                      failedKey + "\"!!! [" + name + "]\n\tException: " + ExceptionText(e));
  };

  s.logger.Info("Running BACKUP operation for migrator " + pair);
  // A failed backup does not stop the migration.
  try {
    migrator.Backup();
  } catch (...) {
    failed("backup", key, std::current_exception());
  }

  bool result = false;
  s.logger.Info("Running MIGRATE operation for migrator " + pair);
  // Only an exception leads to a rollback. A migrator that returns false gets none and has to
  // leave its data in order itself.
  try {
    result = migrator.Migrate();
  } catch (...) {
    failed("MIGRATE", key, std::current_exception());
    s.logger.Info("Running ROLLBACK operation for migrator " + pair);
    // Has its own try, because an exception from Rollback would otherwise leave the function and
    // Destroy would be skipped.
    try {
      migrator.Rollback();
    } catch (...) {
      failed("ROLLBACK", key, std::current_exception());
    }
    result = false;
  }

  s.logger.Info("Execution completed for migrator " + pair);
  s.logger.Info("Running DESTROY operation for migrator " + pair);
  // Reached after success, failure and rollback alike, so a migrator can release its resources
  // here in each case.
  try {
    migrator.Destroy();
  } catch (...) {
    failed("DESTROY", from + "_" + to, std::current_exception());
  }
  return result;
}

// Clears memory only; the stored history stays, and the next Init reads the service and the
// migrators again.
void TGAppVersionTracker::ResetForTests() { S() = State(); }

}  // namespace TarvellGames::Framework::Core::App
