#pragma once
// The framework's category logger. Every part asks for a writer of its own
// category and writes at one of seven levels; entries go to the registered
// plugins. The only plugin registered by default forwards enabled entries to
// the platform backend, which is the silent one: what must be seen is written
// to Platform::Console instead.
//
//   auto log = TGLogger::GetLogWriter("PersistencyService");
//   log.Info("Databases set up and ready!");
//   TGLogger::SetFilterRule("Persist*.debug|info=false");
#include <memory>
#include <string>

#include "framework/core/common/Type.h"
#include "framework/core/logger/Configuration.h"
#include "framework/core/logger/LogWriter.h"
#include "framework/core/logger/Plugin/PluginContainer.h"

namespace TarvellGames::Framework::Logger {

class TGLogger {
 public:
  static constexpr const char* DEFAULT_MOCK_LOG_COLOR = "#ff00ffff";
  static constexpr const char* COLOR__RED = "#ff0000ff";
  static constexpr const char* COLOR__GREEN = "#00ff00ff";
  static constexpr const char* COLOR__BLUE = "#0000ffff";
  static constexpr const char* COLOR__YELLOW = "#ffff00ff";
  static constexpr const char* COLOR__PINK = "#ff1493ff";
  static constexpr const char* COLOR__ORANGE = "#ff8c00ff";

  // A writer of the named category. Throws std::invalid_argument
  // "Category cannot be empty or null." for an empty name.
  static LogWriter GetLogWriter(const std::string& category);
  // A writer whose category is the type's short name (or its full name).
  static LogWriter GetLogWriter(const Common::Type& type, bool useFullClassname);
  template <class T>
  static LogWriter GetLogWriter(bool useFullClassname = false) {
    return GetLogWriter(Common::Type::Of<T>(), useFullClassname);
  }

  // Records the rule and applies it to every existing category; categories made
  // later get it too. An invalid rule throws std::invalid_argument and is not recorded.
  static void SetFilterRule(const std::string& rule);

  static Plugin::PluginContainer& GetPluginContainer();
  static Configuration& GetConfiguration();

  // Forgets categories, rules and plugins and restores the default configuration.
  // Only for test isolation: the logger otherwise lives for the whole process.
  static void ResetForTests();
};

}  // namespace TarvellGames::Framework::Logger
