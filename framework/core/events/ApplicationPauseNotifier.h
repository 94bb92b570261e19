#pragma once
#include "framework/core/events/Signal.h"
#include "platform/scene/Scene.h"

// A scene component that raises OnApplicationPauseStatus(true) when the
// application is paused and (false) when it resumes. Adding and removing
// handlers is atomic.
class ApplicationPauseNotifier : public Platform::Component {
 public:
  TarvellGames::Framework::Core::EventSystem::Signal<bool> OnApplicationPauseStatus;

  void OnApplicationPause(bool paused) override {
    if (OnApplicationPauseStatus.HasListeners()) OnApplicationPauseStatus.Invoke(paused);
  }
};
