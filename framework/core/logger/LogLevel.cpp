/*
 * Maps log levels to fixed names, with the line form differing from the plain one just for Custom.
 */
#include "framework/core/logger/LogLevel.h"

namespace TarvellGames::Framework::Logger {

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Verbose: return "Verbose";
    case LogLevel::Debug: return "Debug";
    case LogLevel::Info: return "Info";
    case LogLevel::Warning: return "Warning";
    case LogLevel::Critical: return "Critical";
    case LogLevel::Fatal: return "Fatal";
    case LogLevel::Custom: return "Custom";
  }
  // Reached by an integer cast to LogLevel that matches no enumerator.
  return "Unknown";
}

const char* LogLevelLineName(LogLevel level) {
  return level == LogLevel::Custom ? "Debug" : LogLevelName(level);
}

}  // namespace TarvellGames::Framework::Logger
