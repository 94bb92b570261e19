/*
 * Runs timed tasks on a host component that may disappear first: Start then logs and returns an
 * empty handle, and Stop does nothing.
 */
#include "game/simulation/tasks/ComponentTaskController.h"

#include <exception>

#include "platform/core/Console.h"

namespace TarvellGames::Sowmere {

Platform::TaskHandle ComponentTaskController::Start(Platform::Task task) {
  if (Platform::Component* host = host_.get()) return host->StartTask(std::move(task));
  Platform::Console::LogError("[Tasks] The object that runs the game's timers is gone; a task was not started.");
  return {};
}

void ComponentTaskController::Stop(Platform::TaskHandle handle) {
  if (Platform::Component* host = host_.get()) host->StopTask(handle);
}

// Waits before the first step. A step that throws is logged and the loop carries on, so it ends
// only when the task is stopped from outside.
Platform::Task RepeatEvery(float seconds, std::function<void()> step, std::string failurePrefix) {
  for (;;) {
    co_await Platform::WaitSeconds(seconds);
    try {
      step();
    } catch (const std::exception& e) {
      Platform::Console::LogError(failurePrefix + e.what());
    } catch (...) {
      Platform::Console::LogError(failurePrefix + "unknown failure");
    }
  }
}

}  // namespace TarvellGames::Sowmere
