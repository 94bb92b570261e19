#pragma once
// The event SDK's own scene object ("_tarvell_analytics", kept across scene
// changes): it relays the engine's pause and quit notices to the facade and
// runs the SDK's frame-stepped tasks (uploads, the buffer's send task).
#include <functional>
#include <memory>
#include <string>

#include "framework/analytics/sdk/TAConfig.h"
#include "framework/core/events/TaskController.h"
#include "platform/scene/Scene.h"
#include "platform/core/Task.h"

namespace TGAnalytics::SDK {

class SceneAdapter : public Platform::Component {
 public:
  SceneAdapter& Configurate(SDK::Mode mode);
  void AddListeners(std::function<void(bool)> onPause, std::function<void()> onApplicationQuit);
  void RemoveListeners();
  Platform::TaskHandle AttachCoroutine(Platform::Task task);

  void Awake() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // Runs tasks on the adapter while it lives; a task given after it went is dropped.
  std::shared_ptr<TarvellGames::Framework::TaskController::ITaskController> taskController();

 private:
  SDK::Mode m_mode = SDK::Mode::DEBUG;
  std::function<void(bool)> m_onPause;
  std::function<void()> m_onApplicationQuit;
};

}  // namespace TGAnalytics::SDK
