#pragma once
// The service shell of the mobile analytics and remote-configuration SDK: it
// exposes a broadcaster for the SDK's start-up outcome and otherwise does
// nothing on this platform.
#include <string>

#include "framework/core/events/EventBroadcaster.h"
#include "framework/core/services/AbstractService.h"
#include "framework/core/services/IService.h"

namespace TarvellGames::Framework::Services::RemoteSdk {

enum class RemoteSdkEventType : int32_t {
  Initialized = 0,
  InitializationError = 1,
};

class RemoteSdkEvent {
 public:
  explicit RemoteSdkEvent(RemoteSdkEventType eventType) : EventType(eventType) {}
  virtual ~RemoteSdkEvent() = 0;

  RemoteSdkEventType EventType;
};
inline RemoteSdkEvent::~RemoteSdkEvent() = default;

class RemoteSdkInitializationErrorEvent : public RemoteSdkEvent {
 public:
  explicit RemoteSdkInitializationErrorEvent(std::string dependencyStatus)
      : RemoteSdkEvent(RemoteSdkEventType::InitializationError), DependencyStatus(std::move(dependencyStatus)) {}

  std::string DependencyStatus;
};

class IRemoteSdkService : public virtual IService, public IListenable<RemoteSdkEventType> {};

class RemoteSdkService : public AbstractService, public IRemoteSdkService {
 public:
  RemoteSdkService() : AbstractService(nullptr) {}

  void Awake() override {}
  void Start() override {}
  void Destroy() override {}
  EventBroadcaster<RemoteSdkEventType>& Broadcaster() override { return _broadcaster; }

 private:
  EventBroadcaster<RemoteSdkEventType> _broadcaster;
};

}  // namespace TarvellGames::Framework::Services::RemoteSdk
