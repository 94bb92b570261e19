#pragma once
// Starts and stops frame-stepped tasks for a service that must not know where
// they run; the implementation runs them on the persistent "_SceneAttachment".
#include "platform/core/Task.h"

namespace TarvellGames::Framework::TaskController {

class ITaskController {
 public:
  virtual ~ITaskController() = default;
  virtual Platform::TaskHandle Start(Platform::Task task) = 0;
  virtual void Stop(Platform::TaskHandle handle) = 0;
};

class TaskControllerImpl : public ITaskController {
 public:
  Platform::TaskHandle Start(Platform::Task task) override;
  void Stop(Platform::TaskHandle handle) override;
};

}  // namespace TarvellGames::Framework::TaskController
