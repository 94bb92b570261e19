#pragma once
// A per-object listener table keyed by an event key; the persistency service
// and its stores announce writes through it. Listeners of a key run in
// subscription order; a key given at subscription keeps a listener from being
// added twice and removes it again.
//
//   ListenerKey k = service->Broadcaster().AddListener(std::string("player"),
//       [](const std::string& key, const std::any& value) { ... });
//   service->Broadcaster().RemoveListener(std::string("player"), k);
#include <algorithm>
#include <any>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/core/events/ListenerKey.h"
#include "platform/core/Event.h"

template <class TEventKey>
class EventBroadcaster {
 public:
  using Callback = std::function<void(const TEventKey& eventKey, const std::any& optionalData)>;

  EventBroadcaster() = default;
  EventBroadcaster(const EventBroadcaster&) = delete;
  EventBroadcaster& operator=(const EventBroadcaster&) = delete;

  // Appends the callback under a new unique key, which it returns.
  ListenerKey AddListener(const TEventKey& eventType, Callback callBack) {
    return AddListener(eventType, ListenerKey::Unique(), std::move(callBack));
  }
  // Appends the callback unless the key's list already holds a listener with
  // this listener key (the list is then unchanged). Returns the listener key.
  ListenerKey AddListener(const TEventKey& eventType, const ListenerKey& key, Callback callBack) {
    if (!callBack || key.IsNull()) return key;
    auto& list = (*listeners_)[eventType];
    for (const auto& e : list)
      if (e->key == key) return key;
    list.push_back(std::make_shared<Entry>(Entry{key, std::move(callBack)}));
    return key;
  }
  // As AddListener; the listener is removed when the returned object ends.
  Platform::Subscription AddScopedListener(const TEventKey& eventType, Callback callBack) {
    const ListenerKey key = AddListener(eventType, std::move(callBack));
    std::weak_ptr<Table> table = listeners_;
    return Platform::Subscription([table, eventType, key] {
      if (auto t = table.lock()) Remove(*t, eventType, key);
    });
  }

  // Removes the listener with that key, if any.
  void RemoveListener(const TEventKey& eventType, const ListenerKey& key) { Remove(*listeners_, eventType, key); }

  // Calls the key's listeners in subscription order with (eventType, optionalData).
  // A listener removed meanwhile is not called; one added meanwhile waits for the next call.
  void FireListeners(const TEventKey& eventType, const std::any& optionalData = {}) {
    std::shared_ptr<Table> table = listeners_;  // a listener may reset the table
    auto it = table->find(eventType);
    if (it == table->end()) return;
    const auto snapshot = it->second;
    for (const auto& e : snapshot)
      if (!e->removed) e->callBack(eventType, optionalData);
  }

  void ResetListeners() {
    for (auto& [k, list] : *listeners_)
      for (auto& e : list) e->removed = true;
    listeners_ = std::make_shared<Table>();
  }

  size_t ListenerCount(const TEventKey& eventType) const {
    auto it = listeners_->find(eventType);
    return it == listeners_->end() ? 0 : it->second.size();
  }

 private:
  struct Entry {
    ListenerKey key;
    Callback callBack;
    bool removed = false;
  };
  using Table = std::unordered_map<TEventKey, std::vector<std::shared_ptr<Entry>>>;

  static void Remove(Table& table, const TEventKey& eventType, const ListenerKey& key) {
    auto it = table.find(eventType);
    if (it == table.end()) return;
    auto& list = it->second;
    auto e = std::find_if(list.begin(), list.end(), [&](auto& entry) { return entry->key == key; });
    if (e == list.end()) return;
    (*e)->removed = true;
    list.erase(e);
  }

  std::shared_ptr<Table> listeners_ = std::make_shared<Table>();
};

// An object that exposes its broadcaster.
template <class TEventKey>
class IListenable {
 public:
  virtual ~IListenable() = default;
  virtual EventBroadcaster<TEventKey>& Broadcaster() = 0;
};

// Forwards to the broadcaster of any listenable object.
class ListenableExtensions {
 public:
  template <class T>
  static ListenerKey AddListener(IListenable<T>& self, const T& eventType,
                                 typename EventBroadcaster<T>::Callback callBack) {
    return self.Broadcaster().AddListener(eventType, std::move(callBack));
  }
  template <class T>
  static ListenerKey AddListener(IListenable<T>& self, const T& eventType, const ListenerKey& key,
                                 typename EventBroadcaster<T>::Callback callBack) {
    return self.Broadcaster().AddListener(eventType, key, std::move(callBack));
  }
  template <class T>
  static void RemoveListener(IListenable<T>& self, const T& eventType, const ListenerKey& key) {
    self.Broadcaster().RemoveListener(eventType, key);
  }
  template <class T>
  static void FireListeners(IListenable<T>& self, const T& eventType, const std::any& optionalData = {}) {
    self.Broadcaster().FireListeners(eventType, optionalData);
  }
  template <class T>
  static void ResetListeners(IListenable<T>& self) {
    self.Broadcaster().ResetListeners();
  }
};
