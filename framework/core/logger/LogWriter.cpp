/*
 * Turns a write call into an entry stamped with the current UTC time and passes it straight to the
 * plugin.
 */
#include "framework/core/logger/LogWriter.h"

#include "framework/core/logger/LogFormatter.h"
#include "platform/core/Clock.h"

namespace TarvellGames::Framework::Logger {

// The configuration is not owned and must outlive the writer and the entries it makes, which keep
// its address.
LogWriter::LogWriter(std::shared_ptr<Category> category, std::shared_ptr<Plugin::IPlugin> plugin,
                     const Configuration* configuration)
    : category_(std::move(category)), plugin_(std::move(plugin)), configuration_(configuration) {}

void LogWriter::Log(LogLevel level, const std::string& message, const std::string& color) const {
  // A default-constructed writer has none of the three, so its writes end here, before an entry is
  // allocated.
  if (!category_ || !plugin_ || !configuration_) return;
  // Nothing is filtered here: the enabled check belongs to the plugins.
  plugin_->Write(std::make_shared<const LogFormatter>(*configuration_, Platform::Clock::UtcNowMilliseconds(), level,
                                                      category_, message, color));
}

}  // namespace TarvellGames::Framework::Logger
