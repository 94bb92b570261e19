#pragma once
// Synchronous signals of the entity-component layer. Subscribing returns a
// Connection; dropping (or disconnecting) it removes the listener, and a
// Connection that outlives its signal is harmless. Listeners run in the order
// they subscribed; one removed during a dispatch is not called after that.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Platform::Ecs {

namespace Detail {
struct SlotBase {
  bool connected = true;
  virtual ~SlotBase() = default;
};
struct SlotList {
  std::vector<std::shared_ptr<SlotBase>> slots;
  void Prune() {
    std::erase_if(slots, [](const std::shared_ptr<SlotBase>& s) { return !s->connected; });
  }
};
}  // namespace Detail

class Connection {
 public:
  Connection() = default;
  Connection(std::weak_ptr<Detail::SlotList> list, std::weak_ptr<Detail::SlotBase> slot)
      : list_(std::move(list)), slot_(std::move(slot)) {}
  ~Connection() { Disconnect(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& o) noexcept : list_(std::move(o.list_)), slot_(std::move(o.slot_)) {}
  Connection& operator=(Connection&& o) noexcept {
    if (this != &o) {
      Disconnect();
      list_ = std::move(o.list_);
      slot_ = std::move(o.slot_);
    }
    return *this;
  }

  void Disconnect() {
    if (auto s = slot_.lock()) {
      s->connected = false;
      if (auto l = list_.lock()) l->Prune();
    }
    slot_.reset();
    list_.reset();
  }
  bool connected() const {
    auto s = slot_.lock();
    return s && s->connected && !list_.expired();
  }

 private:
  std::weak_ptr<Detail::SlotList> list_;
  std::weak_ptr<Detail::SlotBase> slot_;
};

template <class... Args>
class Signal {
 public:
  using Listener = std::function<void(Args...)>;

  Signal() : list_(std::make_shared<Detail::SlotList>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  [[nodiscard]] Connection Subscribe(Listener listener) {
    auto slot = std::make_shared<Slot>();
    slot->fn = std::move(listener);
    list_->slots.push_back(slot);
    return Connection(list_, slot);
  }

  void Dispatch(Args... args) const {
    if (list_->slots.empty()) return;
    // A snapshot, so that listeners may subscribe or unsubscribe while it runs.
    auto snapshot = list_->slots;
    for (const auto& s : snapshot)
      if (s->connected) static_cast<Slot&>(*s).fn(args...);
  }

  size_t size() const { return list_->slots.size(); }
  void Clear() {
    for (auto& s : list_->slots) s->connected = false;
    list_->slots.clear();
  }

 private:
  struct Slot : Detail::SlotBase {
    Listener fn;
  };
  std::shared_ptr<Detail::SlotList> list_;
};

}  // namespace Platform::Ecs
