#pragma once
// The framework's persistent scene object "_SceneAttachment": it survives scene
// changes and runs the framework's frame-stepped tasks (delays, HTTP requests,
// steps deferred by a frame). It also relays the frame step and the pause and
// resume notice to plain callbacks.
//
//   TaskHandle h = SceneAttachment::AttachTask(WaitAndCall(0.5f, std::move(done)));
//   SceneAttachment::KillTask(h);
#include <functional>
#include <utility>
#include <vector>

#include "framework/core/events/ListenerKey.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/core/Task.h"

namespace TarvellGames::Framework::SceneAttach {

class SceneAttachment : public Platform::Component {
 public:
  static constexpr const char* OBJECT_NAME = "_SceneAttachment";

  // The live component; creates the persistent object when there is none.
  static SceneAttachment& GetInstance();
  // The live component, or null (nothing is created).
  static SceneAttachment* Existing();

  // Starts the task on the persistent object; its first step runs at once.
  static Platform::TaskHandle AttachTask(Platform::Task task);
  // Stops the task; a finished or unknown task is ignored.
  static void KillTask(Platform::TaskHandle handle);

  // Append the callback unless a callback with the same key is there; a null
  // key gets a unique one. Returns the key that removes it.
  static ListenerKey AddPauseListener(std::function<void(bool)> callback, const ListenerKey& key = {});
  static ListenerKey AddUpdateListener(std::function<void()> callback, const ListenerKey& key = {});
  static void RemovePauseListener(const ListenerKey& key);
  static void RemoveUpdateListener(const ListenerKey& key);

  void Update() override;
  void OnApplicationPause(bool paused) override;

 private:
  std::vector<std::pair<ListenerKey, std::function<void(bool)>>> _pauseListeners;
  std::vector<std::pair<ListenerKey, std::function<void()>>> _updateListeners;
};

}  // namespace TarvellGames::Framework::SceneAttach
