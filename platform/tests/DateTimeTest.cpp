/*
 * Checks dates, time spans and an insertion-ordered map against fixed expected values. Each date
 * test first sets the process-wide time zone through a guard, because local conversion and the
 * offset in the text depend on it. Values are then built, written as text and parsed back, and
 * their kind and ticks compared; one tick is 100 ns. Results outside the supported range are
 * expected to stop at its ends, not to wrap or throw.
 */
#include <gtest/gtest.h>

#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/OrderedMap.h"

using namespace Platform;

namespace {
// Sets the zone for one scope. The destructor also runs when a fatal assertion returns early from
// the test, so the chosen zone does not leak into later tests.
struct ZoneGuard {
  explicit ZoneGuard(const char* zone) { Clock::SetTimeZone(zone); }
  ~ZoneGuard() { Clock::SetTimeZone(""); }
};
}  // namespace

TEST(DateTimeTest, IsoTextKeepsTheKind) {
  ZoneGuard zone("Europe/Berlin");
  DateTime utc(2024, 3, 5, 6, 7, 8, 90, DateTimeKind::Utc);
  EXPECT_EQ(utc.ToIsoString(), "2024-03-05T06:07:08.09Z");
  DateTime unspecified(2024, 3, 5, 6, 7, 8);
  EXPECT_EQ(unspecified.ToIsoString(), "2024-03-05T06:07:08");
  DateTime local = utc.ToLocalTime();
  EXPECT_EQ(local.kind(), DateTimeKind::Local);
  // Berlin is one hour ahead of UTC in March and two in July, so 06:07:08Z reads 07:07:08+01:00
  // and noon in July reads 14:00+02:00. The 90 ms print as ".09" because trailing zeros are
  // dropped.
  EXPECT_EQ(local.ToIsoString(), "2024-03-05T07:07:08.09+01:00");
  DateTime summer = DateTime(2024, 7, 1, 12, 0, 0, 0, DateTimeKind::Utc).ToLocalTime();
  EXPECT_EQ(summer.ToIsoString(), "2024-07-01T14:00:00+02:00");

  for (const DateTime& d : {utc, unspecified, local, summer}) {
    DateTime back = DateTime::ParseIso(d.ToIsoString());
    EXPECT_EQ(back.kind(), d.kind()) << d.ToIsoString();
    EXPECT_EQ(back.ticks(), d.ticks()) << d.ToIsoString();
  }
  // An offset from another zone comes back as this machine's local time.
  DateTime other = DateTime::ParseIso("2024-03-05T10:00:00-05:00");
  EXPECT_EQ(other.kind(), DateTimeKind::Local);
  // 10:00 at -05:00 is 15:00 UTC, which is 16:00 in Berlin in March.
  EXPECT_EQ(other.ToIsoString(), "2024-03-05T16:00:00+01:00");
  // Seven fraction digits are whole ticks, so ".1234567" leaves a remainder of exactly 1234567
  // within the second.
  EXPECT_EQ(DateTime::ParseIso("2024-03-05T10:00:00.1234567Z").ticks() % TimeSpan::TicksPerSecond, 1234567);
  for (const char* bad : {"", "2024-13-01", "2024-02-30T00:00:00", "2024-03-05T10:00:00Q", "yesterday",
                          "2024-03-05T10:00:00+25:00"})
    EXPECT_FALSE(DateTime::TryParseIso(bad).has_value()) << bad;
  EXPECT_THROW(DateTime::ParseIso("nope"), std::invalid_argument);
}

TEST(DateTimeTest, ConversionsAndArithmetic) {
  ZoneGuard zone("UTC");
  ManualClock clock(86400000LL * 365 + 3600000);  // 1971-01-01 01:00 UTC
  EXPECT_EQ(DateTime::UtcNow().ToIsoString(), "1971-01-01T01:00:00Z");
  // Today is of local kind, so even in the UTC zone its text ends in "+00:00" and not in "Z".
  EXPECT_EQ(DateTime::Today().ToIsoString(), "1971-01-01T00:00:00+00:00");
  EXPECT_EQ(DateTime::UtcNow().ToUnixMilliseconds(), 86400000LL * 365 + 3600000);
  DateTime d(2020, 2, 28, 23, 0, 0);
  // 2020 is a leap year: one day after 28 February is the 29th, two days after is 1 March.
  EXPECT_EQ(d.AddDays(1).day(), 29);
  EXPECT_EQ(d.AddDays(2).month(), 3);
  EXPECT_EQ(d.dayOfWeek(), 5);  // a Friday
  EXPECT_DOUBLE_EQ((d.AddSeconds(90) - d).TotalSeconds(), 90.0);
  EXPECT_LT(d, d.AddSeconds(1));
}

TEST(DateTimeTest, ArithmeticStopsAtTheEdgesOfTheRangeAndEveryResultReadsBack) {
  // A zone east of UTC is needed for the "last to local" case: adding its offset to the last
  // instant would pass the end of the range.
  ZoneGuard zone("Europe/Berlin");
  const DateTime last = DateTime::FromTicks(DateTime::MaxTicks, DateTimeKind::Utc);
  const DateTime first = DateTime::FromTicks(DateTime::MinTicks, DateTimeKind::Utc);
  const DateTime now(2024, 3, 5, 6, 7, 8, 0, DateTimeKind::Utc);
  const TimeSpan forever(INT64_MAX);
  // The expected ticks are always one end of the range. 253402300800000 ms is the first instant of
  // year 10000, the smallest millisecond value that is too large. Subtracting the INT64_MIN span
  // moves forward, so it must end at the maximum although that span has no positive counterpart.
  struct Case {
    const char* name;
    DateTime value;
    int64_t ticks;
  } cases[] = {
      {"far future instant", DateTime::FromUnixMilliseconds(INT64_MAX / 1000), DateTime::MaxTicks},
      {"instant just past the range", DateTime::FromUnixMilliseconds(253402300800000LL), DateTime::MaxTicks},
      {"far past instant", DateTime::FromUnixMilliseconds(INT64_MIN / 1000), DateTime::MinTicks},
      {"local far future", DateTime::FromUnixMilliseconds(INT64_MAX, DateTimeKind::Local), DateTime::MaxTicks},
      {"plus the longest span", now + forever, DateTime::MaxTicks},
      {"minus the longest span", now - forever, DateTime::MinTicks},
      {"minus the most negative span", now - TimeSpan(INT64_MIN), DateTime::MaxTicks},
      {"last plus a day", last.AddDays(1), DateTime::MaxTicks},
      {"first minus a second", first.AddSeconds(-1), DateTime::MinTicks},
      {"ticks past the end", DateTime::FromTicks(INT64_MAX), DateTime::MaxTicks},
      {"negative ticks", DateTime::FromTicks(-5), DateTime::MinTicks},
      {"last to local", last.ToLocalTime(), DateTime::MaxTicks},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.ticks(), c.ticks);
    const std::string text = c.value.ToIsoString();
    EXPECT_EQ(text.substr(0, 4), c.ticks == DateTime::MaxTicks ? "9999" : "0001") << text;
    auto back = DateTime::TryParseIso(text);
    ASSERT_TRUE(back.has_value()) << text;
    // The kind is compared here but not the ticks.
    EXPECT_EQ(back->kind(), c.value.kind());
  }
  EXPECT_EQ(last.ToIsoString(), "9999-12-31T23:59:59.9999999Z");
  EXPECT_EQ(DateTime::ParseIso(last.ToIsoString()).ticks(), DateTime::MaxTicks);
  // A text of a year past 9999 (as an older writer made) reads as the last instant.
  auto far = DateTime::TryParseIso("11533-08-11T22:44:42.857Z");
  ASSERT_TRUE(far.has_value());
  EXPECT_EQ(far->ticks(), DateTime::MaxTicks);
  EXPECT_EQ(far->kind(), DateTimeKind::Utc);
  // A year past 9999 is clamped only when the rest is a valid date; month 13 is still refused.
  EXPECT_FALSE(DateTime::TryParseIso("11533-13-11").has_value());

  // Spans saturate too.
  EXPECT_EQ((forever + TimeSpan(1)).ticks(), INT64_MAX);
  EXPECT_EQ((TimeSpan(INT64_MIN) - TimeSpan(1)).ticks(), INT64_MIN);
  EXPECT_EQ((-TimeSpan(INT64_MIN)).ticks(), INT64_MAX);
  // INT32_MAX days at 864,000,000,000 ticks a day is about 1.9e21 ticks, far above INT64_MAX.
  EXPECT_EQ(TimeSpan(INT32_MAX, 0, 0, 0).ticks(), INT64_MAX);
  EXPECT_EQ((last - first).ticks(), DateTime::MaxTicks);
}

TEST(TimeSpanTest, TextForm) {
  // Four numbers are days, hours, minutes and seconds, a fifth is milliseconds, and a single one
  // is ticks. The day part and the fraction are printed only when they are not zero.
  struct Case {
    TimeSpan span;
    const char* text;
  } cases[] = {
      {TimeSpan(0, 1, 2, 3), "01:02:03"},
      {TimeSpan(2, 3, 4, 5, 600), "2.03:04:05.6000000"},
      {-TimeSpan(0, 0, 0, 30), "-00:00:30"},
      {TimeSpan(0), "00:00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.span.ToString(), c.text);
    EXPECT_EQ(TimeSpan::Parse(c.text), c.span) << c.text;
  }
  EXPECT_EQ(TimeSpan::Parse("1.00:00"), TimeSpan::FromDays(1));
  for (const char* bad : {"", "12", "1:60:00", "a:b", "01:02:03.", "01:02:03x"})
    EXPECT_FALSE(TimeSpan::TryParse(bad).has_value()) << bad;
}

TEST(OrderedMapTest, KeepsInsertionOrderThroughUpdatesAndErase) {
  OrderedMap<std::string, int> m;
  m["c"] = 1;
  m["a"] = 2;
  m["b"] = 3;
  m["a"] = 9;
  EXPECT_EQ(m.keys(), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_TRUE(m.erase("c"));
  EXPECT_FALSE(m.erase("zz"));
  // Erasing "c" moves the later entries forward, so this lookup fails if the key index still holds
  // old positions.
  EXPECT_EQ(m.at("b"), 3);
  m["d"] = 4;
  EXPECT_EQ(m.keys(), (std::vector<std::string>{"a", "b", "d"}));
  try {
    m.at("missing");
    // Reached only if the lookup did not throw.
    FAIL();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "The given key 'missing' was not present in the dictionary.");
  }
}
