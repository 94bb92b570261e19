#pragma once
// Frame-stepped tasks, written as C++20 coroutines:
//
//   Platform::Task Blink(Platform::GameObject* go) {
//     co_await Platform::WaitSeconds(0.5f);   // game time
//     go->SetActive(false);
//     co_await Platform::NextFrame();
//   }
//   auto handle = component.StartTask(Blink(&go));
//
// A task runs on the engine's main thread, up to its first wait, as soon as it
// is started; afterwards the engine resumes it in the frame phase its wait
// belongs to. A task is owned by a component and ends with it. Awaiting another
// Task runs that one as a step of this one.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace Platform {

enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, SecondsRealtime, Until };

class Task {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0.0;          // target time for the two second-waits
    int64_t setAtFrame = 0;      // the frame in which the wait began
    std::function<bool()> predicate;
    std::coroutine_handle<promise_type> child;   // the task this one awaits
    std::coroutine_handle<promise_type> parent;  // the task awaiting this one
    std::exception_ptr error;

    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() {
    if (handle_) handle_.destroy();
  }

  bool valid() const { return static_cast<bool>(handle_); }
  Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a task runs it as a nested step.
  struct Awaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(Handle parent);
    void await_resume();
    ~Awaiter() {
      if (child) child.destroy();
    }
  };
  Awaiter operator co_await() && { return Awaiter{release()}; }

 private:
  Handle handle_;
};

// Identifies a started task; value 0 is "no task".
struct TaskHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TaskHandle&) const = default;
};

namespace detail {
// Records a wait on the awaiting coroutine; the scheduler checks it each frame.
void SetWait(Task::promise_type& p, WaitKind kind, double seconds, std::function<bool()> pred);
}

struct WaitAwaiterBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};

// Resumes in the next frame, after the updates.
struct NextFrame : WaitAwaiterBase {
  void await_suspend(Task::Handle h) { detail::SetWait(h.promise(), WaitKind::NextFrame, 0, {}); }
};

// Resumes at the end of the current frame, after every update and late update.
struct EndOfFrame : WaitAwaiterBase {
  void await_suspend(Task::Handle h) { detail::SetWait(h.promise(), WaitKind::EndOfFrame, 0, {}); }
};

// Waits for scaled game time: a time scale of 0 holds the task.
struct WaitSeconds : WaitAwaiterBase {
  float seconds;
  explicit WaitSeconds(float s) : seconds(s) {}
  void await_suspend(Task::Handle h) { detail::SetWait(h.promise(), WaitKind::Seconds, seconds, {}); }
};

// Waits for unscaled time: runs on while the game time is stopped.
struct WaitSecondsRealtime : WaitAwaiterBase {
  float seconds;
  explicit WaitSecondsRealtime(float s) : seconds(s) {}
  void await_suspend(Task::Handle h) {
    detail::SetWait(h.promise(), WaitKind::SecondsRealtime, seconds, {});
  }
};

// Checks the condition once per frame, after the updates, and resumes when it holds.
struct WaitUntil : WaitAwaiterBase {
  std::function<bool()> predicate;
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  void await_suspend(Task::Handle h) {
    detail::SetWait(h.promise(), WaitKind::Until, 0, std::move(predicate));
  }
};

struct WaitWhile : WaitAwaiterBase {
  std::function<bool()> predicate;
  explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
  void await_suspend(Task::Handle h) {
    auto p = std::move(predicate);
    detail::SetWait(h.promise(), WaitKind::Until, 0, [p] { return !p(); });
  }
};

}  // namespace Platform
