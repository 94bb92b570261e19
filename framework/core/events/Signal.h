#pragma once
// A list of handlers that can be added and removed from any thread (each change
// is atomic) and raised with a snapshot, so a handler may remove itself.
//
//   notifier.OnApplicationPauseStatus.Add([](bool paused) { ... }, ListenerKey(this));
//   notifier.OnApplicationPauseStatus.Remove(ListenerKey(this));
#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/core/events/ListenerKey.h"
#include "platform/core/Event.h"

namespace TarvellGames::Framework::Core::EventSystem {

template <class... Args>
class Signal {
 public:
  using Handler = std::function<void(Args...)>;

  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  // Adds the handler under the key (a new unique key when none is given) and returns the key.
  ListenerKey Add(Handler handler, const ListenerKey& key = {}) {
    const ListenerKey k = key.IsNull() ? ListenerKey::Unique() : key;
    if (!handler) return k;
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->handlers.push_back({k, std::make_shared<Handler>(std::move(handler))});
    return k;
  }
  Platform::Subscription AddScoped(Handler handler) {
    const ListenerKey k = Add(std::move(handler));
    std::weak_ptr<State> state = state_;
    return Platform::Subscription([state, k] {
      if (auto s = state.lock()) RemoveFrom(*s, k);
    });
  }
  // Removes the most recent handler added under the key.
  void Remove(const ListenerKey& key) { RemoveFrom(*state_, key); }

  void Invoke(Args... args) const {
    std::vector<std::shared_ptr<Handler>> snapshot;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      for (const auto& [k, h] : state_->handlers) snapshot.push_back(h);
    }
    for (const auto& h : snapshot) (*h)(args...);
  }

  bool HasListeners() const { return Count() > 0; }
  size_t Count() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->handlers.size();
  }

 private:
  struct State {
    std::mutex mutex;
    std::vector<std::pair<ListenerKey, std::shared_ptr<Handler>>> handlers;
  };
  static void RemoveFrom(State& s, const ListenerKey& key) {
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto it = s.handlers.rbegin(); it != s.handlers.rend(); ++it)
      if (it->first == key) {
        s.handlers.erase(std::next(it).base());
        return;
      }
  }
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace TarvellGames::Framework::Core::EventSystem
