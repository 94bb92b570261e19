/*
 * Converts tick counts to calendar fields and text and back. Calendar work goes through a pair of
 * day-count functions based on 1970, shifted by kEpochDays to the tick origin in year 1. Zone
 * offsets come from Clock, so the local conversions depend on the time zone set there at the time
 * of the call. Durations saturate at the 64-bit limits, while date-times are either checked by the
 * constructor or clamped by FromTicks. The TryParse functions report bad text as an empty
 * optional, which the Parse functions turn into an exception.
 */
#include "platform/core/DateTime.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/core/Clock.h"

namespace Platform {

namespace {
// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so that a leap day falls at the end of its year and January and
  // February belong to the year before. For 1970-01-01 this gives y 1969, era 4, yoe 369, doy 306
  // and doe 135080; 4 * 146097 + 135080 - 719468 is 0. The day is not checked against its month:
  // 31 April simply counts on to 1 May.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
// Inverse of DaysFromCivil: splits the day count into 400-year eras of 146097 days, then into
// year, March-based month and day.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days passed so far, so that the division by 365 gives the right year even
  // on the last day of a leap year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0. For doy 306, mp is 1532 / 153 = 10, which maps to month 1, and
  // the day is 306 - 306 + 1 = 1.
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}
constexpr int64_t kEpochDays = 719162;  // days from 0001-01-01 to 1970-01-01

// The offset belongs to the instant, not to the zone alone, since daylight saving changes it
// through the year.
int64_t LocalOffsetTicksAtUtc(int64_t utcTicks) {
  int64_t ms = (utcTicks - DateTime::UnixEpochTicks) / TimeSpan::TicksPerMillisecond;
  return Clock::ToLocal(ms).utcOffsetSeconds * TimeSpan::TicksPerSecond;
}

// Clock works in whole milliseconds, so the ticks below one millisecond are added back at the end.
// The result is not clamped: ToIsoString subtracts it to find the offset, and clamping would
// falsify that near the ends of the range.
int64_t LocalTicksToUtcTicks(int64_t localTicks) {
  DateTime d = DateTime::FromTicks(localTicks);
  CivilTime c;
  c.year = d.year();
  c.month = d.month();
  c.day = d.day();
  c.hour = d.hour();
  c.minute = d.minute();
  c.second = d.second();
  c.millisecond = d.millisecond();
  int64_t ms = Clock::FromLocal(c);
  return ms * TimeSpan::TicksPerMillisecond + DateTime::UnixEpochTicks + localTicks % TimeSpan::TicksPerMillisecond;
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  // A sum overflows only when both operands have the same sign, so the sign of b tells which limit
  // was passed.
  return b > 0 ? INT64_MAX : INT64_MIN;
}

int64_t SaturatingMul(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_mul_overflow(a, b, &r)) return r;
  return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
}

int64_t ClampTicks(int64_t ticks) {
  return ticks < DateTime::MinTicks ? DateTime::MinTicks : ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks;
}

int64_t RoundTicks(double ticks) {
  if (std::isnan(ticks)) throw std::invalid_argument("A time span cannot be NaN.");
  // The bound lies a little inside the int64_t range, so llround always has a representable
  // result. Infinities are refused here as well.
  if (ticks > 9.2e18 || ticks < -9.2e18) throw std::overflow_error("The time span is too long.");
  return static_cast<int64_t>(std::llround(ticks));
}

// Reads exactly n digits at pos, accepting no sign or space. Returns false when the text is too
// short, and leaves out unchanged on failure.
bool Digits(const std::string& s, size_t pos, size_t n, int& out) {
  if (pos + n > s.size()) return false;
  int v = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

std::string Two(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}
}  // namespace

// The parts need not lie in their usual ranges: 90 minutes gives 1:30. Each product is formed in
// 64 bits and saturates, because a large int count of days or hours exceeds the tick range.
TimeSpan::TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds)
    : ticks_(SaturatingAdd(
          SaturatingAdd(SaturatingAdd(SaturatingMul(days, TicksPerDay), SaturatingMul(hours, TicksPerHour)),
                        SaturatingAdd(SaturatingMul(minutes, TicksPerMinute), SaturatingMul(seconds, TicksPerSecond))),
          SaturatingMul(milliseconds, TicksPerMillisecond))) {}

TimeSpan TimeSpan::operator+(TimeSpan o) const { return TimeSpan(SaturatingAdd(ticks_, o.ticks_)); }
TimeSpan TimeSpan::operator-(TimeSpan o) const { return *this + -o; }
// INT64_MIN has no positive counterpart, so its negation stops at INT64_MAX.
TimeSpan TimeSpan::operator-() const { return TimeSpan(ticks_ == INT64_MIN ? INT64_MAX : -ticks_); }

TimeSpan TimeSpan::FromSeconds(double s) { return TimeSpan(RoundTicks(s * TicksPerSecond)); }
TimeSpan TimeSpan::FromMilliseconds(double ms) { return TimeSpan(RoundTicks(ms * TicksPerMillisecond)); }
TimeSpan TimeSpan::FromMinutes(double m) { return TimeSpan(RoundTicks(m * TicksPerMinute)); }
TimeSpan TimeSpan::FromHours(double h) { return TimeSpan(RoundTicks(h * TicksPerHour)); }
TimeSpan TimeSpan::FromDays(double d) { return TimeSpan(RoundTicks(d * TicksPerDay)); }

std::string TimeSpan::ToString() const {
  // Adding 1 before negating and again afterwards yields the magnitude of INT64_MIN without signed
  // overflow.
  uint64_t t = ticks_ < 0 ? static_cast<uint64_t>(-(ticks_ + 1)) + 1 : static_cast<uint64_t>(ticks_);
  std::string s = ticks_ < 0 ? "-" : "";
  uint64_t days = t / TicksPerDay;
  if (days) s += std::to_string(days) + ".";
  s += Two(static_cast<int>(t / TicksPerHour % 24)) + ":" + Two(static_cast<int>(t / TicksPerMinute % 60)) + ":" +
       Two(static_cast<int>(t / TicksPerSecond % 60));
  // A fraction that is not zero is written with its full seven digits, so half a second reads
  // ".5000000"; DateTime's text trims the zeros instead.
  if (uint64_t frac = t % TicksPerSecond) {
    char b[16];
    std::snprintf(b, sizeof b, ".%07llu", static_cast<unsigned long long>(frac));
    s += b;
  }
  return s;
}

std::optional<TimeSpan> TimeSpan::TryParse(const std::string& text) {
  size_t p = 0;
  bool negative = false;
  if (p < text.size() && text[p] == '-') {
    negative = true;
    ++p;
  }
  // Reads a run of digits at p and moves p past it; fails when there is no digit.
  auto number = [&](int64_t& out) {
    size_t start = p;
    int64_t v = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
      if (v > 100000000) return false;
      v = v * 10 + (text[p] - '0');
      ++p;
    }
    out = v;
    return p > start;
  };
  int64_t first = 0, days = 0, hours = 0, minutes = 0, seconds = 0, frac = 0;
  // The first number means days or hours depending on what follows: "1.02:03" is one day, two
  // hours and three minutes, "02:03" has no days. A number with no colon after it is refused.
  if (!number(first)) return std::nullopt;
  if (p < text.size() && text[p] == '.') {
    days = first;
    ++p;
    if (!number(hours)) return std::nullopt;
  } else {
    hours = first;
  }
  if (p >= text.size() || text[p] != ':') return std::nullopt;
  ++p;
  if (!number(minutes)) return std::nullopt;
  if (p < text.size() && text[p] == ':') {
    ++p;
    if (!number(seconds)) return std::nullopt;
    if (p < text.size() && text[p] == '.') {
      ++p;
      size_t start = p, n = 0;
      while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        // Digits past the seventh are consumed but dropped, since a tick is the seventh decimal
        // place. Shorter fractions are padded below, so ".5" becomes 5000000 ticks.
        if (n < 7) frac = frac * 10 + (text[p] - '0'), ++n;
        ++p;
      }
      if (p == start) return std::nullopt;
      for (; n < 7; ++n) frac *= 10;
    }
  }
  // Hours stop at 23 even when no days are given: a full day must be written "1.00:00:00", as
  // ToString does.
  if (p != text.size() || hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  int64_t t = days * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond + frac;
  return TimeSpan(negative ? -t : t);
}

TimeSpan TimeSpan::Parse(const std::string& text) {
  if (auto t = TryParse(text)) return *t;
  throw std::invalid_argument("'" + text + "' is not a time span.");
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : kind_(kind) {
  // The day has no upper limit here; the round trip below checks it against the month's length.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999)
    throw std::out_of_range("The date-time is not a valid calendar time.");
  int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  int cy, cm, cd;
  // A day past the end of its month comes back as a different one: 31 April returns as 1 May, and
  // 1 is not 31.
  CivilFromDays(days, cy, cm, cd);
  if (cd != day) throw std::out_of_range("The date-time is not a valid calendar time.");
  ticks_ = (days + kEpochDays) * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
           minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
           millisecond * TimeSpan::TicksPerMillisecond;
}

DateTime DateTime::FromTicks(int64_t ticks, DateTimeKind kind) {
  DateTime d;
  d.ticks_ = ClampTicks(ticks);
  d.kind_ = kind;
  return d;
}

// The instant is first placed in UTC, saturating and then clamped. Only the local kind is shifted
// by the offset; an unspecified result keeps the UTC clock reading.
DateTime DateTime::FromUnixMilliseconds(int64_t ms, DateTimeKind kind) {
  DateTime utc = FromTicks(SaturatingAdd(UnixEpochTicks, SaturatingMul(ms, TimeSpan::TicksPerMillisecond)),
                           DateTimeKind::Utc);
  return kind == DateTimeKind::Local ? utc.ToLocalTime() : FromTicks(utc.ticks_, kind);
}

// Saturating before FromTicks clamps keeps a huge span from wrapping round to the wrong edge.
DateTime DateTime::Add(TimeSpan t) const { return FromTicks(SaturatingAdd(ticks_, t.ticks()), kind_); }

DateTime DateTime::UtcNow() { return FromUnixMilliseconds(Clock::UtcNowMilliseconds(), DateTimeKind::Utc); }
DateTime DateTime::Now() { return FromUnixMilliseconds(Clock::UtcNowMilliseconds(), DateTimeKind::Local); }
DateTime DateTime::Today() { return Now().Date(); }

int DateTime::year() const {
  int y, m, d;
  // Whole days since year 1 are rebased to 1970, which is what CivilFromDays expects; month and
  // day do the same.
  CivilFromDays(ticks_ / TimeSpan::TicksPerDay - kEpochDays, y, m, d);
  return y;
}
int DateTime::month() const {
  int y, m, d;
  CivilFromDays(ticks_ / TimeSpan::TicksPerDay - kEpochDays, y, m, d);
  return m;
}
int DateTime::day() const {
  int y, m, d;
  CivilFromDays(ticks_ / TimeSpan::TicksPerDay - kEpochDays, y, m, d);
  return d;
}

DateTime DateTime::ToUniversalTime() const {
  if (kind_ == DateTimeKind::Utc) return *this;
  return FromTicks(LocalTicksToUtcTicks(ticks_), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
  if (kind_ == DateTimeKind::Local) return *this;
  // The offset is looked up from the UTC instant, so the result is unambiguous even in an hour
  // that a clock change repeats.
  return FromTicks(ticks_ + LocalOffsetTicksAtUtc(ticks_), DateTimeKind::Local);
}

int64_t DateTime::ToUnixMilliseconds() const {
  int64_t t = ToUniversalTime().ticks_ - UnixEpochTicks;
  // Rounds down rather than toward zero: one tick before 1970 is millisecond -1, not 0.
  return t / TimeSpan::TicksPerMillisecond - ((t % TimeSpan::TicksPerMillisecond) < 0 ? 1 : 0);
}

std::string DateTime::ToIsoString() const {
  char b[64];
  std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d", year(), month(), day(), hour(), minute(), second());
  std::string s = b;
  // The fraction is not zero here, so trimming trailing zeros stops at a digit before it reaches
  // the point: ".5000000" becomes ".5".
  if (int64_t frac = ticks_ % TimeSpan::TicksPerSecond) {
    std::snprintf(b, sizeof b, ".%07lld", static_cast<long long>(frac));
    std::string f = b;
    while (f.back() == '0') f.pop_back();
    s += f;
  }
  if (kind_ == DateTimeKind::Utc) {
    s += "Z";
  } else if (kind_ == DateTimeKind::Local) {
    // The offset is the local reading minus its UTC equivalent: 12:00 local for 10:00 UTC gives
    // 120 minutes, written "+02:00". The sign is taken off first so that the division and
    // remainder work on a positive number.
    int64_t offset = (ticks_ - LocalTicksToUtcTicks(ticks_)) / TimeSpan::TicksPerMinute;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    s += sign + Two(static_cast<int>(offset / 60)) + ":" + Two(static_cast<int>(offset % 60));
  }
  return s;
}

std::optional<DateTime> DateTime::TryParseIso(const std::string& text) {
  // A year past 9999 (five digits or more) is beyond the range: it reads as its last instant.
  size_t yearDigits = 0;
  while (yearDigits < text.size() && text[yearDigits] >= '0' && text[yearDigits] <= '9') ++yearDigits;
  // A leading zero keeps a long year such as "02024" out of this case; it then fails the check for
  // a dash after four digits.
  const bool pastTheRange = yearDigits > 4 && text[0] != '0';
  const std::string t = pastTheRange ? "9999" + text.substr(yearDigits) : text;
  int y, mo, d, h = 0, mi = 0, s = 0;
  // The length test must come before t[4] and t[7] are read.
  if (!Digits(t, 0, 4, y) || t.size() < 10 || t[4] != '-' || !Digits(t, 5, 2, mo) || t[7] != '-' ||
      !Digits(t, 8, 2, d))
    return std::nullopt;
  size_t p = 10;
  int64_t frac = 0;
  if (p < t.size() && (t[p] == 'T' || t[p] == ' ')) {
    if (!Digits(t, p + 1, 2, h) || p + 3 >= t.size() || t[p + 3] != ':' || !Digits(t, p + 4, 2, mi))
      return std::nullopt;
    // Skips the separator, two hour digits, the colon and two minute digits. Seconds are optional,
    // and a fraction is accepted only after them.
    p += 6;
    if (p < t.size() && t[p] == ':') {
      if (!Digits(t, p + 1, 2, s)) return std::nullopt;
      p += 3;
      if (p < t.size() && t[p] == '.') {
        ++p;
        size_t start = p, n = 0;
        while (p < t.size() && t[p] >= '0' && t[p] <= '9') {
          if (n < 7) frac = frac * 10 + (t[p] - '0'), ++n;
          ++p;
        }
        if (p == start) return std::nullopt;
        for (; n < 7; ++n) frac *= 10;
      }
    }
  }
  DateTimeKind kind = DateTimeKind::Unspecified;
  int64_t offsetMinutes = 0;
  bool hasOffset = false;
  if (p < t.size()) {
    if (t[p] == 'Z' && p + 1 == t.size()) {
      kind = DateTimeKind::Utc;
      ++p;
    } else if (t[p] == '+' || t[p] == '-') {
      int oh, om;
      if (!Digits(t, p + 1, 2, oh)) return std::nullopt;
      size_t q = p + 3;
      // The colon is optional, so "+0200" and "+02:00" mean the same.
      if (q < t.size() && t[q] == ':') ++q;
      if (!Digits(t, q, 2, om) || q + 2 != t.size() || oh > 14 || om > 59) return std::nullopt;
      offsetMinutes = (t[p] == '-' ? -1 : 1) * (oh * 60 + om);
      hasOffset = true;
      p = t.size();
    } else {
      return std::nullopt;
    }
  }
  DateTime local;
  try {
    // The constructor rejects impossible dates. The fraction is added afterwards as ticks, since
    // its millisecond argument would lose the last four digits.
    local = DateTime(y, mo, d, h, mi, s, 0, DateTimeKind::Unspecified);
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
  // This comes after the checks above, so a year past 9999 with a malformed remainder is still
  // refused.
  if (pastTheRange) return FromTicks(MaxTicks, hasOffset ? DateTimeKind::Local : kind);
  int64_t ticks = local.ticks_ + frac;
  if (hasOffset) {
    // Subtracting the text's own offset gives UTC: 12:00 at +02:00 is 10:00 UTC. The result is
    // then expressed in the current zone, and the offset that was written is not kept.
    DateTime utc = FromTicks(ticks - offsetMinutes * TimeSpan::TicksPerMinute, DateTimeKind::Utc);
    return utc.ToLocalTime();
  }
  return FromTicks(ticks, kind);
}

DateTime DateTime::ParseIso(const std::string& text) {
  if (auto d = TryParseIso(text)) return *d;
  throw std::invalid_argument("'" + text + "' is not an ISO 8601 date-time.");
}

}  // namespace Platform
