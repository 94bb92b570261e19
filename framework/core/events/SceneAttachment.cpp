/*
 * Creates the persistent scene object on first need and finds it again through weak references at
 * file scope. Starting a task or adding a callback goes through GetInstance, which builds the
 * object when it is missing, while stopping and removing act only on a live one. The frame step
 * and the pause notice reach the callbacks through copies of the lists.
 */
#include "framework/core/events/SceneAttachment.h"

#include <algorithm>

#include "platform/core/FrameCaches.h"

namespace TarvellGames::Framework::SceneAttach {

namespace {
// Weak references: they read as null once the engine destroyed the object.
Platform::Ref<SceneAttachment> _instance;
Platform::Ref<Platform::GameObject> _container;
}  // namespace

SceneAttachment* SceneAttachment::Existing() { return _instance.get(); }

SceneAttachment& SceneAttachment::GetInstance() {
  if (auto* live = _instance.get()) return *live;
  // The object can outlive its component; destroying the leftover first keeps a second object of
  // the same name from standing beside it.
  if (auto* leftover = _container.get()) Platform::GameObject::Destroy(leftover);
  auto& container = Platform::GameObject::Create(OBJECT_NAME);
  Platform::GameObject::DontDestroyOnLoad(&container);
  auto& component = container.AddComponent<SceneAttachment>();
  _container = container.ref();
  _instance = component.ref<SceneAttachment>();
  return component;
}

Platform::TaskHandle SceneAttachment::AttachTask(Platform::Task task) {
  return GetInstance().StartTask(std::move(task));
}

void SceneAttachment::KillTask(Platform::TaskHandle handle) {
  if (!handle) return;
  if (auto* live = _instance.get()) live->StopTask(handle);
}

ListenerKey SceneAttachment::AddPauseListener(std::function<void(bool)> callback, const ListenerKey& key) {
  const ListenerKey k = key.IsNull() ? ListenerKey::Unique() : key;
  if (!callback) return k;
  auto& list = GetInstance()._pauseListeners;
  if (std::none_of(list.begin(), list.end(), [&](auto& e) { return e.first == k; }))
    list.emplace_back(k, std::move(callback));
  return k;
}

ListenerKey SceneAttachment::AddUpdateListener(std::function<void()> callback, const ListenerKey& key) {
  const ListenerKey k = key.IsNull() ? ListenerKey::Unique() : key;
  if (!callback) return k;
  auto& instance = GetInstance();
  auto& list = instance._updateListeners;
  if (std::none_of(list.begin(), list.end(), [&](auto& e) { return e.first == k; }))
    list.emplace_back(k, std::move(callback));
  // Update may have put the component to rest while the list was empty; without this call a
  // listener added later would not run.
  instance.Wake();
  return k;
}

void SceneAttachment::RemovePauseListener(const ListenerKey& key) {
  if (auto* live = _instance.get()) {
    auto& list = live->_pauseListeners;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& e) { return e.first == key; }), list.end());
  }
}

void SceneAttachment::RemoveUpdateListener(const ListenerKey& key) {
  if (auto* live = _instance.get()) {
    auto& list = live->_updateListeners;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& e) { return e.first == key; }), list.end());
  }
}

void SceneAttachment::Update() {
  // Without update listeners it rests until one is added.
  if (_updateListeners.empty()) {
    // With the frame caches off the component stays awake and just repeats the empty check.
    if (Platform::FrameCaches::on) Rest();
    return;
  }
  // A listener removed by an earlier callback is still called in this pass: with A and B listed, A
  // removing B leaves B in the copy. One added now first runs at the next Update.
  const auto listeners = _updateListeners;  // a callback may add or remove listeners
  for (const auto& [key, callback] : listeners) callback();
}

void SceneAttachment::OnApplicationPause(bool paused) {
  if (_pauseListeners.empty()) return;
  const auto listeners = _pauseListeners;
  for (const auto& [key, callback] : listeners) callback(paused);
}

}  // namespace TarvellGames::Framework::SceneAttach
