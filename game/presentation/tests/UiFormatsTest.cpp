/*
 * Pins the texts and rounding the UI uses for gold amounts and timers. Gold goes straight from a
 * 64-bit integer to text, while times pass through two steps: SecondsToTimeSpan rounds seconds to
 * whole milliseconds, then FormatTime truncates that span to whole seconds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "game/presentation/ui/UiFormats.h"

namespace {

using TarvellGames::Sowmere::UiFormats;

// Decimals are cut, not rounded, and a zero decimal is left out: 1999 gives 1.9k and 1050 gives
// 1k. Negative amounts stay unabbreviated, and m is the largest unit, so 5000000000 reads 5000m.
TEST(UiFormatsTest, GoldIsCompactWithOneTruncatedDecimal) {
  const struct {
    int64_t num;
    const char* text;
  } cases[] = {
      {0, "0"},          {999, "999"},          {1000, "1k"},          {1100, "1.1k"},
      {1200, "1.2k"},    {4100, "4.1k"},        {1050, "1k"},          {1999, "1.9k"},
      {999999, "999.9k"}, {1000000, "1m"},      {2150000, "2.1m"},     {-5000, "-5000"},
      {-1, "-1"},
      // Beyond a 32-bit float's exact range and beyond 32 bits: every digit counts.
      {16777217, "16.7m"}, {2147483647, "2147.4m"}, {5000000000LL, "5000m"},
      {INT64_C(9223372036854775807), "9223372036854.7m"},
  };
  for (const auto& c : cases) EXPECT_EQ(UiFormats::FormatGold(c.num), c.text) << c.num;
}

// For a negative time each nonzero part carries its own sign, so -65 splits into -1 minute and -5
// seconds.
TEST(UiFormatsTest, TimeShowsHoursOnlyWhenThereAreAny) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "00:00"},         {59.9, "00:59"},      {61, "01:01"},         {3599, "59:59"},
      {3600, "1:00:00"},    {36000, "10:00:00"},  {-5, "00:-05"},        {-65, "-01:-05"},
      // Whole days are not dropped: a day reads 24 hours.
      {86400, "24:00:00"},  {90000, "25:00:00"},  {200000, "55:33:20"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UiFormats::FormatTime(UiFormats::SecondsToTimeSpan(c.seconds)), c.text) << c.seconds;
}

// One second is 10,000,000 ticks. 59.9996 s rounds to 60000 ms and shows 01:00, whereas 59.9994 s
// rounds to 59999 ms and still shows 00:59.
TEST(UiFormatsTest, SecondsAreRoundedToWholeMilliseconds) {
  EXPECT_EQ(UiFormats::SecondsToTimeSpan(59.9996f).ticks(), 600000000);  // 60.000 s
  EXPECT_EQ(UiFormats::FormatTime(UiFormats::SecondsToTimeSpan(59.9996)), "01:00");
  EXPECT_EQ(UiFormats::FormatTime(UiFormats::SecondsToTimeSpan(59.9994)), "00:59");
  EXPECT_EQ(UiFormats::SecondsToTimeSpan(-1.0004).ticks(), -10000000);
  // An absurd timer does not overflow.
  EXPECT_GT(UiFormats::SecondsToTimeSpan(1e30f).ticks(), 0);
  // NaN has no order or integer value, so it needs its own result, zero.
  EXPECT_EQ(UiFormats::SecondsToTimeSpan(std::numeric_limits<float>::quiet_NaN()).ticks(), 0);
}

}  // namespace
