/*
 * Lets a test drive TGApp from Init to completion without the real analytics, data-policy and A/B
 * test services. Config builds a configuration whose factories make a double when the bootstrap
 * asks for one and leave it in the fixture's members, where the test can inspect it. The order
 * matters: the service contexts are written first, then Init runs, then the engine is stepped
 * until the data-policy double dispatches "gdpr-boot-complete". Factories, callbacks and listeners
 * capture the fixture by raw pointer, and both SetUp and TearDown reset the bootstrap.
 */
#pragma once
// Recording doubles of the core services whose libraries sit above the
// bootstrap (analytics, data policy, A/B tests), and a fixture that runs the
// bootstrap with them over the test's data directory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/app/TGApp.h"
#include "framework/app/tests/AppTestSupport.h"
#include "framework/app/versiontracker/TGAppVersionTracker.h"
#include "framework/core/abtest/IABTestService.h"
#include "framework/core/analytics/IAnalyticsService.h"
#include "framework/core/datapolicy/IGDPRClientService.h"
#include "framework/core/events/EventDispatcher.h"
#include "framework/core/events/SceneAttachment.h"
#include "platform/core/Task.h"

namespace AppTests {

namespace App = TarvellGames::Framework::Core::App;
namespace ABTest = TarvellGames::Framework::Services::ABTest;
namespace DataPolicy = TarvellGames::Framework::Services::DataPolicy;
namespace Analytics = TarvellGames::Framework::Services::Analytics;
using EventDispatcher = TarvellGames::Framework::Core::EventSystem::EventDispatcher;
using EventPayload = TarvellGames::Framework::Core::EventSystem::EventPayload;

// Keeps only the names given to TrackEvent; parameters and revenue calls are dropped.
class RecordingAnalytics : public Fw::Services::AbstractService, public Analytics::IAnalyticsService {
 public:
  RecordingAnalytics() : AbstractService(nullptr) {}
  void Awake() override {
    // The flag is read at wake time, so it has to be set between construction and the loading of
    // the batch; the factory in Config does that.
    if (failAwake) throw std::runtime_error("analytics cannot wake");
  }
  void Start() override {}
  void Destroy() override {}
  std::any CreateServerRevenueEvent(const std::string&, int,
                                    const std::optional<Analytics::AnalyticsParameters>&) override {
    // An empty std::any: casting it to a value type would throw std::bad_any_cast.
    return {};
  }
  void TrackRevenue(int, const std::optional<Analytics::AnalyticsParameters>&) override {}
  void TrackEvent(const std::string& name, const std::optional<Analytics::AnalyticsParameters>&) override {
    events.push_back(name);
  }
  void PublishEvent(std::shared_ptr<Analytics::AnalyticsImplementationEvent>) override {}
  void DestroyAnalyticsData() override {}
  bool IsReady() const override { return false; }

  bool failAwake = false;
  std::vector<std::string> events;
};

// Sends the boot event a few frames after its start, from a framework task,
// as the real service does; or at once, inside its start, when asked.
class BootingDataPolicy : public Fw::Services::AbstractService, public DataPolicy::IGDPRClientService {
 public:
  BootingDataPolicy(DataPolicy::DeleteDataFromDevice onDelete, int framesUntilBoot)
      : AbstractService(nullptr), onDeleteDataFromDevice(std::move(onDelete)), framesUntilBoot(framesUntilBoot) {}
  void Awake() override {}
  // A negative count dispatches synchronously, so the boot event arrives while the bootstrap is
  // still loading the core batch.
  void Start() override {
    if (framesUntilBoot < 0) {
      SendBoot();
      return;
    }
    // BootLater is static and takes the count by value, so the task needs no live service object.
    TarvellGames::Framework::SceneAttach::SceneAttachment::AttachTask(BootLater(framesUntilBoot));
  }
  void Destroy() override {}
  bool ShowPrivacyPolicySettings() override { return false; }
  void OverrideRollbackTimeScaleValue(float) override {}
  DataPolicy::ConsentStatus GetConsentStatus() override { return DataPolicy::ConsentStatus::NO_RESPONSE; }
  bool IsEEAUser() override { return false; }

  // Static, so that a test can send a further boot event without a service instance.
  static void SendBoot() {
    EventDispatcher::DispatchEvent(
        "gdpr-boot-complete",
        EventPayload{{"gdpr-boot-complete-payload-concent-status", int32_t{0}}, {"sdk_version", std::string("0.4.0")}});
  }

  // Kept public so that a test can call it and see the configuration's own callback run.
  DataPolicy::DeleteDataFromDevice onDeleteDataFromDevice;
  int framesUntilBoot;

 private:
  static Platform::Task BootLater(int frames) {
    // With 3, two engine steps leave the event unsent and the third sends it.
    for (int i = 0; i < frames; ++i) co_await Platform::NextFrame();
    SendBoot();
  }
};

// Stores the four callbacks without calling them; a test calls them by hand to check where they
// lead.
class RecordingABTest : public Fw::Services::AbstractService, public ABTest::IABTestService {
 public:
  RecordingABTest(ABTest::RegisterSuccessCallback success, ABTest::RegisterErrorCallback error,
                  ABTest::ExitTestCallback exit, ABTest::ABTestBootFlowCompletedCallback completed)
      : AbstractService(nullptr),
        onSuccess(std::move(success)),
        onError(std::move(error)),
        onExit(std::move(exit)),
        onCompleted(std::move(completed)) {}
  void Awake() override {}
  void Start() override { started = true; }
  void Destroy() override {}
  std::shared_ptr<ABTest::ABTestInstanceData> GetRegisteredTest() override { return nullptr; }
  bool IsInABTest() override { return false; }
  bool IsABTestLoading() override { return false; }
  bool IsABTestLoaded() override { return started; }
  bool ForceToExitCurrentTest() override { return false; }

  ABTest::RegisterSuccessCallback onSuccess;
  ABTest::RegisterErrorCallback onError;
  ABTest::ExitTestCallback onExit;
  ABTest::ABTestBootFlowCompletedCallback onCompleted;
  bool started = false;
};

class BootFixture : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ResetBootstrap();
  }
  void TearDown() override {
    ResetBootstrap();
    AppFixture::TearDown();
  }
  // An initialized TGApp skips Init, so without this a second start in the same test executable
  // would load nothing.
  void ResetBootstrap() {
    App::TGApp::ResetForTests();
    App::TGAppVersionTracker::ResetForTests();
  }
  // What was stored stays in the data directory, so the next Boot reads the ids of the run that
  // ended here.
  void CrashProcess() {
    AppFixture::CrashProcess();
    ResetBootstrap();
  }
  void RestartProcess() {
    AppFixture::RestartProcess();
    ResetBootstrap();
  }

  // What the game writes before the bootstrap: the analytics context (its
  // existence is what the bootstrap checks) and the data-policy context.
  static void WriteServiceContexts() {
    // With neither context written, Init throws error 10001 before it loads a service.
    Fw::Context::ContextBuilder::Create().BeginContext("AnalyticsService").PutData("ApplicationId", "sowmerea");
    Fw::Context::ContextBuilder::Create().BeginContext("GDPRClientService").PutData("RollbackTimeScaleValue", 1.0f);
  }

  // A configuration whose factories make the doubles and count their calls.
  std::shared_ptr<App::TGAppConfig> Config(const std::string& appId = "sowmerea", bool skipShadowStore = true) {
    // Each callback leaves a short text in abCalls: an error 903 with "HTTP_ERROR" becomes "fail
    // 903 HTTP_ERROR". The exit callback's optional value is not recorded.
    auto config = std::make_shared<App::TGAppConfig>(
        appId, [this](std::shared_ptr<ABTest::ABTestInstanceData>) { abCalls.push_back("success"); },
        [this](int code, const std::string& message) {
          abCalls.push_back("fail " + std::to_string(code) + " " + message);
        },
        [this](const std::string& key, const std::optional<std::string>&) { abCalls.push_back("exit " + key); },
        [this] { abCalls.push_back("completed"); }, [this] { ++deleteCalls; }, std::nullopt, skipShadowStore);
    config->ServiceFactories(App::TGAppServiceFactories{
        [this] {
          ++analyticsMade;
          analytics = std::make_shared<RecordingAnalytics>();
          // Copied when the factory runs, so a test must set analyticsFailsToWake before Init;
          // framesUntilBoot is taken the same way.
          analytics->failAwake = analyticsFailsToWake;
          return analytics;
        },
        [this](const DataPolicy::DeleteDataFromDevice& onDelete) {
          ++dataPolicyMade;
          dataPolicy = std::make_shared<BootingDataPolicy>(onDelete, framesUntilBoot);
          return dataPolicy;
        },
        [this](const ABTest::RegisterSuccessCallback& s, const ABTest::RegisterErrorCallback& e,
               const ABTest::ExitTestCallback& x, const ABTest::ABTestBootFlowCompletedCallback& c) {
          ++abTestMade;
          abTest = std::make_shared<RecordingABTest>(s, e, x, c);
          return abTest;
        }});
    return config;
  }

  // Counts "tgapp-init-complete" from now on.
  void CountInitComplete() {
    // Call it before Init: with a negative framesUntilBoot the event is dispatched before Init
    // returns, and a later listener would miss it.
    EventDispatcher::AddEventListener(
        "tgapp-init-complete",
        [this](const std::string&, const EventPayload* p) {
          ++initComplete;
          EXPECT_EQ(p, nullptr);
        },
        false);
  }

  // The whole start-up of one run, until "tgapp-init-complete".
  void Boot(std::shared_ptr<App::TGAppConfig> config = nullptr) {
    // The default configuration is made here because a default argument cannot call a non-static
    // member.
    WriteServiceContexts();
    App::TGApp::Init(config ? config : Config());
    // The limit of 30 frames leaves room for the default wait of 3. A failed ASSERT returns from
    // Boot only; the calling test carries on.
    ASSERT_TRUE(Platform::Testing::StepUntil([] { return App::TGApp::Initialized(); }, 30));
  }

  int framesUntilBoot = 3;
  bool analyticsFailsToWake = false;
  // These run on across CrashProcess and RestartProcess, so a test that loops over several starts
  // clears what it compares.
  int analyticsMade = 0, dataPolicyMade = 0, abTestMade = 0, deleteCalls = 0, initComplete = 0;
  std::vector<std::string> abCalls;
  // Shared with the bootstrap: each pointer keeps its double alive until the next factory call
  // replaces it.
  std::shared_ptr<RecordingAnalytics> analytics;
  std::shared_ptr<BootingDataPolicy> dataPolicy;
  std::shared_ptr<RecordingABTest> abTest;
};

}  // namespace AppTests
