#pragma once
#include <memory>

namespace TarvellGames::Framework::Logger {
class LogFormatter;
}

namespace TarvellGames::Framework::Logger::Plugin {

// An output of log entries. A plugin decides itself whether an entry is enabled.
class IPlugin {
 public:
  virtual ~IPlugin() = default;
  virtual void Write(const std::shared_ptr<const LogFormatter>& entry) = 0;
};

}  // namespace TarvellGames::Framework::Logger::Plugin
