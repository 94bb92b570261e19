#pragma once
#include <memory>
#include <string>

#include "framework/core/logger/Category.h"
#include "framework/core/logger/Configuration.h"
#include "framework/core/logger/LogLevel.h"
#include "framework/core/logger/Plugin/IPlugin.h"

namespace TarvellGames::Framework::Logger {

// Writes entries of one category. Get one from TGLogger::GetLogWriter; a
// default-constructed writer (a service before it woke) drops what it is given.
class LogWriter {
 public:
  LogWriter() = default;
  LogWriter(std::shared_ptr<Category> category, std::shared_ptr<Plugin::IPlugin> plugin,
            const Configuration* configuration);

  // One entry at the level, in the colour when one is given (empty: none).
  void Log(LogLevel level, const std::string& message, const std::string& color = {}) const;
  void Verbose(const std::string& message) const { Log(LogLevel::Verbose, message); }
  void Debug(const std::string& message) const { Log(LogLevel::Debug, message); }
  void Info(const std::string& message) const { Log(LogLevel::Info, message); }
  void Warning(const std::string& message) const { Log(LogLevel::Warning, message); }
  void Critical(const std::string& message) const { Log(LogLevel::Critical, message); }
  void Fatal(const std::string& message) const { Log(LogLevel::Fatal, message); }

  const std::shared_ptr<Category>& category() const { return category_; }
  bool valid() const { return category_ != nullptr; }

 private:
  std::shared_ptr<Category> category_;
  std::shared_ptr<Plugin::IPlugin> plugin_;
  const Configuration* configuration_ = nullptr;
};

}  // namespace TarvellGames::Framework::Logger
