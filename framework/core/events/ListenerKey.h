#pragma once
// Identifies a subscription so that it can be found again: "remove this
// callback" becomes "remove the listener with this key". A subscriber names
// itself (the receiving object and, when it subscribes several operations,
// the operation), or takes the unique key that an Add call returns.
//
//   broadcaster.AddListener(key, ListenerKey(this, "OnWrite"), cb);
//   broadcaster.RemoveListener(key, ListenerKey(this, "OnWrite"));
#include <atomic>
#include <cstdint>
#include <string>

class ListenerKey {
 public:
  // The null key: it matches no listener.
  ListenerKey() = default;
  explicit ListenerKey(const void* receiver, std::string operation = {})
      : receiver_(receiver), operation_(std::move(operation)) {}

  // A key equal to no other key made before or after.
  static ListenerKey Unique() {
    static std::atomic<uint64_t> next{1};
    ListenerKey k;
    k.serial_ = next.fetch_add(1, std::memory_order_relaxed);
    return k;
  }

  bool IsNull() const { return receiver_ == nullptr && serial_ == 0; }
  bool operator==(const ListenerKey&) const = default;

 private:
  const void* receiver_ = nullptr;
  std::string operation_;
  uint64_t serial_ = 0;
};
