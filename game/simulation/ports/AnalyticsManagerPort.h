#pragma once
// The game's bridge to the platform's analytics SDKs (bare event names), as
// the rules see it. The analytics manager is a scene object above the
// simulation; it implements IAnalyticsManagerPort and registers itself with
// AnalyticsManagerPort::SetImplementation. With nothing registered every call
// does nothing.
#include <memory>
#include <string>

namespace TarvellGames::Sowmere {

class IAnalyticsManagerPort {
 public:
  virtual ~IAnalyticsManagerPort() = default;
  virtual void LogEvent(const std::string& /*eventToLog*/) {}
  // "OPEN_FROM_LEVEL_" + level, then "START_LEVEL_" + level.
  virtual void LogFromLevelOpen(int /*level*/) {}
  virtual bool isShowBalance() { return false; }
};

class AnalyticsManagerPort {
 public:
  static void SetImplementation(std::shared_ptr<IAnalyticsManagerPort> implementation);
  static std::shared_ptr<IAnalyticsManagerPort> implementation();

  static void LogEvent(const std::string& eventToLog);
  static void LogFromLevelOpen(int level);
  static bool isShowBalance();
};

}  // namespace TarvellGames::Sowmere
