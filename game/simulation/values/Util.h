#pragma once
// The game's general helpers: unix time, hex colours, grid arithmetic, a
// delayed call and a weighted random draw.
#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/DateTime.h"
#include "platform/graphics/Graphics.h"
#include "platform/core/Math.h"
#include "platform/core/OrderedMap.h"
#include "platform/core/Random.h"
#include "platform/core/Task.h"
#include "platform/ui/RectTransform.h"

namespace TarvellGames::Sowmere {

class Util {
 public:
  static constexpr int ONEMINUTE = 60;
  // 1970-01-01 00:00:00 without a time zone; only ever subtracted from a UTC time.
  static const Platform::DateTime unixstart;

  // Whole seconds from unixstart to now (UTC), truncated toward zero.
  static int64_t GetTime();
  // The date-time in UTC (unspecified counts as local), whole seconds since unixstart.
  static int64_t GetTimestampFromDateTime(const Platform::DateTime& dateTime);

  // Six upper-case hex digits, red, green, blue; alpha is not written.
  static std::string ColorToHex(const Platform::Color32& color);
  // Characters 0-1, 2-3, 4-5 as hex bytes red, green, blue, alpha 1; no "#".
  // std::invalid_argument for text that is too short or not hex.
  static Platform::Color HexToColor(const std::string& hex);

  static Platform::Vector3 GetPositionForGridIndex(int x, int y, float left, float top, float cubesize,
                                                   float spacing);
  static int GetMinForRange(int range, int center);
  static int GetMaxForRange(int range, int center);

  // What the camera sees at `depth`, from the world points of the viewport's
  // corners (0, 0) and (1, 1), A and B, taken in the x-z plane: x = A.x,
  // y = B.z (the top), width |B.x - A.x|, height |A.z - B.z|.
  static Platform::UI::Rect GetScreen(const Platform::Camera& camera, float depth);

  // A key drawn with probability proportional to its weight, walking the
  // entries in their order; the key type's empty value when nothing can be
  // drawn (no entries, or no positive weight). Weights below 0 count as 0.
  template <class K>
  static K weightedRandom(const Platform::OrderedMap<K, int>& weights) {
    int64_t sum = 0;
    for (const auto& [k, w] : weights)
      if (w > 0) sum += w;
    if (sum <= 0) return K{};
    int64_t r = Platform::Random::Range(0, static_cast<int>(sum > INT_MAX ? INT_MAX : sum));
    for (const auto& [k, w] : weights) {
      if (w <= 0) continue;
      r -= w;
      if (r < 0) return k;
    }
    return K{};
  }

  // Runs the action once after the delay in frame time, as a task of the
  // framework's persistent scene object; it never runs if that object is gone first.
  static Platform::TaskHandle DelayedCall(float delay, std::function<void()> action);
  // The task DelayedCall runs: waits the delay in frame time, then runs the action once.
  static Platform::Task WaitOnAction(float delay, std::function<void()> action);

  static std::string GetSystemRootDirectoryPath() { return ""; }
  static std::string GetSystemDataDirectoryPath() { return ""; }
  static int64_t GetAvailableBytes(const std::string& /*path*/) { return 0; }
};

}  // namespace TarvellGames::Sowmere
