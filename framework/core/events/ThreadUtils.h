#pragma once
#include <functional>
#include <thread>

namespace TarvellGames::Framework::Threading {

class ThreadUtils {
 public:
  // Starts a thread that runs the action once and returns its handle at once.
  // Dropping the handle waits for the action to end (it never ends the
  // process); call detach() on it to let the action run on alone. What the
  // action throws is logged to the console, never left to end the process.
  [[nodiscard]] static std::jthread runOnThread(std::function<void()> action);
};

}  // namespace TarvellGames::Framework::Threading
