#pragma once
// What the game asks of the engine about the running application: the frame
// rate it aims at, whether the screen may dim while nobody touches it, and
// whether several touches count at once. Headless, these are kept for the
// host to show; the host steps its frames at its own rate.
namespace Platform {

class Application {
 public:
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;

  static inline int targetFrameRate = -1;
  // NeverSleep, SystemSetting, or seconds.
  static inline int sleepTimeout = SystemSetting;
  static inline bool multiTouchEnabled = true;
};

}  // namespace Platform
