/*
 * Turns gold amounts and durations into short display text using integer arithmetic, so values are
 * cut off rather than rounded up. Durations usually pass through twice: SecondsToTimeSpan makes
 * whole milliseconds of a timer's seconds, and FormatTime splits the resulting ticks. Nothing is
 * stored between calls.
 */
#include "game/presentation/ui/UiFormats.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace TarvellGames::Sowmere {

namespace {

// 1550 with unit 1000 gives 1 and 550 / 100 = 5, so "1.5k"; 1099 gives digit 0 and reads "1k". The
// unit must be at least 10.
std::string WithOneDecimal(int64_t num, int64_t unit, const char* suffix) {
  std::string text = std::to_string(num / unit);
  const int64_t digit = (num % unit) / (unit / 10);
  if (digit >= 1) text += "." + std::to_string(digit);
  return text + suffix;
}

// At least `width` digits, the sign in front of them ("-05").
std::string Padded(int64_t value, int width) {
  char buf[32];
  if (value < 0) {
    // The printf width counts the sign, so -5 at width 2 would print as "-5"; negating first gives
    // "-05".
    std::snprintf(buf, sizeof buf, "-%0*lld", width, static_cast<long long>(-value));
  } else {
    std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(value));
  }
  return buf;
}

}  // namespace

std::string UiFormats::FormatGold(int64_t num) {
  if (num >= 1000000) return WithOneDecimal(num, 1000000, "m");
  if (num >= 1000) return WithOneDecimal(num, 1000, "k");
  return std::to_string(num);
}

std::string UiFormats::FormatTime(const Platform::TimeSpan& timeSpan) {
  const int64_t ticks = timeSpan.ticks();
  // Whole hours, days included: a two-day construction reads 48:00:00, not 0:00:00.
  const int64_t hours = ticks / Platform::TimeSpan::TicksPerHour;
  // Division comes before the remainder: 3725 seconds are 62 whole minutes, and 62 % 60 leaves 2.
  const int64_t minutes = ticks / Platform::TimeSpan::TicksPerMinute % 60;
  const int64_t seconds = ticks / Platform::TimeSpan::TicksPerSecond % 60;
  std::string text;
  if (hours >= 1) text = Padded(hours, 1) + ":";
  text += Padded(minutes, 2) + ":";
  text += Padded(seconds, 2);
  return text;
}

Platform::TimeSpan UiFormats::SecondsToTimeSpan(double seconds) {
  // Converting NaN to an integer is undefined, and NaN would slip through both clamps below.
  if (std::isnan(seconds)) return Platform::TimeSpan();
  double ms = seconds * 1000.0;
  // The cast below truncates, so half a unit away from zero makes it round: 1234.6 becomes 1235.
  ms = ms >= 0 ? ms + 0.5 : ms - 0.5;
  // Clamp so that an absurd timer cannot overflow the tick count.
  constexpr double kMaxMs = static_cast<double>(std::numeric_limits<int64_t>::max() /
                                                Platform::TimeSpan::TicksPerMillisecond) - 1.0;
  if (ms > kMaxMs) ms = kMaxMs;
  if (ms < -kMaxMs) ms = -kMaxMs;
  return Platform::TimeSpan(static_cast<int64_t>(ms) * Platform::TimeSpan::TicksPerMillisecond);
}

Platform::TimeSpan UiFormats::SecondsToTimeSpan(float seconds) {
  return SecondsToTimeSpan(static_cast<double>(seconds));
}

}  // namespace TarvellGames::Sowmere
