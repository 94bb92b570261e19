#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/Engine.h"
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

}  // namespace
