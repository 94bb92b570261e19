#pragma once
// The compact texts the screens show for gold and durations.
#include <cstdint>
#include <string>

#include "platform/core/DateTime.h"

namespace TarvellGames::Sowmere {

class UiFormats {
 public:
  // "999", "1.1k", "2.1m": millions and thousands with one truncated decimal
  // (left out when it is 0); anything below 1000, negatives included, as it is.
  static std::string FormatGold(int64_t num);
  // "00:59", "1:00:00", "00:-05": hours only when there is at least one (all of
  // them, also beyond a day), minutes and seconds with two digits; every part
  // truncated toward zero and signed like the duration.
  static std::string FormatTime(const Platform::TimeSpan& timeSpan);
  // A duration of float seconds, rounded to whole milliseconds as the timers
  // hand them over.
  static Platform::TimeSpan SecondsToTimeSpan(float seconds);
  static Platform::TimeSpan SecondsToTimeSpan(double seconds);
};

}  // namespace TarvellGames::Sowmere
