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

class [[nodiscard]] Subscription {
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
  // Destroyed by one of its listeners, the event's state lives on until the raise ends.
  ~Event() {
    if (state_->raising > 0) state_->self = state_;
  }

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
    if (state_->raising > 0)
      state_->swept = true;
    else
      state_->slots.clear();
  }

  size_t count() const {
    if (!state_->swept) return state_->slots.size();
    size_t n = 0;
    for (auto& s : state_->slots) n += s->removed ? 0 : 1;
    return n;
  }
  bool hasListeners() const { return count() > 0; }

  // Walks the listeners in place: ones added meanwhile sit past the count taken
  // at the start, ones removed meanwhile are only flagged until the outermost
  // raise ends, so a raise allocates nothing. It takes no share of the state
  // either (events are raised for every component change): see ~Event.
  void Invoke(Args... args) const {
    if (state_->slots.empty()) return;
    State& s = *state_;
    Raising raising{s};
    const size_t n = s.slots.size();
    for (size_t i = 0; i < n; ++i) {
      Slot* slot = s.slots[i].get();
      if (!slot->removed) slot->fn(args...);
    }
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
    int raising = 0;     // raises under way
    bool swept = false;  // flagged slots wait for the end of the outermost raise
    std::shared_ptr<State> self;  // set when the event went during a raise
  };
  struct Raising {
    State& s;
    explicit Raising(State& state) : s(state) { ++s.raising; }
    ~Raising() {
      if (--s.raising > 0) return;
      if (s.self) {
        const std::shared_ptr<State> last = std::move(s.self);  // the state goes with it
        return;
      }
      if (!s.swept) return;
      s.swept = false;
      std::erase_if(s.slots, [](const std::shared_ptr<Slot>& slot) { return slot->removed; });
    }
    Raising(const Raising&) = delete;
    Raising& operator=(const Raising&) = delete;
  };

  static bool RemoveFrom(State& s, Id id) {
    for (auto it = s.slots.begin(); it != s.slots.end(); ++it)
      if ((*it)->id == id && !(*it)->removed) {
        (*it)->removed = true;
        if (s.raising > 0)
          s.swept = true;
        else
          s.slots.erase(it);
        return true;
      }
    return false;
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace Platform
