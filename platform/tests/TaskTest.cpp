/*
 * Checks the coroutine tasks that components start, by stepping the engine by hand and comparing
 * what the tasks logged or counted. A task runs to its first wait inside StartTask; after that
 * each Step advances the clock and resumes the tasks whose waits are over, with those waiting for
 * the end of the frame coming last in the same Step. The expected frame numbers therefore follow
 * from the step lengths. Tasks write into locals of the test through references, so these must
 * outlive the tasks' last step.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Console.h"
#include "platform/scene/Engine.h"
#include "platform/testing/EngineFixture.h"

using namespace Platform;

namespace {

// An empty component: tasks need an owner to start them, and their life is tied to it.
struct Host : Component {};
using TaskTest = Testing::EngineFixture;

// The reference is kept in the coroutine's frame across the waits, so the log must live until the
// task ends.
Task Sequence(std::vector<std::string>& log) {
  log.push_back("begin");
  co_await NextFrame();
  log.push_back("next@" + std::to_string(Time::frameCount()));
  co_await WaitSeconds(1.0f);
  log.push_back("seconds@" + std::to_string(Time::frameCount()));
  co_await EndOfFrame();
  log.push_back("eof@" + std::to_string(Time::frameCount()));
}

TEST_F(TaskTest, WaitsFollowTheFrameClock) {
  std::vector<std::string> log;
  auto& host = GameObject::Create("host").AddComponent<Host>();
  host.StartTask(Sequence(log));
  EXPECT_EQ(log, std::vector<std::string>{"begin"});  // first step runs at once
  // Frame 1 is at 0.5 s, where the one-second wait begins. It is due at 1.5 s, which is frame 3;
  // the fourth step shows that nothing more is logged.
  for (int i = 0; i < 4; ++i) Engine::Current().Step(0.5f);
  // frame 1 resumes after NextFrame; 1 s later is frame 3; end of that same frame.
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "next@1", "seconds@3", "eof@3"}));
  EXPECT_EQ(Engine::Current().taskCount(), 0u);
}

TEST_F(TaskTest, ScaledWaitHoldsAtTimeScaleZeroRealtimeDoesNot) {
  int scaled = 0, real = 0;
  auto& host = GameObject::Create("host").AddComponent<Host>();
  // The lambda captures nothing and takes the counter as a parameter. The closure is gone after
  // this statement while the coroutine lives on: parameters are kept in its frame, captures would
  // be left dangling.
  host.StartTask([](int& n) -> Task { co_await WaitSeconds(1.0f); ++n; }(scaled));
  host.StartTask([](int& n) -> Task { co_await WaitSecondsRealtime(1.0f); ++n; }(real));
  Time::setTimeScale(0.0f);
  // Three steps make 1.5 s of real time but no scaled time, so only the realtime wait can end.
  for (int i = 0; i < 3; ++i) Engine::Current().Step(0.5f);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(real, 1);
  Time::setTimeScale(1.0f);
  for (int i = 0; i < 2; ++i) Engine::Current().Step(0.5f);
  EXPECT_EQ(scaled, 1);
}

TEST_F(TaskTest, WaitUntilAndNestedTasks) {
  bool flag = false;
  std::vector<std::string> log;
  auto& host = GameObject::Create("host").AddComponent<Host>();
  auto inner = [](std::vector<std::string>& l) -> Task {
    l.push_back("inner");
    co_await NextFrame();
    l.push_back("inner done");
  };
  host.StartTask([](bool& f, std::vector<std::string>& l, auto mk) -> Task {
    co_await WaitUntil([&f] { return f; });
    l.push_back("flag");
    // Awaiting a task runs its first step at once, so "inner" follows "flag" in the same frame.
    // When the inner task ends, the outer one goes on in that frame too, without a step between.
    co_await mk(l);
    l.push_back("outer done");
  }(flag, log, inner));
  Engine::Current().Step(0.1f);
  EXPECT_TRUE(log.empty());
  flag = true;
  Engine::Current().Step(0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"flag", "inner"}));
  Engine::Current().Step(0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"flag", "inner", "inner done", "outer done"}));
}

TEST_F(TaskTest, TasksEndWithTheirOwnerOrWhenStopped) {
  int ticks = 0;
  // The loop has no end of its own, so ticks can stop growing only because the engine ended the
  // task.
  auto loop = [](int& n) -> Task {
    for (;;) {
      co_await NextFrame();
      ++n;
    }
  };
  GameObject& go = GameObject::Create("host");
  auto& host = go.AddComponent<Host>();
  TaskHandle h = host.StartTask(loop(ticks));
  Engine::Current().Step(0.1f);
  EXPECT_EQ(ticks, 1);
  host.StopTask(h);
  EXPECT_FALSE(Engine::Current().IsRunning(h));
  Engine::Current().Step(0.1f);
  EXPECT_EQ(ticks, 1);

  host.StartTask(loop(ticks));
  go.SetActive(false);  // deactivation ends the object's tasks
  // Activating the object again does not revive its tasks, so ticks stays at 1.
  go.SetActive(true);
  Engine::Current().Step(0.1f);
  EXPECT_EQ(ticks, 1);

  host.StartTask(loop(ticks));
  GameObject::Destroy(&go);
  Engine::Current().Step(0.1f);
  Engine::Current().Step(0.1f);
  EXPECT_EQ(ticks, 2);  // the update of the destroying frame, then nothing
  EXPECT_EQ(Engine::Current().taskCount(), 0u);
}

TEST_F(TaskTest, ErrorsInsideATaskAreLoggedAndEndOnlyThatTask) {
  ConsoleCapture capture;
  int other = 0;
  auto& host = GameObject::Create("host").AddComponent<Host>();
  host.StartTask([]() -> Task {
    co_await NextFrame();
    throw std::runtime_error("task failed");
  }());
  // This task needs one frame more than the failing one, so its count proves that it was still
  // resumed after the error.
  host.StartTask([](int& n) -> Task {
    co_await NextFrame();
    co_await NextFrame();
    ++n;
  }(other));
  Engine::Current().Step(0.1f);
  Engine::Current().Step(0.1f);
  EXPECT_TRUE(capture.Contains("task failed", LogType::Error));
  EXPECT_EQ(other, 1);
}

TEST_F(TaskTest, TaskOnInactiveObjectIsRefused) {
  ConsoleCapture capture;
  GameObject& go = GameObject::Create("idle");
  auto& host = go.AddComponent<Host>();
  go.SetActive(false);
  // The handle converts to false when no task was started. The refusal is also logged as an error.
  EXPECT_FALSE(host.StartTask([]() -> Task { co_return; }()));
  EXPECT_TRUE(capture.Contains("inactive", LogType::Error));
}

// Tasks whose waits end in the same phase resume in the order they were
// started, whatever they wait for; one stopped while it waits never resumes.
TEST_F(TaskTest, TasksDueTogetherResumeInTheOrderStarted) {
  std::vector<std::string> log;
  auto& host = GameObject::Create("host").AddComponent<Host>();
  // The name is taken by value, because the string made from the literal at the call is gone
  // before the task resumes. The kind picks one wait; all then share the end-of-frame wait.
  auto task = [](std::vector<std::string>& l, std::string name, int kind) -> Task {
    if (kind == 0) co_await WaitSeconds(1.0f);
    if (kind == 1) co_await WaitSecondsRealtime(1.0f);
    if (kind == 2) co_await WaitUntil([] { return Time::time() >= 1.0f; });
    if (kind == 3) co_await WaitSeconds(0.5f);
    l.push_back(name);
    co_await EndOfFrame();
    l.push_back(name + " eof");
  };
  // The start order mixes the kinds of wait, so an engine that handled timers and conditions in
  // separate groups would give another order in the log.
  host.StartTask(task(log, "until", 2));
  host.StartTask(task(log, "real", 1));
  const TaskHandle stopped = host.StartTask(task(log, "stopped", 0));
  host.StartTask(task(log, "scaled", 0));
  host.StartTask(task(log, "half", 3));
  host.StopTask(stopped);
  Engine::Current().Step(0.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"half", "half eof"}));
  Engine::Current().Step(0.5f);
  // All three waits are met at 1.0 s. The order of starting holds in the update and again at the
  // end of the frame.
  EXPECT_EQ(log, (std::vector<std::string>{"half", "half eof", "until", "real", "scaled", "until eof", "real eof",
                                           "scaled eof"}));
  EXPECT_EQ(Engine::Current().taskCount(), 0u);
}

// A wait for a time ends in the frame whose time reaches it exactly, whether
// the frame has other tasks to look at or only the timers.
TEST_F(TaskTest, AWaitEndsInTheFrameThatReachesItsTimeExactly) {
  for (const bool polledBeside : {false, true}) {
    SCOPED_TRACE(polledBeside ? "a polled task beside" : "the timers alone");
    // Each turn needs a fresh engine: the expected frame numbers count from zero.
    Engine::Reset();
    std::vector<std::string> log;
    auto& host = GameObject::Create("host").AddComponent<Host>();
    if (polledBeside)
      host.StartTask([]() -> Task {
        // Waits anew in every frame, so the engine has a task to look at besides the timers.
        for (;;) co_await NextFrame();
      }());
    host.StartTask([](std::vector<std::string>& l) -> Task {
      co_await WaitSeconds(1.0f);
      l.push_back("scaled@" + std::to_string(Time::frameCount()));
    }(log));
    host.StartTask([](std::vector<std::string>& l) -> Task {
      co_await WaitSecondsRealtime(0.5f);
      l.push_back("real@" + std::to_string(Time::frameCount()));
    }(log));
    // A step of 0.25 is exact in binary, so the times add up without rounding: 0.5 s is reached in
    // frame 2 and 1.0 s in frame 4.
    for (int i = 0; i < 6; ++i) Engine::Current().Step(0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"real@2", "scaled@4"}));
  }
}

// A task started by another task's step runs its first step at once and is
// looked at from the next phase on: not again in the walk that started it.
TEST_F(TaskTest, ATaskStartedDuringTheTaskWalkWaitsForItsNextPhase) {
  std::vector<std::string> log;
  auto& host = GameObject::Create("host").AddComponent<Host>();
  const auto child = [](std::vector<std::string>& l, int kind) -> Task {
    const std::string name = kind == 0 ? "next" : kind == 1 ? "zero" : "eof";
    l.push_back(name + " first@" + std::to_string(Time::frameCount()));
    if (kind == 0) co_await NextFrame();
    if (kind == 1) co_await WaitSeconds(0.0f);
    if (kind == 2) co_await EndOfFrame();
    l.push_back(name + " then@" + std::to_string(Time::frameCount()));
  };
  host.StartTask([](Host& h, std::vector<std::string>& l, decltype(child) c) -> Task {
    co_await NextFrame();
    for (int kind = 0; kind < 3; ++kind) h.StartTask(c(l, kind));
    l.push_back("parent@" + std::to_string(Time::frameCount()));
  }(host, log, child));
  Engine::Current().Step(0.1f);
  // The children's first lines come before "parent@1" because StartTask runs them on the spot. The
  // end of the frame is a later phase of the same frame, so only that child goes on in frame 1;
  // even a wait of zero seconds holds until frame 2.
  EXPECT_EQ(log, (std::vector<std::string>{"next first@1", "zero first@1", "eof first@1", "parent@1", "eof then@1"}));
  log.clear();
  Engine::Current().Step(0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"next then@2", "zero then@2"}));
  EXPECT_EQ(Engine::Current().taskCount(), 0u);
}

// A condition that throws is logged and asked again in the next frame.
TEST_F(TaskTest, AConditionThatThrowsIsAskedAgainNextFrame) {
  int asked = 0;
  bool resumed = false;
  auto& host = GameObject::Create("host").AddComponent<Host>();
  host.StartTask([](int& n, bool& done) -> Task {
    co_await WaitUntil([&n] {
      // The count goes up before the throw, so failed calls are counted: calls 1 and 2 throw and
      // the third returns true. With one call per step and none at the start, the task resumes in
      // the third step.
      if (++n < 3) throw std::runtime_error("not yet");
      return true;
    });
    done = true;
  }(asked, resumed));
  ConsoleCapture capture;
  Engine::Current().Step(0.1f);
  Engine::Current().Step(0.1f);
  EXPECT_FALSE(resumed);
  EXPECT_TRUE(capture.Contains("Exception in task wait condition: not yet", LogType::Error));
  Engine::Current().Step(0.1f);
  EXPECT_TRUE(resumed);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(capture.Count(LogType::Error), 2u);
}

}  // namespace
