#pragma once
// Wall-clock time, injectable. Game code asks the clock for "now" (UTC) and for
// the local calendar; tests and the host replace the source to move time on.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace Platform {

// A broken-down local or UTC date and time.
struct CivilTime {
  int year = 1970, month = 1, day = 1;  // month 1..12
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  int dayOfWeek = 4;   // 0 = Sunday
  int dayOfYear = 1;   // 1..366
  int64_t utcOffsetSeconds = 0;
};

class Clock {
 public:
  using Source = std::function<int64_t()>;  // milliseconds since the Unix epoch, UTC

  static int64_t UtcNowMilliseconds();
  static int64_t UtcNowSeconds() { return FloorDiv(UtcNowMilliseconds(), 1000); }

  // Local calendar of an instant, in the machine's time zone (or the one set).
  static CivilTime ToLocal(int64_t utcMilliseconds);
  static CivilTime ToUtc(int64_t utcMilliseconds);
  static CivilTime LocalNow() { return ToLocal(UtcNowMilliseconds()); }
  // The instant of a local calendar time (the first one when a clock change repeats it).
  static int64_t FromLocal(const CivilTime& local);
  static int64_t FromUtc(const CivilTime& utc);

  // Replaces the time source; an empty source restores the system clock.
  static void SetSource(Source source);
  // Sets the time zone (an IANA name such as "Europe/Berlin"); empty restores the machine's.
  static void SetTimeZone(const std::string& zone);

  static int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
};

// A clock that stands still until moved: for tests and for the host's "away".
class ManualClock {
 public:
  explicit ManualClock(int64_t startUtcMilliseconds);
  ~ManualClock();  // restores the system clock
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  void Advance(double seconds);
  void Set(int64_t utcMilliseconds);
  int64_t now() const;

 private:
  double now_;  // fractional milliseconds, so that frames of 1/60 s add up exactly
};

}  // namespace Platform
