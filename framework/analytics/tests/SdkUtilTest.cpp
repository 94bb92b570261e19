// The event SDK's clock and arithmetic helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "framework/analytics/sdk/Util.h"
#include "platform/core/Clock.h"

namespace {

using Platform::DateTime;
using Platform::DateTimeKind;
using TGAnalytics::SDK::Util;

TEST(SdkUtilTest, ADateTimeIsWholeUtcSecondsAsTheClockCountsThem) {
  // The clock counts milliseconds, so 1,700,000,000,999 is 999 ms past the second; the expected
  // 1,700,000,000 shows the rest cut off, not rounded up.
  Platform::ManualClock clock(1'700'000'000'999);
  EXPECT_EQ(Util::GetTime(), 1'700'000'000);
  EXPECT_EQ(Util::GetTimestampFromDateTime(DateTime::UtcNow()), Util::GetTime());

  // With local time two hours ahead, 02:00 local on 1 January 2020 is 00:00 UTC, which is why
  // those rows expect 1,577,836,800.
  Platform::Clock::SetTimeZone("Etc/GMT-2");  // two hours east
  struct Case {
    DateTime at;
    int64_t seconds;
  };
  const Case cases[] = {
      {DateTime(2020, 1, 1, 0, 0, 1, 999, DateTimeKind::Utc), 1'577'836'801},  // the fraction dropped
      {DateTime(2020, 1, 1, 2, 0, 0, 0, DateTimeKind::Local), 1'577'836'800},
      {DateTime(2020, 1, 1, 2, 0, 0, 0), 1'577'836'800},                 // unspecified counts as local
      {DateTime(1969, 12, 31, 23, 59, 59, 500, DateTimeKind::Utc), -1},  // rounded down, as GetTime
  };
  for (const Case& c : cases) EXPECT_EQ(Util::GetTimestampFromDateTime(c.at), c.seconds) << c.at.ToIsoString();
  Platform::Clock::SetTimeZone("");
}

TEST(SdkUtilTest, GridCellsAndRanges) {
  // One step is cell size plus gap, 1 + 0.5, and half a cell is added to reach the centre. Index 2
  // gives x = -5 + 3 + 0.5 = -1.5; index 1 gives y = 5 - 1.5 - 0.5 = 3, as rows run downwards.
  EXPECT_EQ(Util::GetPositionForGridIndex(2, 1, -5, 5, 1, 0.5f), Platform::Vector3(-5 + 3 + 0.5f, 5 - 1.5f - 0.5f, 0));
  EXPECT_EQ(Util::GetPositionForGridIndex(0, 0, 0, 0, 2, 1), Platform::Vector3(1, -1, 0));

  struct Case {
    int range, center, min, max;
  };
  // Both ends are included, and an even range puts its spare cell above the centre: 4 around 10
  // has one below and two above, 9 to 12. In the rows at the int limits the ends still fit, but a
  // step such as centre + range would overflow.
  const Case cases[] = {
      {4, 10, 9, 12},
      {3, -2, -3, -1},
      {1, 5, 5, 5},
      {2, 0, 0, 1},
      {2, -3, -3, -2},
      // Past 2^24 a float would round the centre.
      {1, 16'777'217, 16'777'217, 16'777'217},
      {3, INT_MAX - 1, INT_MAX - 2, INT_MAX},
      {3, INT_MIN + 1, INT_MIN, INT_MIN + 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Util::GetMinForRange(c.range, c.center), c.min) << c.range << " around " << c.center;
    EXPECT_EQ(Util::GetMaxForRange(c.range, c.center), c.max) << c.range << " around " << c.center;
  }
}

TEST(SdkUtilTest, SwapEndiannessReversesTheFourBytes) {
  struct Case {
    uint32_t in, out;
  };
  const Case cases[] = {{0x12345678u, 0x78563412u}, {0u, 0u}, {0xFF000000u, 0x000000FFu}, {0x00FF00FFu, 0xFF00FF00u}};
  for (const Case& c : cases) {
    EXPECT_EQ(Util::SwapEndianness(c.in), c.out) << std::hex << c.in;
    // Swapping twice gives the start value back, so each pair is checked in both directions.
    EXPECT_EQ(Util::SwapEndianness(c.out), c.in) << std::hex << c.out;
  }
}

}  // namespace
