/*
 * Relays the engine's pause and quit notices to the registered listeners and runs the SDK's tasks
 * on a scene object that outlives scene changes. AddListeners installs the two callbacks and
 * RemoveListeners clears them, after which notices go nowhere. Code that needs a task controller
 * gets one that refers to this component without owning it.
 */
#include "framework/analytics/sdk/SceneAdapter.h"

#include "platform/core/Console.h"

namespace TGAnalytics::SDK {

namespace {

class AdapterTaskController : public TarvellGames::Framework::TaskController::ITaskController {
 public:
  explicit AdapterTaskController(Platform::Ref<SceneAdapter> adapter) : adapter_(std::move(adapter)) {}
  Platform::TaskHandle Start(Platform::Task task) override {
    // The reference is resolved on each call, because a holder of this controller may outlast the
    // scene object. Once the component is gone, the task is dropped and an empty handle returned.
    if (auto* live = adapter_.get()) return live->AttachCoroutine(std::move(task));
    return {};
  }
  void Stop(Platform::TaskHandle handle) override {
    if (auto* live = adapter_.get()) live->StopTask(handle);
  }

 private:
  Platform::Ref<SceneAdapter> adapter_;
};

}  // namespace

SceneAdapter& SceneAdapter::Configurate(SDK::Mode mode) {
  m_mode = mode;
  return *this;
}

void SceneAdapter::AddListeners(std::function<void(bool)> onPause, std::function<void()> onApplicationQuit) {
  // There is one slot for each notice, so a second call replaces the earlier listeners.
  m_onPause = std::move(onPause);
  m_onApplicationQuit = std::move(onApplicationQuit);
  if (m_mode == SDK::Mode::DEBUG) Platform::Console::Log("[TA, SceneAdapter] Added listeners.");
}

void SceneAdapter::RemoveListeners() {
  m_onPause = nullptr;
  m_onApplicationQuit = nullptr;
  if (m_mode == SDK::Mode::DEBUG) Platform::Console::Log("[TA, SceneAdapter] Removing listeners.");
}

Platform::TaskHandle SceneAdapter::AttachCoroutine(Platform::Task task) { return StartTask(std::move(task)); }

void SceneAdapter::Awake() { Platform::GameObject::DontDestroyOnLoad(&gameObject()); }

void SceneAdapter::OnApplicationPause(bool paused) {
  if (m_mode == SDK::Mode::DEBUG)
    Platform::Console::Log(std::string("[TA, SceneAdapter] Pause Received: ") + (paused ? "True" : "False"));
  if (auto onPause = m_onPause) onPause(paused);
}

void SceneAdapter::OnApplicationQuit() {
  if (m_mode == SDK::Mode::DEBUG) Platform::Console::Log("[TA, SceneAdapter] Quit Received.");
  // Works on a copy, because the quit listener ends in RemoveListeners, which clears the member
  // while the function is still running.
  if (auto onQuit = m_onApplicationQuit) onQuit();
}

std::shared_ptr<TarvellGames::Framework::TaskController::ITaskController> SceneAdapter::taskController() {
  return std::make_shared<AdapterTaskController>(ref<SceneAdapter>());
}

}  // namespace TGAnalytics::SDK
