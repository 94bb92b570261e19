#pragma once
// The event SDK's own clock and arithmetic helpers. Only GetTime has callers;
// the rest is the SDK's general toolbox.
#include <cstdint>

#include "platform/core/DateTime.h"
#include "platform/core/Math.h"

namespace TGAnalytics::SDK {

struct Util {
  // 1970-01-01 00:00:00, the subtrahend of a UTC time.
  static const Platform::DateTime UNIXSTART;

  // Whole seconds since 1970-01-01 UTC, from the platform clock.
  static int64_t GetTime();
  // Whole seconds from UNIXSTART to the date-time converted to UTC (an
  // unspecified one counts as local), rounded down as GetTime does.
  static int64_t GetTimestampFromDateTime(const Platform::DateTime& dateTime);

  // The centre of cell (x, y) of a grid laid out rightwards and downwards from
  // (left, top).
  static Platform::Vector3 GetPositionForGridIndex(int x, int y, float left, float top, float cubesize, float spacing);
  // The first and last index of `range` cells centred on `center`: the ceiling
  // of center -/+ (range - 1) / 2, exact for every int.
  static int GetMinForRange(int range, int center);
  static int GetMaxForRange(int range, int center);
  // The four bytes in reverse order.
  static uint32_t SwapEndianness(uint32_t x);
};

}  // namespace TGAnalytics::SDK
