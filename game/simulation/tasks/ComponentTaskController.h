#pragma once
// Frame-stepped tasks of the game's services. The game runs its repeating
// timers (new orders, alarms) on its entry object, so they end with it; a
// service is handed the host as an ITaskController and never needs to know
// which object that is.
#include <functional>
#include <string>

#include "framework/core/events/TaskController.h"
#include "platform/scene/Scene.h"
#include "platform/core/Task.h"

namespace TarvellGames::Sowmere {

// Starts tasks on one scene component. Once the component is gone a start
// is refused with a console error (the task does not run) and a stop does nothing.
class ComponentTaskController : public Framework::TaskController::ITaskController {
 public:
  explicit ComponentTaskController(Platform::Ref<Platform::Component> host) : host_(std::move(host)) {}
  Platform::TaskHandle Start(Platform::Task task) override;
  void Stop(Platform::TaskHandle handle) override;

 private:
  Platform::Ref<Platform::Component> host_;
};

// Waits `seconds` of game time, runs `step`, and again, until stopped. What
// a step throws is logged as an error beginning with `failurePrefix`, and the
// task goes on with the next period.
Platform::Task RepeatEvery(float seconds, std::function<void()> step, std::string failurePrefix);

}  // namespace TarvellGames::Sowmere
