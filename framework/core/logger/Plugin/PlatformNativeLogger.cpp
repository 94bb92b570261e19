/*
 * Passes log entries to a backend that is picked once, when the plugin is constructed. The front
 * plugin drops null and disabled entries; the console backend behind it turns the level into a
 * method name, builds the line and hands both, with the category name, to the function it was
 * given.
 */
#include "framework/core/logger/Plugin/PlatformNativeLogger.h"

#include "framework/core/logger/LogFormatter.h"

namespace TarvellGames::Framework::Logger::Plugin {

PlatformNativeLoggerPlugin::PlatformNativeLoggerPlugin() : platformBackend_(PlatformNativeLoggerFactory::Create()) {}

void PlatformNativeLoggerPlugin::Write(const std::shared_ptr<const LogFormatter>& entry) {
  if (entry && entry->isEnabled() && platformBackend_) platformBackend_->Write(entry);
}

std::shared_ptr<IPlugin> PlatformNativeLoggerFactory::Create() { return std::make_shared<PlatformNativeLoggerMock>(); }

PlatformNativeLoggerAndroid::PlatformNativeLoggerAndroid(NativeLog pluginClass) : pluginClass_(std::move(pluginClass)) {}

// A value outside the enum leaves the switch and gets "d", the same name as Custom; Warning gives
// "w".
const char* PlatformNativeLoggerAndroid::MethodName(int level) {
  switch (static_cast<LogLevel>(level)) {
    case LogLevel::Verbose: return "v";
    case LogLevel::Debug: return "d";
    case LogLevel::Info: return "i";
    case LogLevel::Warning: return "w";
    case LogLevel::Critical: return "e";
    case LogLevel::Fatal: return "wtf";
    case LogLevel::Custom: return "d";
  }
  return "d";
}

void PlatformNativeLoggerAndroid::Write(const std::shared_ptr<const LogFormatter>& entry) {
  if (!entry || !pluginClass_) return;
  // The device console shows the tag; the line carries the category as well.
  auto& configuration = const_cast<Configuration&>(entry->configuration());
  // The changed setting lasts only while BuildMessage runs: the old value goes back on the normal
  // path and, before the rethrow, when building throws.
  const bool saved = configuration.formatCategoryManually;
  configuration.formatCategoryManually = false;
  std::string line;
  try {
    line = entry->BuildMessage();
  } catch (...) {
    configuration.formatCategoryManually = saved;
    throw;
  }
  configuration.formatCategoryManually = saved;
  pluginClass_(MethodName(static_cast<int>(entry->logLevel())), entry->category().GetName(), line);
}

}  // namespace TarvellGames::Framework::Logger::Plugin
