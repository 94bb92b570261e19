#pragma once
#include <cstdint>

namespace TarvellGames::Framework::Logger {

enum class LogLevel : int32_t {
  Verbose = 0,
  Debug = 1,
  Info = 2,
  Warning = 3,
  Critical = 4,
  Fatal = 5,
  Custom = 6,
};

inline constexpr int kLogLevelCount = 7;

// The value's own name ("Custom" for Custom); "Unknown" outside the enumeration.
const char* LogLevelName(LogLevel level);
// The name a log line prints: Custom lines read as "Debug".
const char* LogLevelLineName(LogLevel level);

}  // namespace TarvellGames::Framework::Logger
