#pragma once
// Where database files live and how they are named.
#include <string>

namespace TarvellGames::Framework::Services::Database {

class SqliteUtilities {
 public:
  static std::string GetSqliteVersion();
  // The data directory, the directory separator, dbName, ".db".
  static std::string GetPathToDatabaseFile(const std::string& dbName);
  // "URI=file:" + that path. Only a name: the file is opened by its plain path,
  // never as a URI, so no character of the path can carry options.
  static std::string GetConnectionString(const std::string& dbName);
  static void DeleteDatabaseFile(const std::string& dbName);
};

}  // namespace TarvellGames::Framework::Services::Database
