/*
 * Gives the current time and converts between epoch milliseconds and calendar fields through the C
 * library. The time source and the process's TZ setting are shared state under one mutex; the UTC
 * conversions use neither and take no lock. A ManualClock installs itself as the source when built
 * and removes it when destroyed.
 */
#include "platform/core/Clock.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace Platform {

namespace {
std::mutex& ClockMutex() {
  static std::mutex m;
  return m;
}
Clock::Source& CurrentSource() {
  static Clock::Source source;
  return source;
}

CivilTime FromTm(const std::tm& tm, int ms, int64_t offset) {
  CivilTime c;
  c.year = tm.tm_year + 1900;
  c.month = tm.tm_mon + 1;
  c.day = tm.tm_mday;
  c.hour = tm.tm_hour;
  c.minute = tm.tm_min;
  c.second = tm.tm_sec;
  c.millisecond = ms;
  c.dayOfWeek = tm.tm_wday;
  c.dayOfYear = tm.tm_yday + 1;
  c.utcOffsetSeconds = offset;
  return c;
}

std::tm ToTm(const CivilTime& c) {
  std::tm tm{};
  tm.tm_year = c.year - 1900;
  tm.tm_mon = c.month - 1;
  tm.tm_mday = c.day;
  tm.tm_hour = c.hour;
  tm.tm_min = c.minute;
  tm.tm_sec = c.second;
  tm.tm_isdst = -1;
  return tm;
}
}  // namespace

int64_t Clock::UtcNowMilliseconds() {
  // The source is copied under the lock and called after it is released, so a source may itself
  // call Clock without deadlocking on the non-recursive mutex.
  Source source;
  {
    std::lock_guard<std::mutex> lock(ClockMutex());
    source = CurrentSource();
  }
  if (source) return source();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Clock::SetSource(Source source) {
  std::lock_guard<std::mutex> lock(ClockMutex());
  CurrentSource() = std::move(source);
}

void Clock::SetTimeZone(const std::string& zone) {
  std::lock_guard<std::mutex> lock(ClockMutex());
  if (zone.empty())
    unsetenv("TZ");
  else
    setenv("TZ", zone.c_str(), 1);
  tzset();
}

CivilTime Clock::ToLocal(int64_t ms) {
  std::lock_guard<std::mutex> lock(ClockMutex());
  // Flooring keeps the millisecond part in 0..999 before 1970 too: -1 ms becomes second -1 and
  // millisecond 999.
  std::time_t secs = static_cast<std::time_t>(FloorDiv(ms, 1000));
  std::tm tm{};
  localtime_r(&secs, &tm);
  return FromTm(tm, static_cast<int>(ms - FloorDiv(ms, 1000) * 1000), tm.tm_gmtoff);
}

CivilTime Clock::ToUtc(int64_t ms) {
  std::time_t secs = static_cast<std::time_t>(FloorDiv(ms, 1000));
  std::tm tm{};
  gmtime_r(&secs, &tm);
  return FromTm(tm, static_cast<int>(ms - FloorDiv(ms, 1000) * 1000), 0);
}

int64_t Clock::FromLocal(const CivilTime& local) {
  std::lock_guard<std::mutex> lock(ClockMutex());
  // ToTm leaves tm_isdst at -1, so mktime works out whether daylight saving applies.
  std::tm tm = ToTm(local);
  std::time_t t = mktime(&tm);
  return static_cast<int64_t>(t) * 1000 + local.millisecond;
}

int64_t Clock::FromUtc(const CivilTime& utc) {
  std::tm tm = ToTm(utc);
  tm.tm_isdst = 0;
  std::time_t t = timegm(&tm);
  return static_cast<int64_t>(t) * 1000 + utc.millisecond;
}

ManualClock::ManualClock(int64_t start) : now_(static_cast<double>(start)) {
  Clock::SetSource([this] { return now(); });
}

// Fractional steps can sum to just under a whole millisecond; the nudge makes 999.9999999 read as
// 1000, not 999.
int64_t ManualClock::now() const { return static_cast<int64_t>(std::floor(now_ + 1e-6)); }

ManualClock::~ManualClock() { Clock::SetSource({}); }

void ManualClock::Advance(double seconds) { now_ += seconds * 1000.0; }
void ManualClock::Set(int64_t ms) { now_ = static_cast<double>(ms); }

}  // namespace Platform
