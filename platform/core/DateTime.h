#pragma once
// Calendar date-times and durations as the saved records hold them.
//
// A DateTime is a count of 100 ns ticks since 0001-01-01 00:00 in its own frame
// plus its kind: UTC, local (the machine's time zone, or the one set on
// Platform::Clock) or unspecified. Comparisons and differences use the ticks
// alone, whatever the kinds. Text form is ISO 8601, keeping the kind: "Z" for
// UTC, the local offset for local, nothing for unspecified; fractions of a
// second are written only as far as they are not zero.
//
// A DateTime lies between MinTicks (0001-01-01) and MaxTicks (the last tick of
// 9999-12-31): whatever would leave that range (arithmetic, conversions, a
// saved text past year 9999) stops at its edge, so every date-time has a
// four-digit year and its text reads back.
//
// A TimeSpan is a signed count of ticks; its text is "[-][d.]hh:mm:ss[.fffffff]".
// Its arithmetic saturates at the limits of the count.
#include <cstdint>
#include <optional>
#include <string>

namespace Platform {

class TimeSpan {
 public:
  static constexpr int64_t TicksPerMillisecond = 10000;
  static constexpr int64_t TicksPerSecond = 10000000;
  static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
  static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
  static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

  constexpr TimeSpan() = default;
  constexpr explicit TimeSpan(int64_t ticks) : ticks_(ticks) {}
  TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0);

  static TimeSpan FromSeconds(double seconds);
  static TimeSpan FromMilliseconds(double milliseconds);
  static TimeSpan FromMinutes(double minutes);
  static TimeSpan FromHours(double hours);
  static TimeSpan FromDays(double days);

  int64_t ticks() const { return ticks_; }
  double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
  double TotalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }
  double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
  double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
  double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
  int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
  int Hours() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
  int Minutes() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
  int Seconds() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
  int Milliseconds() const { return static_cast<int>(ticks_ / TicksPerMillisecond % 1000); }

  std::string ToString() const;
  static std::optional<TimeSpan> TryParse(const std::string& text);
  // std::invalid_argument naming the text when it is not a time span.
  static TimeSpan Parse(const std::string& text);

  TimeSpan operator+(TimeSpan o) const;
  TimeSpan operator-(TimeSpan o) const;
  TimeSpan operator-() const;
  auto operator<=>(const TimeSpan&) const = default;

 private:
  int64_t ticks_ = 0;
};

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

class DateTime {
 public:
  static constexpr int64_t MinTicks = 0;
  static constexpr int64_t MaxTicks = 3155378975999999999LL;  // 9999-12-31T23:59:59.9999999

  constexpr DateTime() = default;
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
           DateTimeKind kind = DateTimeKind::Unspecified);
  // Ticks outside [MinTicks, MaxTicks] are taken as the nearer edge.
  static DateTime FromTicks(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
  // An instant (milliseconds since 1970 UTC) in UTC or in local time.
  static DateTime FromUnixMilliseconds(int64_t ms, DateTimeKind kind = DateTimeKind::Utc);

  // From Platform::Clock.
  static DateTime UtcNow();
  static DateTime Now();
  static DateTime Today();

  int64_t ticks() const { return ticks_; }
  DateTimeKind kind() const { return kind_; }
  int year() const;
  int month() const;
  int day() const;
  int hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
  int minute() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
  int second() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60); }
  int millisecond() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }
  int dayOfWeek() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerDay + 1) % 7); }  // 0 = Sunday
  // Midnight of the same day, same kind.
  DateTime Date() const { return FromTicks(ticks_ - ticks_ % TimeSpan::TicksPerDay, kind_); }

  // Unspecified counts as local for ToUniversalTime and as UTC for ToLocalTime.
  DateTime ToUniversalTime() const;
  DateTime ToLocalTime() const;
  // Milliseconds since 1970 UTC of this date-time (unspecified counts as local).
  int64_t ToUnixMilliseconds() const;

  DateTime Add(TimeSpan t) const;
  DateTime AddSeconds(double s) const { return Add(TimeSpan::FromSeconds(s)); }
  DateTime AddDays(double d) const { return Add(TimeSpan::FromDays(d)); }
  DateTime operator+(TimeSpan t) const { return Add(t); }
  DateTime operator-(TimeSpan t) const { return Add(-t); }
  TimeSpan operator-(const DateTime& o) const { return TimeSpan(ticks_ - o.ticks_); }
  bool operator==(const DateTime& o) const { return ticks_ == o.ticks_; }
  auto operator<=>(const DateTime& o) const { return ticks_ <=> o.ticks_; }

  std::string ToIsoString() const;
  // Accepts "yyyy-MM-dd", "yyyy-MM-ddTHH:mm[:ss[.f...]]" with an optional "Z" or
  // "+hh:mm"/"-hh:mm"; an offset gives local time, converted to this machine's zone.
  // A year of more than four digits (past 9999) reads as MaxTicks.
  static std::optional<DateTime> TryParseIso(const std::string& text);
  // std::invalid_argument naming the text when it is not an ISO 8601 date-time.
  static DateTime ParseIso(const std::string& text);

  static constexpr int64_t UnixEpochTicks = 621355968000000000LL;

 private:
  int64_t ticks_ = 0;
  DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace Platform
