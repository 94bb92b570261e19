#pragma once
// A deployment's migration of stored data between two app versions, run once
// by the version tracker when the app changes from one to the other. A
// deployment lists its migrators in "ctx/coreapp" "versionchangemigratormap"
// as a std::vector<std::shared_ptr<IVersionChangeMigrator>>.
#include <memory>
#include <string>
#include <vector>

namespace TarvellGames::Framework::Core::App::VersionTracker {

class IVersionChangeMigrator {
 public:
  virtual ~IVersionChangeMigrator() = default;
  virtual std::string FromVersion() const = 0;
  virtual std::string ToVersion() const = 0;
  // FromVersion + "_" + ToVersion.
  virtual std::string MigratorKey() const = 0;
  virtual void Backup() = 0;
  // False (or an exception) for a migration that did not succeed.
  virtual bool Migrate() = 0;
  virtual void Rollback() = 0;
  virtual void Destroy() = 0;
};

using MigratorList = std::vector<std::shared_ptr<IVersionChangeMigrator>>;

class AbstractVersionChangeMigrator : public IVersionChangeMigrator {
 public:
  AbstractVersionChangeMigrator() = default;
  AbstractVersionChangeMigrator(std::string from, std::string to)
      : fromVersion(std::move(from)), toVersion(std::move(to)) {}

  std::string FromVersion() const override { return fromVersion; }
  std::string ToVersion() const override { return toVersion; }
  std::string MigratorKey() const override { return fromVersion + "_" + toVersion; }

 protected:
  std::string fromVersion;
  std::string toVersion;
};

// Migrates nothing, successfully.
class EmptyVersionChangeMigrator : public AbstractVersionChangeMigrator {
 public:
  using AbstractVersionChangeMigrator::AbstractVersionChangeMigrator;
  void Backup() override {}
  bool Migrate() override { return true; }
  void Rollback() override {}
  void Destroy() override {}
};

}  // namespace TarvellGames::Framework::Core::App::VersionTracker
