#pragma once
#include <functional>
#include <thread>

namespace TarvellGames::Framework::Threading {

class ThreadUtils {
 public:
  // Starts a thread that runs the action once and returns it at once; the
  // caller joins it. What the action throws is logged to the console, never
  // left to end the process.
  static std::thread runOnThread(std::function<void()> action);
};

}  // namespace TarvellGames::Framework::Threading
