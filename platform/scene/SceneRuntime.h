#pragma once
// What the scene's objects ask of the engine that runs them: the current
// scene, the guarded lifecycle calls, their tasks and their destruction.
// The engine stands above the scene (it holds one), so the scene names these
// calls here and Engine.cpp answers them.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Task.h"

namespace Platform {

class Component;
class GameObject;
class Scene;

namespace SceneRuntime {
Scene& CurrentScene();
// Runs f and logs what escapes it, naming `what` (Engine::Guard).
void Guard(const std::string& what, const std::function<void()>& f);
TaskHandle StartTask(Component& owner, Task task);
void StopTask(TaskHandle handle);
void StopTasksOf(const Component& owner);
void RegisterRoot(std::shared_ptr<GameObject> object);
std::shared_ptr<GameObject> DetachRoot(GameObject* object);
void ScheduleDestroy(GameObject* object);
void ScheduleDestroy(Component* component);
void DestroyNow(GameObject* object);
}  // namespace SceneRuntime

}  // namespace Platform
