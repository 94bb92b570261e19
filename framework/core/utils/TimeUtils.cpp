/*
 * Converts between date-times and Unix seconds by counting ticks relative to the epoch.
 */
#include "framework/core/utils/TimeUtils.h"

#include "platform/core/Clock.h"

namespace TarvellGames::Framework::Core {

Platform::DateTime TimeUtils::Epoch() { return Platform::DateTime(1970, 1, 1, 0, 0, 0, 0, Platform::DateTimeKind::Utc); }

int64_t TimeUtils::ToEpochSeconds(const Platform::DateTime& dateTime) {
  const int64_t ticks = dateTime.ticks() - Platform::DateTime::UnixEpochTicks;
  // Plain integer division would round toward zero: half a second before the epoch has to give -1,
  // not 0.
  return Platform::Clock::FloorDiv(ticks, Platform::TimeSpan::TicksPerSecond);
}

int64_t TimeUtils::GetEpochTimestamp() { return ToEpochSeconds(GetCurrentDate()); }

Platform::DateTime TimeUtils::GetCurrentDate() { return Platform::DateTime::UtcNow(); }

Platform::DateTime TimeUtils::FromEpochSeconds(int64_t seconds) {
  // The multiplication happens in integers, so seconds must be small enough for its tick count to
  // fit.
  return Epoch() + Platform::TimeSpan(seconds * Platform::TimeSpan::TicksPerSecond);
}

}  // namespace TarvellGames::Framework::Core
