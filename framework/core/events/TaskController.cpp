/*
 * Both calls go straight to static functions of SceneAttachment, so the class holds no state, and
 * a stop never creates the scene object.
 */
#include "framework/core/events/TaskController.h"

#include "framework/core/events/SceneAttachment.h"

namespace TarvellGames::Framework::TaskController {

Platform::TaskHandle TaskControllerImpl::Start(Platform::Task task) {
  return SceneAttach::SceneAttachment::AttachTask(std::move(task));
}

void TaskControllerImpl::Stop(Platform::TaskHandle handle) { SceneAttach::SceneAttachment::KillTask(handle); }

}  // namespace TarvellGames::Framework::TaskController
