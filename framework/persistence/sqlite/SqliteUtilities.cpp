/*
 * Derives a database's file path from its name alone, so that naming and deleting it agree on one
 * location.
 */
#include "framework/persistence/sqlite/SqliteUtilities.h"

#include <sqlite3.h>

#include <filesystem>

#include "platform/core/Console.h"
#include "platform/device/Device.h"

namespace TarvellGames::Framework::Services::Database {

// The version of the library linked at run time, which may differ from that of the header.
std::string SqliteUtilities::GetSqliteVersion() { return sqlite3_libversion(); }

std::string SqliteUtilities::GetPathToDatabaseFile(const std::string& dbName) {
  return Platform::Device::dataPath() + std::string(1, std::filesystem::path::preferred_separator) + dbName + ".db";
}

std::string SqliteUtilities::GetConnectionString(const std::string& dbName) {
  return "URI=file:" + GetPathToDatabaseFile(dbName);
}

void SqliteUtilities::DeleteDatabaseFile(const std::string& dbName) {
  const std::string path = GetPathToDatabaseFile(dbName);
  // Passing an error code selects the overloads that report failure through it instead of
  // throwing.
  std::error_code ec;
  // A failed lookup also yields false and ends here.
  if (!std::filesystem::exists(path, ec)) {
    Platform::Console::Log("[SQLITE] database file does not exist: " + path);
    return;
  }
  std::filesystem::remove(path, ec);
  if (ec) {
    Platform::Console::LogError("[SQLITE] could not delete database file: " + path + " (" + ec.message() + ")");
    return;
  }
  Platform::Console::LogWarning("[SQLITE] deleted database file: " + path);
}

}  // namespace TarvellGames::Framework::Services::Database
