#pragma once
#include <cstdint>

#include "platform/core/DateTime.h"

namespace TarvellGames::Framework::Core {

// Unix seconds, as the REST requests, the A/B tests, the version tracker and
// the device id carry them. The current time comes from Platform::Clock.
class TimeUtils {
 public:
  // 1970-01-01 00:00:00 UTC.
  static Platform::DateTime Epoch();
  // Whole seconds from the epoch, rounded down; the date-time's kind is not converted.
  static int64_t ToEpochSeconds(const Platform::DateTime& dateTime);
  static int64_t GetEpochTimestamp();
  static int64_t GetTime() { return GetEpochTimestamp(); }
  static Platform::DateTime GetCurrentDate();
  static Platform::DateTime FromEpochSeconds(int64_t seconds);
};

}  // namespace TarvellGames::Framework::Core
