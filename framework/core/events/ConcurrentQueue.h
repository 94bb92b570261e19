#pragma once
// A first-in-first-out queue shared between threads: every operation holds the
// queue's one lock for its whole duration and calls out to nothing meanwhile.
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace TarvellGames::Framework::Collections::Concurrent {

template <class T>
class ConcurrentQueue {
 public:
  ConcurrentQueue() = default;
  ConcurrentQueue(ConcurrentQueue&& o) {
    std::lock_guard<std::mutex> lock(o.syncLock_);
    queue_ = std::move(o.queue_);
  }
  ConcurrentQueue(const ConcurrentQueue&) = delete;
  ConcurrentQueue& operator=(const ConcurrentQueue&) = delete;

  int Count() const {
    std::lock_guard<std::mutex> lock(syncLock_);
    return static_cast<int>(queue_.size());
  }
  // The oldest item; throws std::logic_error "Queue empty." for an empty queue.
  T Peek() const {
    std::lock_guard<std::mutex> lock(syncLock_);
    if (queue_.empty()) throw std::logic_error("Queue empty.");
    return queue_.front();
  }
  void Enqueue(T item) {
    std::lock_guard<std::mutex> lock(syncLock_);
    queue_.push_back(std::move(item));
  }
  // Removes and returns the oldest item; throws like Peek for an empty queue.
  T Dequeue() {
    std::lock_guard<std::mutex> lock(syncLock_);
    if (queue_.empty()) throw std::logic_error("Queue empty.");
    T item = std::move(queue_.front());
    queue_.pop_front();
    return item;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(syncLock_);
    queue_.clear();
  }
  // The items, oldest first.
  std::vector<T> CopyToArray() const {
    std::lock_guard<std::mutex> lock(syncLock_);
    return std::vector<T>(queue_.begin(), queue_.end());
  }
  // A queue holding the values in their order; an empty one for null.
  static ConcurrentQueue InitFromArray(const std::vector<T>* values) {
    ConcurrentQueue q;
    if (values)
      for (const auto& v : *values) q.queue_.push_back(v);
    return q;
  }
  static ConcurrentQueue InitFromArray(const std::vector<T>& values) { return InitFromArray(&values); }

 private:
  mutable std::mutex syncLock_;
  std::deque<T> queue_;
};

}  // namespace TarvellGames::Framework::Collections::Concurrent
