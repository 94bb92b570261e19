/*
 * Runs an action on a new thread inside a wrapper that catches what it throws, since an exception
 * leaving a thread's function calls std::terminate.
 */
#include "framework/core/events/ThreadUtils.h"

#include <exception>

#include "platform/core/Console.h"

namespace TarvellGames::Framework::Threading {

std::jthread ThreadUtils::runOnThread(std::function<void()> action) {
  return std::jthread([action = std::move(action)] {
    // An empty action still starts a thread, which ends at once.
    if (!action) return;
    try {
      action();
    } catch (const std::exception& e) {
      Platform::Console::LogError(std::string("Exception in thread: ") + e.what());
    } catch (...) {
      Platform::Console::LogError("Exception in thread: unknown error");
    }
  });
}

}  // namespace TarvellGames::Framework::Threading
