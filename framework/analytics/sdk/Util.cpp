/*
 * Turns clock readings and dates into whole seconds and does small grid, range and byte-order
 * sums; the functions keep no state and share only the constant epoch.
 */
#include "framework/analytics/sdk/Util.h"

#include "platform/core/Clock.h"

namespace TGAnalytics::SDK {

namespace {
// ceil(n / 2) for any n, without a float on the way (a float loses whole
// numbers past 2^24).
int64_t CeilHalf(int64_t n) { return -Platform::Clock::FloorDiv(-n, 2); }
}  // namespace

const Platform::DateTime Util::UNIXSTART = Platform::DateTime(1970, 1, 1);

int64_t Util::GetTime() { return Platform::Clock::FloorDiv(Platform::Clock::UtcNowMilliseconds(), 1000); }

// Floor division matters before 1970: half a second before the epoch gives -1, where plain
// division would give 0.
int64_t Util::GetTimestampFromDateTime(const Platform::DateTime& dateTime) {
  const Platform::TimeSpan since = dateTime.ToUniversalTime() - UNIXSTART;
  return Platform::Clock::FloorDiv(since.ticks(), Platform::TimeSpan::TicksPerSecond);
}

Platform::Vector3 Util::GetPositionForGridIndex(int x, int y, float left, float top, float cubesize, float spacing) {
  return {left + (cubesize + spacing) * static_cast<float>(x) + cubesize / 2.0f,
          top - (cubesize + spacing) * static_cast<float>(y) - cubesize / 2.0f, 0.0f};
}

// Works on doubled 64-bit values so that halves stay exact and the doubling cannot overflow: range
// 4 around 10 gives ceil(17 / 2) = 9, and GetMaxForRange gives ceil(23 / 2) = 12.
int Util::GetMinForRange(int range, int center) {
  return static_cast<int>(CeilHalf(2 * static_cast<int64_t>(center) - (static_cast<int64_t>(range) - 1)));
}

int Util::GetMaxForRange(int range, int center) {
  return static_cast<int>(CeilHalf(2 * static_cast<int64_t>(center) + (static_cast<int64_t>(range) - 1)));
}

uint32_t Util::SwapEndianness(uint32_t x) {
  return (x >> 24) | ((x >> 8) & 0x0000FF00u) | ((x << 8) & 0x00FF0000u) | (x << 24);
}

}  // namespace TGAnalytics::SDK
