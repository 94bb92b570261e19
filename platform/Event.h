#pragma once
// A multicast event with listener handles, and the RAII subscription that
// removes a listener when its owner goes away.
//
//   Platform::Event<int> changed;
//   Platform::Subscription s = changed.Subscribe([](int v) { ... });
//   changed.Invoke(3);   // listeners run in the order added
//   // s going out of scope removes the listener
//
// A listener removed while the event is being raised is not called any more,
// also in the raise that is under way; one added meanwhile runs from the next
// raise on. A subscription outliving its event does nothing when cancelled.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Platform {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, {})) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Cancel();
      cancel_ = std::exchange(o.cancel_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Cancel(); }

  void Cancel() {
    if (auto c = std::exchange(cancel_, {})) c();
  }
  // Keeps the listener registered for good.
  void Release() { cancel_ = {}; }
  bool active() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

template <class... Args>
class Event {
 public:
  using Id = uint64_t;
  using Listener = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Adds a listener and returns its id (never 0).
  Id Add(Listener fn) {
    auto slot = std::make_shared<Slot>();
    slot->id = state_->next++;
    slot->fn = std::move(fn);
    state_->slots.push_back(slot);
    return slot->id;
  }

  // Removes the listener with this id; false when there is none.
  bool Remove(Id id) { return RemoveFrom(*state_, id); }

  // Adds a listener that is removed when the returned subscription ends.
  [[nodiscard]] Subscription Subscribe(Listener fn) {
    const Id id = Add(std::move(fn));
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id] {
      if (auto s = weak.lock()) RemoveFrom(*s, id);
    });
  }

  void Clear() {
    for (auto& s : state_->slots) s->removed = true;
    state_->slots.clear();
  }

  size_t count() const { return state_->slots.size(); }
  bool hasListeners() const { return !state_->slots.empty(); }

  void Invoke(Args... args) const {
    auto snapshot = state_->slots;  // listeners added meanwhile wait for the next raise
    for (auto& slot : snapshot)
      if (!slot->removed) slot->fn(args...);
  }

 private:
  struct Slot {
    Id id = 0;
    Listener fn;
    bool removed = false;
  };
  struct State {
    std::vector<std::shared_ptr<Slot>> slots;
    Id next = 1;
  };

  static bool RemoveFrom(State& s, Id id) {
    for (auto it = s.slots.begin(); it != s.slots.end(); ++it)
      if ((*it)->id == id) {
        (*it)->removed = true;
        s.slots.erase(it);
        return true;
      }
    return false;
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace Platform
