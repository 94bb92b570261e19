#pragma once
// The process-wide dispatcher of named events with a payload dictionary.
// Listeners of a name run from the last added to the first; a one-shot
// listener is removed after its call. Subscribing returns the listener's
// reference (a GUID text), which removes it again:
//
//   std::string ref = EventDispatcher::AddEventListener("gdpr-consent-change",
//       [](const std::string&, const EventPayload* payload) { ... }, false);
//   EventDispatcher::RemoveEventListener("gdpr-consent-change", ref);
//
// or, for an object that must stop listening when it dies, hold a Platform::Subscription:
//   Platform::Subscription s = EventDispatcher::AddScopedEventListener("tgapp-init-complete", cb, true);
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "framework/core/events/ListenerKey.h"
#include "platform/core/Event.h"

namespace TarvellGames::Framework::Core::EventSystem {

using EventPayload = std::unordered_map<std::string, std::any>;
// (event name, payload or null)
using EventDispatchAction = std::function<void(const std::string& eventType, const EventPayload* eventPayload)>;

// One subscription.
struct EventLisenerData {
  EventLisenerData() = default;
  EventLisenerData(std::string eventType, EventDispatchAction callback, std::string listenerRef, bool dispatchOnce,
                   ListenerKey key = {})
      : EventType(std::move(eventType)),
        DispatchCallback(std::move(callback)),
        ListenerRef(std::move(listenerRef)),
        DispatchOnce(dispatchOnce),
        Key(std::move(key)) {}

  std::string EventType;
  EventDispatchAction DispatchCallback;
  std::string ListenerRef;
  bool DispatchOnce = false;
  // The subscriber's own key, for removal "by callback"; null when none was given.
  ListenerKey Key;
};

class EventDispatcher {
 public:
  // The new listener's reference, or "" (and nothing subscribed) for an empty
  // name or an empty callback.
  static std::string AddEventListener(const std::string& eventType, EventDispatchAction callback, bool dispatchOnce,
                                      const ListenerKey& key = {});
  // As AddEventListener; the subscription ends when the returned object does.
  static Platform::Subscription AddScopedEventListener(const std::string& eventType, EventDispatchAction callback,
                                             bool dispatchOnce = false);

  // Removes the listener with that reference; nothing for unknown names or references.
  static void RemoveEventListener(const std::string& eventType, const std::string& listenerRef);
  // Removes the first listener (in subscription order) with that key.
  static void RemoveEventListener(const std::string& eventType, const ListenerKey& key);

  // Calls the name's listeners from the last added to the first. Listeners
  // added meanwhile wait for the next dispatch; listeners removed meanwhile are
  // not called. An exception from a listener ends the dispatch and reaches the
  // caller (a one-shot listener that threw stays subscribed).
  static void DispatchEvent(const std::string& eventType, const EventPayload* eventPayload = nullptr);
  static void DispatchEvent(const std::string& eventType, const EventPayload& eventPayload) {
    DispatchEvent(eventType, &eventPayload);
  }

  static int EventListenerCountByType(const std::string& eventType);

  // Forgets every listener. Only for test isolation.
  static void ResetForTests();
};

}  // namespace TarvellGames::Framework::Core::EventSystem
