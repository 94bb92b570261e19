/*
 * Stateless helpers: each result depends on the arguments alone, except for the clock reading and
 * the delayed call, which hands a coroutine to the framework's scene attachment.
 */
#include "game/simulation/values/Util.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "framework/core/events/SceneAttachment.h"
#include "platform/core/Clock.h"

namespace TarvellGames::Sowmere {

const Platform::DateTime Util::unixstart = Platform::DateTime(1970, 1, 1);

int64_t Util::GetTime() { return Platform::Clock::UtcNowMilliseconds() / 1000; }

int64_t Util::GetTimestampFromDateTime(const Platform::DateTime& dateTime) {
  Platform::TimeSpan since = dateTime.ToUniversalTime() - unixstart;
  return since.ticks() / Platform::TimeSpan::TicksPerSecond;
}

std::string Util::ColorToHex(const Platform::Color32& c) {
  char b[8];
  std::snprintf(b, sizeof b, "%02X%02X%02X", c.r, c.g, c.b);
  return b;
}

Platform::Color Util::HexToColor(const std::string& hex) {
  // Reads two digits starting at `at` and scales them to 0-1. In "FF8000" the pair at 2 is 8 * 16
  // + 0 = 128, giving about 0.502. The length is checked for each pair before it is read, and
  // characters after the sixth are ignored.
  auto byte = [&hex](size_t at) {
    if (hex.size() < at + 2) throw std::invalid_argument("'" + hex + "' is too short for a hex colour.");
    int v = 0;
    for (size_t i = at; i < at + 2; ++i) {
      char ch = hex[i];
      int d = (ch >= '0' && ch <= '9')   ? ch - '0'
              : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
              : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
                                         : -1;
      if (d < 0) throw std::invalid_argument("'" + hex + "' is not a hex colour.");
      v = v * 16 + d;
    }
    return static_cast<float>(v) / 255.0f;
  };
  float r = byte(0), g = byte(2), b = byte(4);
  return {r, g, b, 1.0f};
}

// The centre of a cell, with x growing to the right and y downwards from the top left corner. With
// left and top 0, cubesize 2 and spacing 1, cell (1, 1) lies at (4, -4).
Platform::Vector3 Util::GetPositionForGridIndex(int x, int y, float left, float top, float cubesize, float spacing) {
  return {left + (cubesize + spacing) * static_cast<float>(x) + cubesize / 2.0f,
          top - (cubesize + spacing) * static_cast<float>(y) - cubesize / 2.0f, 0.0f};
}

// First index of a run of `range` cells around the centre; GetMaxForRange gives the last,
// inclusive. Range 3 at 5 gives 4 to 6. Range 4 at 5 gives ceil(3.5) = 4 to ceil(6.5) = 7, so an
// even range has its extra cell on the high side.
int Util::GetMinForRange(int range, int center) {
  return static_cast<int>(std::ceil(static_cast<float>(center) - static_cast<float>(range - 1) * 0.5f));
}
int Util::GetMaxForRange(int range, int center) {
  return static_cast<int>(std::ceil(static_cast<float>(center) + static_cast<float>(range - 1) * 0.5f));
}

Platform::UI::Rect Util::GetScreen(const Platform::Camera& camera, float depth) {
  const Platform::Vector3 a = camera.ViewportToWorldPoint(Platform::Vector3(0.0f, 0.0f, depth));
  const Platform::Vector3 b = camera.ViewportToWorldPoint(Platform::Vector3(1.0f, 1.0f, depth));
  Platform::UI::Rect r;
  r.x = a.x;
  r.y = b.z;
  r.width = std::fabs(b.x - a.x);
  r.height = std::fabs(a.z - b.z);
  return r;
}

Platform::TaskHandle Util::DelayedCall(float delay, std::function<void()> action) {
  return Framework::SceneAttach::SceneAttachment::AttachTask(WaitOnAction(delay, std::move(action)));
}

// The action is taken by value so that the coroutine owns it across the wait; a reference could
// dangle by then. An empty action still waits, then does nothing.
Platform::Task Util::WaitOnAction(float delay, std::function<void()> action) {
  co_await Platform::WaitSeconds(delay);
  if (action) action();
}

}  // namespace TarvellGames::Sowmere
