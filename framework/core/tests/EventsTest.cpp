/*
 * Checks how events travel, and above all what happens when a listener adds, removes or dispatches
 * while it is being called. EventDispatcher is static, finds listeners by event name and calls the
 * newest first; an EventBroadcaster belongs to an object and calls in subscription order.
 * SceneAttachment and the pause notifier relay frames and pauses of an engine that the tests step
 * by hand. A listener is removed by the reference or ListenerKey it was added under, or by the end
 * of a Subscription. The last tests run a locked queue and a thread helper on real threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/events/ApplicationPauseNotifier.h"
#include "framework/core/events/ConcurrentQueue.h"
#include "framework/core/events/EventBroadcaster.h"
#include "framework/core/events/EventDispatcher.h"
#include "framework/core/events/SceneAttachment.h"
#include "framework/core/events/TaskController.h"
#include "framework/core/events/ThreadUtils.h"
#include "platform/core/Console.h"
#include "platform/testing/EngineFixture.h"

using namespace TarvellGames::Framework::Core::EventSystem;
using TarvellGames::Framework::Collections::Concurrent::ConcurrentQueue;
using TarvellGames::Framework::SceneAttach::SceneAttachment;
using TarvellGames::Framework::TaskController::ITaskController;
using TarvellGames::Framework::TaskController::TaskControllerImpl;
using TarvellGames::Framework::Threading::ThreadUtils;

namespace {

class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override { EventDispatcher::ResetForTests(); }
  // Matters beyond tidiness: listeners made by Record hold a pointer to this fixture, so none may
  // stay in the static dispatcher once the fixture is gone.
  void TearDown() override { EventDispatcher::ResetForTests(); }

  // Makes a listener that appends its name to calls, so that a whole dispatch can be compared as
  // one list, order included.
  EventDispatchAction Record(const std::string& name) {
    return [this, name](const std::string&, const EventPayload*) { calls.push_back(name); };
  }
  std::vector<std::string> calls;
};

TEST_F(DispatcherTest, ListenersRunFromTheLastAddedToTheFirstWithNameAndPayload) {
  std::vector<std::string> seen;
  for (const char* who : {"A", "B", "C"})
    EventDispatcher::AddEventListener("e", [&seen, who](const std::string& type, const EventPayload* p) {
      seen.push_back(std::string(who) + ":" + type + ":" + std::any_cast<std::string>(p->at("k")));
    }, false);
  EventDispatcher::DispatchEvent("e", EventPayload{{"k", std::string("v")}});
  // The last added runs first, and each call gets the event name along with the payload.
  EXPECT_EQ(seen, (std::vector<std::string>{"C:e:v", "B:e:v", "A:e:v"}));
}

TEST_F(DispatcherTest, NullPayloadAndUnknownNamesAreFine) {
  // Starts as a non-null marker that is not dereferenced. Had it started as null, the check below
  // would pass even if the listener were not called.
  const EventPayload* received = reinterpret_cast<const EventPayload*>(1);
  EventDispatcher::AddEventListener("e", [&](const std::string&, const EventPayload* p) { received = p; }, false);
  EventDispatcher::DispatchEvent("e");
  EXPECT_EQ(received, nullptr);
  EXPECT_NO_THROW(EventDispatcher::DispatchEvent("nobody"));
  EXPECT_NO_THROW(EventDispatcher::DispatchEvent(""));
}

TEST_F(DispatcherTest, ReferencesAreFreshGuidsAndBadSubscriptionsAreRefused) {
  const std::regex guid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
  auto cb = Record("x");
  const std::string r1 = EventDispatcher::AddEventListener("e", cb, false);
  const std::string r2 = EventDispatcher::AddEventListener("e", cb, false);
  EXPECT_TRUE(std::regex_match(r1, guid)) << r1;
  EXPECT_NE(r1, r2);
  EventDispatcher::DispatchEvent("e");
  EXPECT_EQ(calls.size(), 2u);  // the same callback twice: two records, two calls
  // A refused subscription returns an empty reference instead of throwing, and the counts below
  // show that nothing was recorded for it.
  EXPECT_EQ(EventDispatcher::AddEventListener("", cb, false), "");
  EXPECT_EQ(EventDispatcher::AddEventListener("f", nullptr, true), "");
  EXPECT_EQ(EventDispatcher::EventListenerCountByType("f"), 0);
  EXPECT_EQ(EventDispatcher::EventListenerCountByType(""), 0);
  EXPECT_EQ(EventDispatcher::EventListenerCountByType("e"), 2);
}

TEST_F(DispatcherTest, OneShotListenerRunsOnce) {
  EventDispatcher::AddEventListener("e", Record("once"), true);
  EventDispatcher::AddEventListener("e", Record("always"), false);
  EventDispatcher::DispatchEvent("e");
  EventDispatcher::DispatchEvent("e");
  // "always" was added later and so runs first. The second dispatch finds only that one left.
  EXPECT_EQ(calls, (std::vector<std::string>{"always", "once", "always"}));
  EXPECT_EQ(EventDispatcher::EventListenerCountByType("e"), 1);
}

TEST_F(DispatcherTest, OneShotRemovesItselfNeverAPermanentTwin) {
  // The same subscriber, once permanently and once for one call.
  const ListenerKey me(this, "OnBoot");
  // Both records share one key, and removal by key takes the first match, which would be this
  // permanent one. The one-shot therefore has to go by its own record.
  EventDispatcher::AddEventListener("boot", Record("permanent"), false, me);
  EventDispatcher::AddEventListener("boot", Record("once"), true, me);
  EventDispatcher::DispatchEvent("boot");
  EventDispatcher::DispatchEvent("boot");
  EXPECT_EQ(calls, (std::vector<std::string>{"once", "permanent", "permanent"}));
}

TEST_F(DispatcherTest, OneShotThatDispatchesItsOwnEventIsNotCalledAgain) {
  int onceCalls = 0;
  EventDispatcher::AddEventListener("e", Record("other"), false);
  // The one-shot must be out of play while its callback runs, or the nested dispatch would call it
  // without end. It runs first as the newest; the nested dispatch calls "other", and the outer one
  // then calls it again.
  EventDispatcher::AddEventListener("e", [&](const std::string&, const EventPayload*) {
    ++onceCalls;
    EventDispatcher::DispatchEvent("e");
  }, true);
  EventDispatcher::DispatchEvent("e");
  EXPECT_EQ(onceCalls, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"other", "other"}));
}

TEST_F(DispatcherTest, ListenerAddedDuringADispatchWaitsForTheNext) {
  EventDispatcher::AddEventListener("e", [&](const std::string&, const EventPayload*) {
    calls.push_back("adder");
    // The size check lets the listener add "new" once only. In the second dispatch "new" is the
    // newest and therefore comes before "adder".
    if (calls.size() == 1) EventDispatcher::AddEventListener("e", Record("new"), false);
  }, false);
  EventDispatcher::DispatchEvent("e");
  EXPECT_EQ(calls, (std::vector<std::string>{"adder"}));
  EventDispatcher::DispatchEvent("e");
  EXPECT_EQ(calls, (std::vector<std::string>{"adder", "new", "adder"}));
}

TEST_F(DispatcherTest, RemovalDuringADispatch) {
  // Subscribed A, B, C, D; dispatched D, C, B, A.
  struct Case {
    std::string name;
    std::string remover;                 // the listener that removes
    std::string removed;                 // the listener it removes
    std::vector<std::string> first;      // the calls of the dispatch in which it happens
    std::vector<std::string> second;     // the calls of the next dispatch
  };
  // A removed listener that has not had its turn is skipped in the same dispatch, and its
  // neighbours are neither skipped nor called twice. When C removes B, the walk goes on to A,
  // giving D, C, A.
  const std::vector<Case> cases = {
      {"itself", "C", "C", {"D", "C", "B", "A"}, {"D", "B", "A"}},
      {"one still to come", "C", "A", {"D", "C", "B"}, {"D", "C", "B"}},
      {"the next one", "C", "B", {"D", "C", "A"}, {"D", "C", "A"}},
      {"one already called", "C", "D", {"D", "C", "B", "A"}, {"C", "B", "A"}},
  };
  for (const auto& c : cases) {
    EventDispatcher::ResetForTests();
    calls.clear();
    std::map<std::string, std::string> refs;
    for (const std::string who : {"A", "B", "C", "D"}) {
      // The references are captured by reference because the map is still being filled; the one to
      // remove is looked up when the listener runs. The name and the case are copied, since the
      // listener is called after its loop pass has ended.
      refs[who] = EventDispatcher::AddEventListener("e", [&, who, c](const std::string&, const EventPayload*) {
        calls.push_back(who);
        if (who == c.remover && calls.size() <= 4) EventDispatcher::RemoveEventListener("e", refs[c.removed]);
      }, false);
    }
    EventDispatcher::DispatchEvent("e");
    EXPECT_EQ(calls, c.first) << c.name;
    // In the next dispatch C, if still subscribed, asks for the same removal again. That reference
    // is already gone, so nothing changes.
    calls.clear();
    EventDispatcher::DispatchEvent("e");
    EXPECT_EQ(calls, c.second) << c.name;
  }
}

TEST_F(DispatcherTest, RemoveByReferenceAndByKey) {
  const std::string ref = EventDispatcher::AddEventListener("e", Record("byRef"), false);
  // The dispatcher accepts two records with the same key, unlike the broadcaster, which ignores
  // the second.
  EventDispatcher::AddEventListener("e", Record("keyed1"), false, ListenerKey(this));
  EventDispatcher::AddEventListener("e", Record("keyed2"), false, ListenerKey(this));
  EventDispatcher::AddEventListener("e", Record("anonymous"), false);
  // Bad arguments change nothing.
  EventDispatcher::RemoveEventListener("e", std::string());
  EventDispatcher::RemoveEventListener("e", std::string("no-such-ref"));
  EventDispatcher::RemoveEventListener("", ref);
  EventDispatcher::RemoveEventListener("other", ref);
  // A default key matches nothing, not even the listener that was added without a key.
  EventDispatcher::RemoveEventListener("e", ListenerKey());
  EXPECT_EQ(EventDispatcher::EventListenerCountByType("e"), 4);
  EventDispatcher::RemoveEventListener("e", ref);
  EventDispatcher::RemoveEventListener("e", ListenerKey(this));  // the first with the key
  EventDispatcher::DispatchEvent("e");
  EXPECT_EQ(calls, (std::vector<std::string>{"anonymous", "keyed2"}));
}

TEST_F(DispatcherTest, ExceptionEndsTheDispatchAndAThrowingOneShotStays) {
  // Added first, so it would run after the throwing listener. The empty list below shows that the
  // exception ended the dispatch before its turn.
  EventDispatcher::AddEventListener("e", Record("older"), false);
  EventDispatcher::AddEventListener("e", [](const std::string&, const EventPayload*) {
    throw std::runtime_error("listener failed");
  }, true);
  EXPECT_THROW(EventDispatcher::DispatchEvent("e"), std::runtime_error);
  EXPECT_TRUE(calls.empty());
  // The one-shot did not return normally and keeps its record, so the next dispatch throws again.
  EXPECT_EQ(EventDispatcher::EventListenerCountByType("e"), 2);
  EXPECT_THROW(EventDispatcher::DispatchEvent("e"), std::runtime_error);  // still subscribed
}

TEST_F(DispatcherTest, CallbacksMayDispatchOtherEvents) {
  // Both listeners are one-shots for different events, and the first raises the second's event
  // from inside its callback. The repeated dispatch then finds nobody.
  EventDispatcher::AddEventListener("tgapp-init-complete", Record("init"), true);
  EventDispatcher::AddEventListener("gdpr-boot-complete", [&](const std::string&, const EventPayload*) {
    calls.push_back("boot");
    EventDispatcher::DispatchEvent("tgapp-init-complete");
  }, true);
  EventDispatcher::DispatchEvent("gdpr-boot-complete");
  EventDispatcher::DispatchEvent("gdpr-boot-complete");
  EXPECT_EQ(calls, (std::vector<std::string>{"boot", "init"}));
}

TEST_F(DispatcherTest, ScopedListenerEndsWithItsOwner) {
  {
    // The subscription owns the listener: leaving this block removes it, so the dispatch after the
    // block reaches no one.
    Platform::Subscription s = EventDispatcher::AddScopedEventListener("e", Record("scoped"));
    EXPECT_TRUE(s.active());
    EventDispatcher::DispatchEvent("e");
  }
  EventDispatcher::DispatchEvent("e");
  EXPECT_EQ(calls, (std::vector<std::string>{"scoped"}));
  EXPECT_EQ(EventDispatcher::EventListenerCountByType("e"), 0);
  Platform::Subscription refused = EventDispatcher::AddScopedEventListener("", Record("x"));
  EXPECT_FALSE(refused.active());
}

// ---- broadcaster ----

struct Store : IListenable<std::string> {
  // The single method that IListenable asks for; the extension functions reach the listeners
  // through it.
  EventBroadcaster<std::string>& Broadcaster() override { return broadcaster; }
  EventBroadcaster<std::string> broadcaster;
};

TEST(BroadcasterTest, ListenersOfAKeyRunInSubscriptionOrderWithKeyAndData) {
  EventBroadcaster<std::string> b;
  std::vector<std::string> seen;
  for (const char* who : {"1", "2", "3"})
    b.AddListener("player", [&seen, who](const std::string& key, const std::any& data) {
      seen.push_back(std::string(who) + key + std::to_string(std::any_cast<int>(data)));
    });
  b.AddListener("other", [&](const std::string&, const std::any&) { seen.push_back("other"); });
  b.FireListeners("player", 7);
  // Subscription order, the reverse of what EventDispatcher does.
  EXPECT_EQ(seen, (std::vector<std::string>{"1player7", "2player7", "3player7"}));
  EXPECT_NO_THROW(b.FireListeners("nobody"));
}

TEST(BroadcasterTest, AListenerIsNotAddedTwiceAndIsRemovedByItsKey) {
  EventBroadcaster<int> b;
  int calls = 0;
  // The address of the counter serves only as an identity here. The name is part of the key too,
  // as the failed removal with "other" shows.
  const ListenerKey key(&calls, "OnWrite");
  b.AddListener(1, key, [&](const int&, const std::any&) { ++calls; });
  // Adding 100 makes a wrongly accepted duplicate visible: the first fire would give 101 instead
  // of 1.
  b.AddListener(1, key, [&](const int&, const std::any&) { calls += 100; });
  EXPECT_EQ(b.ListenerCount(1), 1u);
  b.FireListeners(1);
  EXPECT_EQ(calls, 1);
  b.RemoveListener(1, ListenerKey(&calls, "other"));
  b.RemoveListener(2, key);
  EXPECT_EQ(b.ListenerCount(1), 1u);
  b.RemoveListener(1, key);
  b.FireListeners(1);
  EXPECT_EQ(calls, 1);
  // Unique keys of anonymous listeners never collide.
  const auto k1 = b.AddListener(1, [&](const int&, const std::any&) { ++calls; });
  const auto k2 = b.AddListener(1, [&](const int&, const std::any&) { ++calls; });
  EXPECT_FALSE(k1 == k2);
  b.FireListeners(1);
  // One call from the keyed listener earlier and one from each anonymous listener now.
  EXPECT_EQ(calls, 3);
}

TEST(BroadcasterTest, RemovalAndResetDuringAFire) {
  EventBroadcaster<int> b;
  std::vector<std::string> seen;
  // Filled in only after the first listener has been added, which is why that listener captures it
  // by reference and reads it at the fire.
  ListenerKey second;
  b.AddListener(1, [&](const int&, const std::any&) {
    seen.push_back("first");
    b.RemoveListener(1, second);
  });
  second = b.AddListener(1, [&](const int&, const std::any&) { seen.push_back("second"); });
  b.AddListener(1, [&](const int&, const std::any&) {
    seen.push_back("third");
    b.ResetListeners();
  });
  b.AddListener(1, [&](const int&, const std::any&) { seen.push_back("fourth"); });
  b.FireListeners(1);
  // Changes made during a fire take effect at once: "first" removes "second" before its turn, and
  // the reset in "third" drops "fourth", although all four were subscribed when the fire began.
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(b.ListenerCount(1), 0u);
}

TEST(BroadcasterTest, ScopedListenerMayOutliveItsBroadcaster) {
  // Declared outside the block so that it outlives the broadcaster. Cancelling it afterwards must
  // not reach into the destroyed object.
  Platform::Subscription s;
  int calls = 0;
  {
    EventBroadcaster<int> b;
    s = b.AddScopedListener(1, [&](const int&, const std::any&) { ++calls; });
    b.FireListeners(1);
    Platform::Subscription inner = b.AddScopedListener(1, [&](const int&, const std::any&) { calls += 10; });
    inner.Cancel();
    b.FireListeners(1);
  }
  // One call per fire. The inner listener was cancelled before the second fire, so its 10 is not
  // added.
  EXPECT_EQ(calls, 2);
  EXPECT_NO_THROW(s.Cancel());
}

TEST(BroadcasterTest, ExtensionsForwardToTheObjectsBroadcaster) {
  Store store;
  std::vector<std::string> seen;
  auto key = ListenableExtensions::AddListener<std::string>(
      store, "k", [&](const std::string& k, const std::any&) { seen.push_back(k); });
  ListenableExtensions::FireListeners<std::string>(store, "k");
  ListenableExtensions::RemoveListener<std::string>(store, "k", key);
  ListenableExtensions::FireListeners<std::string>(store, "k");
  // Added only to give the reset something to remove; the earlier listener is already gone.
  ListenableExtensions::AddListener<std::string>(store, "k", [&](const std::string&, const std::any&) {});
  ListenableExtensions::ResetListeners<std::string>(store);
  EXPECT_EQ(seen, (std::vector<std::string>{"k"}));
  EXPECT_EQ(store.broadcaster.ListenerCount("k"), 0u);
}

// ---- engine hooks ----

using HooksTest = Platform::Testing::EngineFixture;

// Counts its own steps without end: once before the first suspension, then once per frame. It
// keeps a reference to the caller's counter, so that variable has to live as long as the task
// runs.
Platform::Task CountFrames(int& ticks) {
  for (;;) {
    ++ticks;
    co_await Platform::NextFrame();
  }
}

TEST_F(HooksTest, AttachmentIsOnePersistentObjectThatRunsTasks) {
  int ticks = 0;
  auto handle = SceneAttachment::AttachTask(CountFrames(ticks));
  EXPECT_EQ(ticks, 1);  // the first step runs at once
  auto* object = Platform::GameObject::Find("_SceneAttachment");
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->persistent());
  EXPECT_EQ(&SceneAttachment::GetInstance(), object->GetComponent<SceneAttachment>());
  Platform::Engine::Current().LoadScene("Other");
  Platform::Engine::Current().Step(0.1f);
  Platform::Engine::Current().Step(0.1f);
  // One step on attaching plus one for each of the two frames after the scene change.
  EXPECT_EQ(ticks, 3);  // the task survived the scene change
  EXPECT_EQ(Platform::GameObject::Find("_SceneAttachment"), object);
  SceneAttachment::KillTask(handle);
  Platform::Engine::Current().Step(0.1f);
  EXPECT_EQ(ticks, 3);
  EXPECT_NO_THROW(SceneAttachment::KillTask(handle));  // finished: nothing
  EXPECT_NO_THROW(SceneAttachment::KillTask(Platform::TaskHandle{}));
}

TEST_F(HooksTest, DestroyedAttachmentIsMadeAnewAndItsTasksAreGone) {
  int ticks = 0;
  SceneAttachment::AttachTask(CountFrames(ticks));
  // Destroyed at once and not at the end of a frame, because the next line already expects it to
  // be gone.
  Platform::GameObject::DestroyImmediate(Platform::GameObject::Find("_SceneAttachment"));
  // Existing only looks, while GetInstance makes a new attachment if there is none. Asking
  // GetInstance here would hide the loss.
  EXPECT_EQ(SceneAttachment::Existing(), nullptr);
  Platform::Engine::Current().Step(0.1f);
  // Still the one step from attaching: the task ended together with the object that ran it.
  EXPECT_EQ(ticks, 1);
  auto& fresh = SceneAttachment::GetInstance();
  EXPECT_EQ(Platform::GameObject::Find("_SceneAttachment"), &fresh.gameObject());
  EXPECT_EQ(Platform::Engine::Current().scene().FindObjectsOfType<SceneAttachment>().size(), 1u);
}

TEST_F(HooksTest, TaskControllerStartsAndStopsTasksOnTheAttachment) {
  TaskControllerImpl impl;
  // Used through the interface, so the test covers the calls as a holder of an ITaskController
  // makes them.
  ITaskController& controller = impl;
  int ticks = 0;
  auto handle = controller.Start(CountFrames(ticks));
  EXPECT_TRUE(Platform::Engine::Current().IsRunning(handle));
  Platform::Engine::Current().Step(0.1f);
  EXPECT_EQ(ticks, 2);
  controller.Stop(handle);
  EXPECT_FALSE(Platform::Engine::Current().IsRunning(handle));
  Platform::Engine::Current().Step(0.1f);
  EXPECT_EQ(ticks, 2);
}

// The callback is taken by value so that the coroutine keeps its own copy. The lambda passed by
// the caller is a temporary and is gone by the time the wait is over.
Platform::Task AfterSeconds(float seconds, std::function<void()> done) {
  co_await Platform::WaitSeconds(seconds);
  done();
}

TEST_F(HooksTest, DelayedStepRunsOnGameTime) {
  bool done = false;
  SceneAttachment::AttachTask(AfterSeconds(1.0f, [&] { done = true; }));
  // 0.6 s is short of the one second asked for; the second step brings the total to 1.2 s.
  Platform::Engine::Current().Step(0.6f);
  EXPECT_FALSE(done);
  Platform::Engine::Current().Step(0.6f);
  EXPECT_TRUE(done);
}

TEST_F(HooksTest, UpdateAndPauseListenersRelayTheEngine) {
  std::vector<std::string> seen;
  const ListenerKey mine(this, "OnPause");
  SceneAttachment::AddPauseListener([&](bool p) { seen.push_back(p ? "paused" : "resumed"); }, mine);
  SceneAttachment::AddPauseListener([&](bool) { seen.push_back("twin"); }, mine);  // same key: not added
  auto update = SceneAttachment::AddUpdateListener([&] { seen.push_back("update"); });
  Platform::Engine::Current().Step(0.1f);
  Platform::Engine::Current().Pause();
  Platform::Engine::Current().Resume();
  SceneAttachment::RemoveUpdateListener(update);
  SceneAttachment::RemovePauseListener(mine);
  Platform::Engine::Current().Step(0.1f);
  Platform::Engine::Current().Pause();
  // The frame, the pause and the resume are each seen once. The "twin" is absent because its key
  // was taken, and the last step and pause find both listeners removed.
  EXPECT_EQ(seen, (std::vector<std::string>{"update", "paused", "resumed"}));
}

TEST_F(HooksTest, UpdateListenersAddedAfterFramesWithoutAnyAreCalledEachFrame) {
  // Only a pause listener is present, so the first five frames of each round run with no update
  // listener at all.
  SceneAttachment::AddPauseListener([](bool) {});
  int calls = 0;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 5; ++i) Platform::Engine::Current().Step(0.1f);  // no update listener
    auto key = SceneAttachment::AddUpdateListener([&] { ++calls; });
    for (int i = 0; i < 3; ++i) Platform::Engine::Current().Step(0.1f);
    SceneAttachment::RemoveUpdateListener(key);
    // Three calls per round: 3 after the first and 6 after the second. The frames without a
    // listener add nothing.
    EXPECT_EQ(calls, 3 * (round + 1));
  }
  // One listener adding another: the new one is called from the next frame on.
  int added = 0;
  ListenerKey first;
  // Replaces itself with another listener during the call. The key is captured by reference
  // because it is assigned only when the add returns.
  first = SceneAttachment::AddUpdateListener([&] {
    SceneAttachment::RemoveUpdateListener(first);
    SceneAttachment::AddUpdateListener([&] { ++added; });
  });
  for (int i = 0; i < 3; ++i) Platform::Engine::Current().Step(0.1f);
  // Frame one calls the original, which adds the new listener; frames two and three call the new
  // one.
  EXPECT_EQ(added, 2);
}

TEST_F(HooksTest, UpdateListenerMayRemoveItselfWhileCalled) {
  int a = 0, b = 0;
  ListenerKey first;
  first = SceneAttachment::AddUpdateListener([&] {
    ++a;
    SceneAttachment::RemoveUpdateListener(first);
  });
  SceneAttachment::AddUpdateListener([&] { ++b; });
  Platform::Engine::Current().Step(0.1f);
  Platform::Engine::Current().Step(0.1f);
  EXPECT_EQ(a, 1);
  // The second listener keeps its turn in the frame in which the first one removes itself.
  EXPECT_EQ(b, 2);
}

TEST_F(HooksTest, PauseNotifierRaisesItsEvent) {
  auto& notifier = Platform::GameObject::Create("ApplicationPauseNotifier").AddComponent<ApplicationPauseNotifier>();
  std::vector<bool> flags;
  const ListenerKey key(this);
  notifier.OnApplicationPauseStatus.Add([&](bool p) { flags.push_back(p); }, key);
  {
    // Lives only for the first pause; its handler adds true whatever it receives.
    Platform::Subscription scoped = notifier.OnApplicationPauseStatus.AddScoped([&](bool) { flags.push_back(true); });
    Platform::Engine::Current().Pause();
  }
  Platform::Engine::Current().Resume();
  notifier.OnApplicationPauseStatus.Remove(key);
  Platform::Engine::Current().Pause();
  // The pause gives two entries, one from each handler. The resume comes after the scoped one has
  // ended and adds a single false, and the last pause finds no handler.
  EXPECT_EQ(flags, (std::vector<bool>{true, true, false}));
  EXPECT_FALSE(notifier.OnApplicationPauseStatus.HasListeners());
}

// Each of four threads adds 200 handlers and takes every even one out again, leaving 100 per
// thread and 400 in all. An add or removal lost between threads would change that count.
TEST(SignalTest, HandlersAreAddedAndRemovedAtomicallyFromManyThreads) {
  Signal<int> signal;
  std::atomic<int> sum{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Thread and index together make each key unique, so no add is turned down as a repeat.
        const ListenerKey key(&signal, std::to_string(t) + ":" + std::to_string(i));
        signal.Add([&](int v) { sum += v; }, key);
        if (i % 2 == 0) signal.Remove(key);
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(signal.Count(), 400u);
  signal.Invoke(1);
  EXPECT_EQ(sum.load(), 400);
}

// ---- threads and the locked queue ----

TEST(ConcurrentQueueTest, BasicOperations) {
  ConcurrentQueue<int> q;
  EXPECT_EQ(q.Count(), 0);
  // Reading from an empty queue throws instead of waiting, so a consumer has to check Count first.
  EXPECT_THROW(q.Peek(), std::logic_error);
  EXPECT_THROW(q.Dequeue(), std::logic_error);
  EXPECT_TRUE(q.CopyToArray().empty());
  for (int i : {1, 2, 3}) q.Enqueue(i);
  EXPECT_EQ(q.Peek(), 1);
  EXPECT_EQ(q.Count(), 3);
  EXPECT_EQ(q.Dequeue(), 1);
  EXPECT_EQ(q.CopyToArray(), (std::vector<int>{2, 3}));
  q.Clear();
  EXPECT_EQ(q.Count(), 0);
  // A null array counts as an empty one.
  EXPECT_EQ(ConcurrentQueue<int>::InitFromArray(nullptr).Count(), 0);
  auto from = ConcurrentQueue<std::string>::InitFromArray(std::vector<std::string>{"a", "b"});
  EXPECT_EQ(from.Dequeue(), "a");
  EXPECT_EQ(from.Dequeue(), "b");
}

TEST(ConcurrentQueueTest, ProducersAndAConsumerOnRealThreadsLoseNothing) {
  constexpr int kProducers = 3;
  constexpr int kPerProducer = 5000;
  ConcurrentQueue<std::pair<int, int>> q;
  std::vector<std::jthread> producers;
  for (int p = 0; p < kProducers; ++p)
    producers.push_back(ThreadUtils::runOnThread([&q, p] {
      for (int i = 0; i < kPerProducer; ++i) q.Enqueue({p, i});
    }));
  // Holds, per producer, the number expected next. Items 0, 1, 2 move it to 1, 2, 3; a gap or a
  // swap clears the ordered flag.
  std::vector<int> next(kProducers, 0);
  bool ordered = true;
  std::jthread consumer = ThreadUtils::runOnThread([&] {
    int received = 0;
    while (received < kProducers * kPerProducer) {
      // An empty queue is polled, since Dequeue would throw. Yielding gives the producers a chance
      // to run between two looks.
      if (q.Count() == 0) {
        std::this_thread::yield();
        continue;
      }
      auto [p, i] = q.Dequeue();  // the only consumer: Count() > 0 holds
      if (next[p] != i) ordered = false;
      next[p] = i + 1;
      ++received;
    }
  });
  for (auto& t : producers) t.join();
  // The consumer writes next and ordered without a lock, so they may be read only after this join.
  consumer.join();
  EXPECT_TRUE(ordered);  // each producer's items arrive in its order
  for (int p = 0; p < kProducers; ++p) EXPECT_EQ(next[p], kPerProducer);
  EXPECT_EQ(q.Count(), 0);
}

TEST(ThreadUtilsTest, ActionRunsOnAnotherThreadAndItsExceptionIsLogged) {
  // Has to exist before the failing thread starts, because the error is logged from that thread.
  Platform::ConsoleCapture console;
  std::thread::id where;
  auto t = ThreadUtils::runOnThread([&] { where = std::this_thread::get_id(); });
  t.join();
  EXPECT_NE(where, std::this_thread::get_id());
  // An exception that leaves a thread's function would end the whole process, so the helper has to
  // catch it and write it to the log.
  auto failing = ThreadUtils::runOnThread([] { throw std::runtime_error("worker failed"); });
  failing.join();
  EXPECT_TRUE(console.Contains("Exception in thread: worker failed", Platform::LogType::Error));
}

// A caller that lets the handle go neither ends the process nor loses the action.
TEST(ThreadUtilsTest, ADroppedHandleWaitsForTheActionInsteadOfEndingTheProcess) {
  // This style runs the test binary anew for the child process instead of continuing from a plain
  // fork, which suits code that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports by its exit code: 0 if the action had run when the block ended, 3 if it had
  // not. The handle is a std::jthread, whose destructor joins; a joinable std::thread would call
  // std::terminate there, and that would not count as exit code 0 either.
  EXPECT_EXIT(
      {
        std::atomic<bool> ran{false};
        {
          auto handle = ThreadUtils::runOnThread([&ran] {
            // Gives the other thread a chance to reach the end of the block first, which is the
            // situation under test.
            std::this_thread::yield();
            ran = true;
          });
        }
        std::exit(ran ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
