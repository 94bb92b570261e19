#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Console.h"
#include "platform/core/FrameCaches.h"
#include "platform/scene/Engine.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Touch.h"
#include "platform/testing/EngineFixture.h"

using namespace Platform;

namespace {

struct Recorder : Component {
  std::vector<std::string>* log;
  std::string tag;
  Recorder(std::vector<std::string>* l, std::string t) : log(l), tag(std::move(t)) {}
  void Awake() override { log->push_back(tag + ".Awake"); }
  void OnEnable() override { log->push_back(tag + ".OnEnable"); }
  void Start() override { log->push_back(tag + ".Start"); }
  void Update() override { log->push_back(tag + ".Update"); }
  void LateUpdate() override { log->push_back(tag + ".LateUpdate"); }
  void OnDisable() override { log->push_back(tag + ".OnDisable"); }
  void OnDestroy() override { log->push_back(tag + ".OnDestroy"); }
  void OnApplicationPause(bool p) override { log->push_back(tag + (p ? ".Pause" : ".Resume")); }
};

struct Host : Component {};

using EngineTest = Testing::EngineFixture;

TEST_F(EngineTest, TimeAdvancesScaledAndUnscaled) {
  Engine& e = Engine::Current();
  e.Step(0.5f);
  e.setTimeScale(0.0f);
  e.Step(0.25f);
  EXPECT_EQ(Time::frameCount(), 2);
  EXPECT_FLOAT_EQ(Time::time(), 0.5f);
  EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.75f);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.25f);
}

TEST_F(EngineTest, LifecycleRunsInFrameOrder) {
  std::vector<std::string> log;
  GameObject& go = GameObject::Create("a");
  go.AddComponent<Recorder>(&log, "a");
  EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  log.clear();
  Engine::Current().Step(0.016f);
  Engine::Current().Step(0.016f);
  EXPECT_EQ(log, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate", "a.Update",
                                           "a.LateUpdate"}));
  log.clear();
  GameObject::Destroy(&go);
  EXPECT_TRUE(log.empty());  // destruction waits for the end of the frame
  Engine::Current().Step(0.016f);
  EXPECT_EQ(log, (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(EngineTest, InactiveObjectWakesOnActivationAndRefsGoNull) {
  std::vector<std::string> log;
  GameObject& parent = GameObject::Create("p");
  parent.SetActive(false);
  GameObject& child = GameObject::Create("c", &parent);
  auto& rec = child.AddComponent<Recorder>(&log, "c");
  EXPECT_TRUE(log.empty());
  parent.SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  Ref<Recorder> ref = rec.ref<Recorder>();
  EXPECT_TRUE(ref);
  EXPECT_EQ(GameObject::Find("c"), &child);
  GameObject::DestroyImmediate(&parent);
  EXPECT_FALSE(ref);
  EXPECT_EQ(GameObject::Find("c"), nullptr);
}

TEST_F(EngineTest, ExceptionInUpdateIsLoggedAndFrameGoesOn) {
  struct Thrower : Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  std::vector<std::string> log;
  ConsoleCapture capture;
  GameObject::Create("t").AddComponent<Thrower>();
  GameObject::Create("r").AddComponent<Recorder>(&log, "r");
  Engine::Current().Step(0.016f);
  EXPECT_TRUE(capture.Contains("boom", LogType::Error));
  EXPECT_NE(std::find(log.begin(), log.end(), "r.Update"), log.end());
}

TEST_F(EngineTest, PauseAndResumeReachActiveComponents) {
  std::vector<std::string> log;
  GameObject::Create("a").AddComponent<Recorder>(&log, "a");
  log.clear();
  Engine::Current().Pause();
  Engine::Current().Pause();  // a second notice of the same state is not repeated
  Engine::Current().Resume();
  EXPECT_EQ(log, (std::vector<std::string>{"a.Pause", "a.Resume"}));
}

// Children destroyed with their parent go in one pass: the destruction of an
// object with 100,000 children takes time linear in them (removed one by one,
// each removal moved the rest of the list: minutes). A child destroyed on its
// own leaves the list at once, and children still end in their order.
TEST_F(EngineTest, AnObjectsChildrenAreDestroyedInTheirOrderAndInLinearTime) {
  std::vector<std::string> log;
  GameObject& parent = GameObject::Create("p");
  for (int i = 0; i < 3; ++i) GameObject::Create("c" + std::to_string(i), &parent).AddComponent<Recorder>(&log, "c" + std::to_string(i));
  GameObject::DestroyImmediate(parent.child(1));
  EXPECT_EQ(parent.childCount(), 2u);
  EXPECT_EQ(parent.child(1)->name(), "c2");
  constexpr int kChildren = 100000;
  for (int i = 0; i < kChildren; ++i) GameObject::Create("many", &parent);
  log.clear();
  const auto start = std::chrono::steady_clock::now();
  GameObject::DestroyImmediate(&parent);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 10.0) << kChildren << " children";
  EXPECT_EQ(log, (std::vector<std::string>{"c0.OnDisable", "c0.OnDestroy", "c2.OnDisable", "c2.OnDestroy"}));
  EXPECT_EQ(GameObject::Find("many"), nullptr);
  EXPECT_EQ(GameObject::Find("p"), nullptr);
}

TEST_F(EngineTest, SceneChangeKeepsPersistentObjects) {
  GameObject& kept = GameObject::Create("kept");
  GameObject::DontDestroyOnLoad(&kept);
  GameObject::Create("gone");
  Engine::Current().LoadScene("Game");
  EXPECT_NE(GameObject::Find("kept"), nullptr);
  EXPECT_EQ(GameObject::Find("gone"), nullptr);
}

TEST_F(EngineTest, TemplatesAwakeAfterTheBuilderFilledTheObject) {
  std::vector<std::string> log;
  Templates::Register("Thing", [&](GameObject& go) {
    go.AddComponent<Recorder>(&log, "x");
    log.push_back("built");
    GameObject::Create("child", &go);
  });
  GameObject* go = Templates::Instantiate("Thing");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"built", "x.Awake", "x.OnEnable"}));
  EXPECT_NE(go->FindChild("child"), nullptr);
  ConsoleCapture capture;
  EXPECT_EQ(Templates::Instantiate("Missing"), nullptr);
  EXPECT_TRUE(capture.Contains("Missing", LogType::Error));
}

TEST_F(EngineTest, TransformComposesParentPositionAndScale) {
  GameObject& p = GameObject::Create("p");
  p.transform().setLocalPosition({1, 2, 0});
  p.transform().setLocalScale({2, 2, 1});
  GameObject& c = GameObject::Create("c", &p);
  c.transform().setLocalPosition({1, 1, 0});
  EXPECT_EQ(c.transform().position(), Vector3(3, 4, 0));
  c.transform().setPosition({5, 5, 0});
  EXPECT_EQ(c.transform().localPosition(), Vector3(2, 1.5f, 0));
}

TEST_F(EngineTest, WritingSomeWorldAxesGivesTheBitsOfAReadThenAWrite) {
  // Twin chains, turned and scaled (by one, zero, fractions and negatives) the
  // same way; one is written axis by axis, the other through the whole vector.
  struct Level {
    Vector3 position, scale;
    float rotation;
  };
  const Level levels[] = {{{1.5f, -2.25f, 0.0f}, {1, 1, 1}, 0.0f},     {{0.3f, 7.1f, 1.0f}, {0.7f, 1.3f, 1}, 30.0f},
                          {{-4.0f, 0.1f, 0.0f}, {1, 1, 1}, -90.0f},    {{2.0f, 2.0f, 0.5f}, {-2, 0.5f, 0}, 12.5f},
                          {{0.0f, 0.0f, 0.0f}, {1 / 3.0f, 1, 1}, 0.0f}};
  for (const int depth : {0, 1, 3, 5, 20}) {  // 20: deeper than the one-walk path takes
    GameObject* tops[2] = {nullptr, nullptr};
    for (auto*& top : tops) {
      for (int i = 0; i < depth; ++i) {
        top = &GameObject::Create("level", top);
        const Level& l = levels[i % 5];
        top->transform().setLocalPosition(l.position);
        top->transform().setLocalScale(l.scale);
        top->transform().setLocalRotation(l.rotation);
      }
    }
    for (const unsigned axes : {1u, 2u, 4u, 3u, 7u}) {
      GameObject& axisWise = GameObject::Create("leaf", tops[0]);
      GameObject& whole = GameObject::Create("leaf", tops[1]);
      for (GameObject* leaf : {&axisWise, &whole}) {
        leaf->transform().setLocalPosition({0.4f, -1.7f, 0.25f});
        leaf->transform().setLocalRotation(45.0f);
      }
      const Vector3 to(3.7f, -0.9f, 2.2f);
      axisWise.transform().setPositionAxes(to, axes);
      Vector3 p = whole.transform().position();
      if (axes & 1u) p.x = to.x;
      if (axes & 2u) p.y = to.y;
      if (axes & 4u) p.z = to.z;
      whole.transform().setPosition(p);
      const Vector3 a = axisWise.transform().localPosition(), b = whole.transform().localPosition();
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << depth << " " << axes;
    }
  }
}


// The components that take frames are kept in a list between frames; these
// are the changes that list must follow, each within the frame it happens in.
struct Hook : Component {
  std::vector<std::string>* log;
  std::string tag;
  std::function<void(Hook&)> onUpdate;
  Hook(std::vector<std::string>* l, std::string t, std::function<void(Hook&)> f = {})
      : log(l), tag(std::move(t)), onUpdate(std::move(f)) {}
  void Start() override { log->push_back(tag + ".Start"); }
  void Update() override {
    log->push_back(tag + ".Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { log->push_back(tag + ".LateUpdate"); }
};

TEST_F(EngineTest, ChangesDuringAnUpdateTakeEffectAsInAWalkOfTheScene) {
  struct Case {
    const char* name;
    // Run by "a"'s first update (the second frame); b and c follow a in the scene.
    std::function<void(GameObject& b, Hook& c, std::vector<std::string>& log)> change;
    std::vector<std::string> secondFrame;
    std::vector<std::string> thirdFrame;
  };
  const std::vector<Case> cases = {
      {"nothing", [](GameObject&, Hook&, auto&) {},
       {"a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"},
       {"a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"}},
      // Added now: started next frame, no late update before its start.
      {"component added", [](GameObject& b, Hook&, auto& log) { b.AddComponent<Hook>(&log, "n"); },
       {"a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"},
       {"n.Start", "a.Update", "b.Update", "n.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "n.LateUpdate",
        "c.LateUpdate"}},
      // Destroyed at once: gone from this frame on.
      {"object destroyed now", [](GameObject& b, Hook&, auto&) { GameObject::DestroyImmediate(&b); },
       {"a.Update", "c.Update", "a.LateUpdate", "c.LateUpdate"}, {"a.Update", "c.Update", "a.LateUpdate", "c.LateUpdate"}},
      // Destroyed at the end of the frame: this frame runs it whole.
      {"component destroyed", [](GameObject&, Hook& c, auto&) { GameObject::Destroy(&c); },
       {"a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"},
       {"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}},
      {"component disabled", [](GameObject&, Hook& c, auto&) { c.setEnabled(false); },
       {"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}, {"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}},
      // Disabled and enabled again before its turn: it still runs.
      {"component disabled and enabled",
       [](GameObject&, Hook& c, auto&) {
         c.setEnabled(false);
         c.setEnabled(true);
       },
       {"a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"},
       {"a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"}},
      {"object deactivated", [](GameObject& b, Hook&, auto&) { b.SetActive(false); },
       {"a.Update", "c.Update", "a.LateUpdate", "c.LateUpdate"}, {"a.Update", "c.Update", "a.LateUpdate", "c.LateUpdate"}},
      // Moved in front of a: already past its place this frame, first from the next one.
      {"object moved first", [](GameObject&, Hook& c, auto&) { c.gameObject().SetAsFirstSibling(); },
       {"a.Update", "b.Update", "c.Update", "c.LateUpdate", "a.LateUpdate", "b.LateUpdate"},
       {"c.Update", "a.Update", "b.Update", "c.LateUpdate", "a.LateUpdate", "b.LateUpdate"}},
      // Moved under b: the order follows the scene's tree, not the order things were made in.
      {"object moved under another",
       [](GameObject& b, Hook& c, auto&) { c.gameObject().SetParent(&b); },
       {"a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"},
       {"a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"}},
  };
  for (const auto& c : cases) {
    Engine::Reset();
    std::vector<std::string> log;
    GameObject& a = GameObject::Create("a");
    GameObject& b = GameObject::Create("b");
    GameObject& cObject = GameObject::Create("c");
    Hook* cHook = &cObject.AddComponent<Hook>(&log, "c");
    b.AddComponent<Hook>(&log, "b");
    a.AddComponent<Hook>(&log, "a");
    a.SetAsFirstSibling();
    cObject.SetAsLastSibling();
    Engine::Current().Step(0.016f);  // starts
    log.clear();
    bool first = true;
    a.GetComponent<Hook>()->onUpdate = [&](Hook&) {
      if (!first) return;
      first = false;
      c.change(b, *cHook, log);
    };
    Engine::Current().Step(0.016f);
    EXPECT_EQ(log, c.secondFrame) << c.name;
    log.clear();
    Engine::Current().Step(0.016f);
    EXPECT_EQ(log, c.thirdFrame) << c.name;
  }
}

// A component enabled during the updates was not live when they began: its
// update waits for the next frame, its late update (a later walk) does not.
TEST_F(EngineTest, AComponentEnabledDuringTheUpdatesRunsFromItsLateUpdate) {
  std::vector<std::string> log;
  GameObject& b = GameObject::Create("b");
  auto& late = b.AddComponent<Hook>(&log, "b");
  GameObject::Create("a").AddComponent<Hook>(&log, "a", [&](Hook&) { late.setEnabled(true); }).gameObject().SetAsFirstSibling();
  Engine::Current().Step(0.016f);
  late.setEnabled(false);
  log.clear();
  Engine::Current().Step(0.016f);
  EXPECT_EQ(log, (std::vector<std::string>{"a.Update", "a.LateUpdate", "b.LateUpdate"}));
}

// Destroyed now by the component before it, a component is neither run nor
// read after its memory went (the sanitizer build checks the latter).
TEST_F(EngineTest, AComponentDestroyedNowDuringTheLateUpdatesIsNotRun) {
  std::vector<std::string> log;
  struct Killer : Component {
    GameObject* victim = nullptr;
    void LateUpdate() override {
      if (victim) GameObject::DestroyImmediate(victim);
      victim = nullptr;
    }
  };
  auto& killer = GameObject::Create("k").AddComponent<Killer>();
  GameObject& victim = GameObject::Create("v");
  victim.AddComponent<Hook>(&log, "v");
  Engine::Current().Step(0.016f);
  killer.victim = &victim;
  log.clear();
  Engine::Current().Step(0.016f);
  EXPECT_EQ(log, (std::vector<std::string>{"v.Update"}));
  EXPECT_EQ(GameObject::Find("v"), nullptr);
}

TEST_F(EngineTest, TheMainCameraFollowsCamerasAddedRetaggedDisabledAndDestroyed) {
  EXPECT_EQ(Camera::main(), nullptr);
  auto& first = GameObject::Create("First").AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), &first);
  auto& tagged = GameObject::Create("Tagged").AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), &first);
  tagged.gameObject().setTag("MainCamera");
  EXPECT_EQ(Camera::main(), &tagged);
  tagged.setEnabled(false);
  EXPECT_EQ(Camera::main(), &first);
  tagged.setEnabled(true);
  tagged.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), &first);
  tagged.gameObject().SetActive(true);
  EXPECT_EQ(Camera::main(), &tagged);
  GameObject::Destroy(&tagged.gameObject());
  EXPECT_EQ(Camera::main(), &tagged);  // until the end of the frame
  Engine::Current().Step(0.016f);
  EXPECT_EQ(Camera::main(), &first);
  first.gameObject().SetAsLastSibling();
  auto& second = GameObject::Create("Second").AddComponent<Camera>();
  second.gameObject().SetAsFirstSibling();
  EXPECT_EQ(Camera::main(), &second);  // the first in the scene
  Engine::Reset();
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(EngineTest, OnlyACameraThatIsOnAnActiveObjectAndEnabledCanBeMain) {
  auto& tagged = GameObject::Create("Tagged").AddComponent<Camera>();
  tagged.gameObject().setTag("MainCamera");
  auto& plain = GameObject::Create("Plain").AddComponent<Camera>();
  auto loose = std::make_shared<Camera>();  // on no object
  EXPECT_EQ(Camera::main(), &tagged);
  tagged.setEnabled(false);
  EXPECT_EQ(Camera::main(), &plain);
  plain.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  tagged.setEnabled(true);
  EXPECT_EQ(Camera::main(), &tagged);
  GameObject::DestroyImmediate(&tagged.gameObject());
  EXPECT_EQ(Camera::main(), nullptr);
  plain.gameObject().SetActive(true);
  EXPECT_EQ(Camera::main(), &plain);
}

TEST_F(EngineTest, AModuleAskedForAfterAResetIsTheNewEnginesOwn) {
  Touches::Down(1, {10, 10});
  EXPECT_EQ(Touches::pendingCount(), 1u);
  Engine::Reset();
  EXPECT_EQ(Touches::pendingCount(), 0u);
  Touches::Down(2, {10, 10});
  Touches::Down(3, {10, 10});
  EXPECT_EQ(Touches::pendingCount(), 2u);
}

struct Marked {
  virtual ~Marked() = default;
  int mark = 7;
};
struct MarkedPart : Marked, Component {};

TEST_F(EngineTest, ARefReadsThroughABaseAndGoesNullWhenDestroyedOrFreed) {
  GameObject& o = GameObject::Create("o");
  auto& part = o.AddComponent<MarkedPart>();
  Ref<MarkedPart> ref = part.ref<MarkedPart>();
  Ref<Component> base = ref;
  EXPECT_EQ(base.get(), static_cast<Component*>(&part));
  EXPECT_EQ(ref->mark, 7);
  Ref<Component> early;
  {
    auto kept = std::make_shared<MarkedPart>();  // never attached, freed at the end of the block
    early = kept->ref<Component>();
    EXPECT_EQ(early.get(), static_cast<Component*>(kept.get()));
  }
  EXPECT_EQ(early.get(), nullptr);
  GameObject::Destroy(&part);
  Engine::Current().Step(0.016f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(base.get(), nullptr);
  Ref<Component> fromDead = ref;
  EXPECT_EQ(fromDead.get(), nullptr);
}

struct OnlyStart : Component {
  std::vector<std::string>* log;
  explicit OnlyStart(std::vector<std::string>* l) : log(l) {}
  void Start() override { log->push_back("s.Start"); }
};
struct OnlyUpdate : Component {
  std::vector<std::string>* log;
  explicit OnlyUpdate(std::vector<std::string>* l) : log(l) {}
  void Update() override { log->push_back("u.Update"); }
};
struct OnlyLate : Component {
  std::vector<std::string>* log;
  explicit OnlyLate(std::vector<std::string>* l) : log(l) {}
  void LateUpdate() override { log->push_back("l.LateUpdate"); }
};

// The frame walks only the hooks a component has of its own; one added to a
// scene whose components all started still starts before its first hook runs.
TEST_F(EngineTest, ComponentsWithSomeHooksOfTheirOwnGetThemInFrameOrder) {
  std::vector<std::string> log;
  GameObject& o = GameObject::Create("o");
  o.AddComponent<Recorder>(&log, "a");
  Engine::Current().Step(0.016f);
  Engine::Current().Step(0.016f);
  log.clear();
  o.AddComponent<OnlyLate>(&log);
  o.AddComponent<OnlyUpdate>(&log);
  o.AddComponent<OnlyStart>(&log);
  log.clear();
  Engine::Current().Step(0.016f);
  EXPECT_EQ(log, (std::vector<std::string>{"s.Start", "a.Update", "u.Update", "a.LateUpdate", "l.LateUpdate"}));
  log.clear();
  Engine::Current().Step(0.016f);
  EXPECT_EQ(log, (std::vector<std::string>{"a.Update", "u.Update", "a.LateUpdate", "l.LateUpdate"}));
  // Disabled and enabled again: the lists are worked out anew, nothing starts twice.
  o.GetComponent<OnlyLate>()->setEnabled(false);
  log.clear();
  Engine::Current().Step(0.016f);
  EXPECT_EQ(log, (std::vector<std::string>{"a.Update", "u.Update", "a.LateUpdate"}));
  o.GetComponent<OnlyLate>()->setEnabled(true);
  log.clear();
  Engine::Current().Step(0.016f);
  EXPECT_EQ(log, (std::vector<std::string>{"a.Update", "u.Update", "a.LateUpdate", "l.LateUpdate"}));
}

// What escapes one component's Update or LateUpdate is logged; the components
// after it run in the same frame and the thrower runs again in the next, whether
// the frame walks the kept lists or the whole scene, and also when a component
// went to rest or woke during the throwing call.
TEST_F(EngineTest, AThrowingComponentStopsNeitherTheOthersNorItsOwnNextFrame) {
  struct Thrower : Component {
    std::vector<std::string>* log;
    bool restAndWake;
    Thrower(std::vector<std::string>* l, bool r) : log(l), restAndWake(r) {}
    void Update() override {
      log->push_back("t.Update");
      if (restAndWake) {
        Rest();
        Wake();
      }
      throw std::runtime_error("update boom");
    }
    void LateUpdate() override {
      log->push_back("t.LateUpdate");
      throw 7;
    }
  };
  struct Case {
    bool caches;
    bool restAndWake;
  };
  for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
    SCOPED_TRACE(std::string(c.caches ? "kept lists" : "whole scene") + (c.restAndWake ? ", rest and wake" : ""));
    Engine::Reset();
    FrameCaches::on = c.caches;
    std::vector<std::string> log;
    GameObject& o = GameObject::Create("o");
    o.AddComponent<Recorder>(&log, "a");
    o.AddComponent<Thrower>(&log, c.restAndWake);
    GameObject::Create("p").AddComponent<Recorder>(&log, "b");
    Engine::Current().Step(0.016f);
    for (int frame = 0; frame < 2; ++frame) {
      log.clear();
      ConsoleCapture capture;
      Engine::Current().Step(0.016f);
      EXPECT_EQ(log, (std::vector<std::string>{"a.Update", "t.Update", "b.Update", "a.LateUpdate", "t.LateUpdate",
                                               "b.LateUpdate"}));
      EXPECT_TRUE(capture.Contains("Exception in Update: update boom", LogType::Error));
      EXPECT_TRUE(capture.Contains("Exception in LateUpdate: unknown error", LogType::Error));
      EXPECT_EQ(capture.Count(LogType::Error), 2u);
    }
    FrameCaches::on = true;
  }
}

// A module that throws does not stop the next one of its phase; a module that
// says it is idle is passed by until it says it has work.
struct CountingModule : EngineModule {
  int calls = 0;
  unsigned framePhases() const override { return PhaseBit(FramePhase::Poll); }
  void OnFrame(FramePhase) override { ++calls; }
  void Idle(bool idle) { SetIdle(idle); }
};
struct ThrowingModule : EngineModule {
  unsigned framePhases() const override { return PhaseBit(FramePhase::Poll); }
  void OnFrame(FramePhase) override { throw std::runtime_error("module boom"); }
};

TEST_F(EngineTest, ModulesRunGuardedEachAndAnIdleOneIsPassedBy) {
  Engine& e = Engine::Current();
  e.module<ThrowingModule>();
  auto& counting = e.module<CountingModule>();
  ConsoleCapture capture;
  e.Step(0.016f);
  EXPECT_EQ(counting.calls, 1);
  EXPECT_TRUE(capture.Contains("Exception in engine module: module boom", LogType::Error));
  counting.Idle(true);
  e.Step(0.016f);
  e.Step(0.016f);
  EXPECT_EQ(counting.calls, 1);
  counting.Idle(false);
  e.Step(0.016f);
  EXPECT_EQ(counting.calls, 2);
  EXPECT_EQ(capture.Count(LogType::Error), 4u);
  // With nothing kept between frames, an idle module is called as any other.
  counting.Idle(true);
  FrameCaches::on = false;
  e.Step(0.016f);
  FrameCaches::on = true;
  EXPECT_EQ(counting.calls, 3);
}

}  // namespace
