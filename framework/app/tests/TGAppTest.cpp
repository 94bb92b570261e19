/*
 * Checks the start-up of TGApp with the doubles in place: Init checks the configuration and the
 * contexts, loads the core batch and waits for "gdpr-boot-complete", after which the A/B test
 * service is loaded and "tgapp-init-complete" goes out once. The tests vary when the boot event
 * comes, what is missing, which service throws, when Init is called again and what the store
 * holds. Frames pass only when a test steps the engine, so waits can be checked frame by frame.
 * The bootstrap, locator, contexts and dispatcher are shared by the whole process, so a fresh
 * second start needs the first run ended before it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "framework/app/CoreAppConsts.h"
#include "framework/app/tests/BootTestSupport.h"
#include "framework/core/id/IIDService.h"
#include "framework/core/user/IUserService.h"
#include "platform/core/Console.h"

using namespace AppTests;
using App::TGApp;
using TarvellGames::Framework::Core::TGEnvironment;
using TarvellGames::Framework::Core::TGMode;
using TarvellGames::Framework::Core::TGPlatform;
using TarvellGames::Framework::Services::ServiceLocator;
namespace Services = TarvellGames::Framework::Services;

namespace {

class TGAppTest : public BootFixture {
 protected:
  // The services in the order they were woken, from the lifecycle lines.
  static std::vector<std::string> WakeOrder(const Platform::ConsoleCapture& console) {
    // rfind with position 0 can match only at the start of the line, so this is a prefix test. The
    // rest of the line is the dotted type name: a line ending in "preAwake
    // AppTests.RecordingAnalytics" yields "AppTests.RecordingAnalytics".
    std::vector<std::string> order;
    const std::string mark = "----------------------------> preAwake ";
    for (const auto& line : console.lines())
      if (line.text.rfind(mark, 0) == 0) order.push_back(line.text.substr(mark.size()));
    return order;
  }
};

TEST_F(TGAppTest, CoreServicesLoadInOrderAndTheStartUpCompletesFramesLaterAfterTheBootEvent) {
  // The capture and the listener must both exist before Init, which wakes the whole core batch
  // before it returns.
  Platform::ConsoleCapture console;
  WriteServiceContexts();
  CountInitComplete();
  TGApp::Init(Config());
  // The order is part of the contract: the store comes first because the user service reads from
  // it, and the user service precedes the id service that needs it. The A/B test service is
  // absent, as it waits for the boot event.
  EXPECT_EQ(
      WakeOrder(console),
      (std::vector<std::string>{"TarvellGames.Framework.Services.Database.PersistencyService",
                                "TarvellGames.Framework.Services.User.UserService", "AppTests.RecordingAnalytics",
                                "TarvellGames.Framework.Services.IDService.IDService", "AppTests.BootingDataPolicy"}));
  // Each is registered under its interface.
  auto& locator = ServiceLocator::Instance();
  EXPECT_TRUE(locator.HasService<Db::IPersistencyService>());
  EXPECT_TRUE(locator.HasService<Services::User::IUserService>());
  // Compares pointers, so it proves that the locator holds the very object the factory made.
  EXPECT_EQ(locator.GetService<Analytics::IAnalyticsService>(), analytics);
  EXPECT_TRUE(locator.HasService<Services::IDService::IIDService>());
  EXPECT_EQ(locator.GetService<DataPolicy::IGDPRClientService>(), dataPolicy);

  // Waiting for the boot event: nothing more yet.
  EXPECT_FALSE(TGApp::Initialized());
  EXPECT_FALSE(locator.HasService<ABTest::IABTestService>());
  // The double sends its event in the third frame; two steps must leave the start-up waiting.
  for (int i = 0; i < 2; ++i) Platform::Engine::Current().Step(1.0f / 60.0f);
  EXPECT_FALSE(TGApp::Initialized());
  EXPECT_EQ(initComplete, 0);
  // This one step delivers the boot event, loads and starts the A/B test service and announces
  // completion, with no further frame in between.
  Platform::Engine::Current().Step(1.0f / 60.0f);
  EXPECT_TRUE(TGApp::Initialized());
  EXPECT_EQ(initComplete, 1);
  EXPECT_EQ(locator.GetService<ABTest::IABTestService>(), abTest);
  EXPECT_TRUE(abTest->started);
  EXPECT_EQ(WakeOrder(console).back(), "AppTests.RecordingABTest");

  // The configuration's callbacks reach the services that were made.
  abTest->onSuccess(nullptr);
  abTest->onError(903, "HTTP_ERROR");
  abTest->onExit("t1", std::nullopt);
  abTest->onCompleted();
  EXPECT_EQ(abCalls, (std::vector<std::string>{"success", "fail 903 HTTP_ERROR", "exit t1", "completed"}));
  dataPolicy->onDeleteDataFromDevice();
  EXPECT_EQ(deleteCalls, 1);

  // Further frames must not announce completion a second time.
  for (int i = 0; i < 10; ++i) Platform::Engine::Current().Step(1.0f / 60.0f);
  EXPECT_EQ(initComplete, 1);
  EXPECT_TRUE(Logged("Starting initialization TarvellGames Core App " + std::string(49, '=')));
  EXPECT_TRUE(Logged("Waiting for GDPR boot event..."));
  EXPECT_TRUE(Logged("Starting initialization TarvellGames Core App ended successfully! " + std::string(29, '=')));
  EXPECT_TRUE(Logged("Starting core frameworks... [True]"));
}

TEST_F(TGAppTest, ABootEventThatComesInsideTheCoreBatchCompletesTheStartUpWhenTheBatchEnds) {
  framesUntilBoot = -1;  // at once, inside the data-policy service's start
  WriteServiceContexts();
  CountInitComplete();
  TGApp::Init(Config());
  // No engine step is taken: Init has to return with the start-up finished, although the event
  // arrived while it was still loading the batch.
  EXPECT_TRUE(TGApp::Initialized());
  EXPECT_EQ(initComplete, 1);
  EXPECT_TRUE(ServiceLocator::Instance().HasService<ABTest::IABTestService>());
}

TEST_F(TGAppTest, ABrokenConfigurationRaises10004AndLoadsNothing) {
  const std::string message =
      "[10004] Service SDK \"TarvellGames.Framework.Core.App.TGApp\" is not properly configured. Breaking the "
      "service initialization. [source:TarvellGames.Framework.Core.App.TGApp]";
  // Each row gets one step further: no object at all, a default one with an empty app id, then one
  // with an id but no factories.
  const struct {
    const char* name;
    std::function<std::shared_ptr<App::TGAppConfig>(BootFixture&)> config;
  } cases[] = {
      {"no configuration", [](BootFixture&) { return std::shared_ptr<App::TGAppConfig>(); }},
      {"an empty app id", [](BootFixture&) { return std::make_shared<App::TGAppConfig>(); }},
      {"no factories",
       [](BootFixture&) {
         auto c = std::make_shared<App::TGAppConfig>();
         c->TGAppID("sowmerea");
         return c;
       }},
  };
  // Written first, so that a missing context cannot be the cause of the failure; that would raise
  // 10001 instead of 10004.
  WriteServiceContexts();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      TGApp::Init(c.config(*this));
      ADD_FAILURE() << "no exception";
    } catch (const TarvellGames::Framework::TGException& e) {
      EXPECT_EQ(e.ErrorCode(), 10004);
      EXPECT_EQ(std::string(e.what()), message);
    }
    // The store is first in the core batch, so its absence shows that no service was loaded.
    EXPECT_FALSE(ServiceLocator::Instance().HasService<Db::IPersistencyService>());
    EXPECT_FALSE(TGApp::Initialized());
  }
  // However often it failed, one boot listener is waiting.
  EXPECT_EQ(EventDispatcher::EventListenerCountByType("gdpr-boot-complete"), 1);
  // The failures leave nothing behind that blocks a valid configuration, and the boot event then
  // takes the listener away.
  Boot(Config("sowmerea"));
  EXPECT_EQ(EventDispatcher::EventListenerCountByType("gdpr-boot-complete"), 0);
}

TEST_F(TGAppTest, GettersRaise10001UntilTheContextsExist) {
  // Init is not called here, so the core app context has no values. Each message names the
  // constant of the missing value, which tells the getters apart.
  const struct {
    const char* constant;
    std::function<void()> get;
  } getters[] = {
      {"KEY__TG_APP_ID", [] { TGApp::AppID(); }},
      {"KEY__BUNDLE_VERSION", [] { TGApp::AppVersion(); }},
      {"KEY__PLATFORM_STR", [] { TGApp::PlatformStr(); }},
      {"KEY__ENVIRONMENT_STR", [] { TGApp::EnvironmentStr(); }},
      {"KEY__BUNDLE_ID", [] { TGApp::BundleID(); }},
      {"KEY__PLATFORM", [] { TGApp::Platform(); }},
      {"KEY__ENVIRONMENT", [] { TGApp::Environment(); }},
      {"KEY__APP_RUN_MODE", [] { TGApp::RunMode(); }},
      {"KEY__BUNDLE_BUILD_NUMBER", [] { TGApp::AppBuildNumber(); }},
  };
  for (const auto& g : getters) {
    SCOPED_TRACE(g.constant);
    try {
      g.get();
      ADD_FAILURE() << "no exception";
    } catch (const TarvellGames::Framework::TGException& e) {
      EXPECT_EQ(e.ErrorCode(), 10001);
      EXPECT_EQ(std::string(e.what()), std::string("[10001] Context parameters are not configured properly for service "
                                                   "\"CoreAppConsts.Context.") +
                                           g.constant + "\". [source:TarvellGames.Framework.Core.App.TGApp]");
    }
  }
}

TEST_F(TGAppTest, WithoutTheGamesServiceContextsInitStopsBeforeTheServices) {
  try {
    // The configuration itself is valid; only the call to WriteServiceContexts is left out.
    TGApp::Init(Config());
    FAIL() << "no exception";
  } catch (const TarvellGames::Framework::TGException& e) {
    EXPECT_EQ(e.ErrorCode(), 10001);
  }
  EXPECT_FALSE(ServiceLocator::Instance().HasService<Db::IPersistencyService>());
  EXPECT_TRUE(Logged("Starting core frameworks") == false);
}

TEST_F(TGAppTest, TheCoreAppContextHoldsTheAppsValues) {
  Boot();
  EXPECT_EQ(TGApp::AppID(), "sowmerea");
  // Nothing in this test supplies a version, bundle id or build number, so empty text and 0 stand
  // in for them and the getters no longer raise.
  EXPECT_EQ(TGApp::AppVersion(), "");
  EXPECT_EQ(TGApp::PlatformStr(), "android");
  EXPECT_EQ(TGApp::EnvironmentStr(), "production");
  EXPECT_EQ(TGApp::BundleID(), "");
  EXPECT_EQ(TGApp::Platform(), TGPlatform::ANDROID);
  EXPECT_EQ(TGApp::Environment(), TGEnvironment::PRODUCTION);
  // The configuration sets no mode, and production is what results.
  EXPECT_EQ(TGApp::RunMode(), TGMode::PRODUCTION);
  EXPECT_EQ(TGApp::AppBuildNumber(), 0);
  const auto& context = Fw::Context::Context::GetInstance();
  EXPECT_EQ(context.GetData<std::string>("ctx/coreapp", "SDKVersion"), "0.10.0");
  // Comes from the skipShadowStore argument of Config, which is true by default.
  EXPECT_EQ(context.GetData<bool>("ctx/coreapp", "skipusingdatabasefutureadapters"), true);
  // The bootstrap adds the environment to the analytics context that the game had already begun,
  // under the same name.
  EXPECT_EQ(context.GetData<TGEnvironment>("AnalyticsService", "Environment"), TGEnvironment::PRODUCTION);
  EXPECT_EQ(context.GetData<std::string>("ctx/coreapp", "userid"),
            ServiceLocator::Instance().GetService<Services::User::IUserService>()->GetUserID());
  EXPECT_TRUE(Logged("SkipUsingFutureDatabaseAdapters: True"));
}

TEST_F(TGAppTest, ValuesAlreadyInTheContextAreKeptAndAModeIsRecorded) {
  // Put in place before Init, which must not overwrite them with its own empty version and build
  // number 0.
  Fw::Context::ContextBuilder::Create()
      .BeginContext("ctx/coreapp")
      .PutData("bundleversion", "2.4")
      .PutData("bundlebuildnumber", int32_t{31});
  auto config = Config("other-app");
  // Set after construction, as the constructor call in Config does not pass a mode.
  config->Mode(TGMode::DEBUG);
  Boot(config);
  EXPECT_EQ(TGApp::AppVersion(), "2.4");
  EXPECT_EQ(TGApp::AppBuildNumber(), 31);
  EXPECT_EQ(TGApp::AppID(), "other-app");
  EXPECT_EQ(TGApp::RunMode(), TGMode::DEBUG);
}

TEST_F(TGAppTest, ASecondBootEventReachesNoBootstrapListener) {
  CountInitComplete();
  Boot();
  // The listener is removed once it has been served. That is what keeps the second event below
  // from loading another A/B test service.
  EXPECT_EQ(EventDispatcher::EventListenerCountByType("gdpr-boot-complete"), 0);
  BootingDataPolicy::SendBoot();
  EXPECT_EQ(initComplete, 1);
  EXPECT_EQ(abTestMade, 1);
}

TEST_F(TGAppTest, InitAfterStartUpLoadsNothingAndAnswersItsCaller) {
  Boot();
  const size_t lines = log->stack().size();
  int answered = 0;
  // Added only after completion, so it has missed the first announcement and depends on Init to
  // send one for it.
  EventDispatcher::AddEventListener(
      "tgapp-init-complete", [&](const std::string&, const EventPayload*) { ++answered; }, true);
  TGApp::Init(Config("second-app"));
  // Checked before any frame passes: the answer comes within the call to Init.
  EXPECT_EQ(answered, 1);
  // The counts stay at 1, so the second configuration's factories were not called.
  EXPECT_EQ(analyticsMade, 1);
  EXPECT_EQ(dataPolicyMade, 1);
  EXPECT_EQ(abTestMade, 1);
  EXPECT_EQ(TGApp::AppID(), "sowmerea");  // the first configuration stays
  EXPECT_GT(log->stack().size(), lines);
  EXPECT_TRUE(Logged("TarvellGames Core App already initialized, skipping init this request!!!"));
  // Gives a delayed second answer the chance to show up.
  for (int i = 0; i < 5; ++i) Platform::Engine::Current().Step(1.0f / 60.0f);
  EXPECT_EQ(answered, 1);
}

TEST_F(TGAppTest, InitWhileWaitingForTheBootEventChangesNothingAndCompletesOnce) {
  WriteServiceContexts();
  CountInitComplete();
  // Stand for two independent callers, each of which adds its own listener just before calling
  // Init.
  int firstCaller = 0, secondCaller = 0;
  EventDispatcher::AddEventListener(
      "tgapp-init-complete", [&](const std::string&, const EventPayload*) { ++firstCaller; }, true);
  TGApp::Init(Config());
  // One of the three frames passes, so the second Init falls in the middle of the wait.
  Platform::Engine::Current().Step(1.0f / 60.0f);
  EventDispatcher::AddEventListener(
      "tgapp-init-complete", [&](const std::string&, const EventPayload*) { ++secondCaller; }, true);
  // Unlike Init after completion, this one must not announce anything yet: the start-up is still
  // under way.
  TGApp::Init(Config("second-app"));
  EXPECT_EQ(EventDispatcher::EventListenerCountByType("gdpr-boot-complete"), 1);
  EXPECT_EQ(analyticsMade, 1);
  EXPECT_EQ(dataPolicyMade, 1);
  ASSERT_TRUE(Platform::Testing::StepUntil([] { return TGApp::Initialized(); }, 30));
  for (int i = 0; i < 5; ++i) Platform::Engine::Current().Step(1.0f / 60.0f);
  // A single announcement serves both callers, and the first configuration's app id is the one
  // that stays.
  EXPECT_EQ(initComplete, 1);
  EXPECT_EQ(firstCaller, 1);
  EXPECT_EQ(secondCaller, 1);
  EXPECT_EQ(abTestMade, 1);
  EXPECT_EQ(TGApp::AppID(), "sowmerea");
}

TEST_F(TGAppTest, ACoreServiceThatFailsToWakeStopsTheBatchAndALaterInitCompletesIt) {
  WriteServiceContexts();
  // Set before Init, because the factory copies it into the double when it makes it.
  analyticsFailsToWake = true;
  // The service's own exception leaves Init as it was thrown, not wrapped in a TGException.
  EXPECT_THROW(TGApp::Init(Config()), std::runtime_error);
  auto& locator = ServiceLocator::Instance();
  // The batch stops where it failed: what was woken before analytics stays registered, while
  // analytics and whatever follows it do not.
  EXPECT_TRUE(locator.HasService<Services::User::IUserService>());
  EXPECT_FALSE(locator.HasService<Analytics::IAnalyticsService>());
  EXPECT_FALSE(locator.HasService<Services::IDService::IIDService>());
  EXPECT_FALSE(locator.HasService<DataPolicy::IGDPRClientService>());
  // The data-policy service was never started, so no boot event can come, however many frames
  // pass.
  for (int i = 0; i < 10; ++i) Platform::Engine::Current().Step(1.0f / 60.0f);
  EXPECT_FALSE(TGApp::Initialized());

  // The process is not ended here: this Init finds the store and the user service already loaded
  // and has to bring in the rest.
  analyticsFailsToWake = false;
  CountInitComplete();
  Boot();
  EXPECT_EQ(initComplete, 1);
  EXPECT_TRUE(locator.HasService<DataPolicy::IGDPRClientService>());
}

// An A/B test service that fails where the row says.
class FailingABTest : public Fw::Services::AbstractService, public ABTest::IABTestService {
 public:
  // True makes Awake throw; false lets Awake pass and makes Start throw.
  explicit FailingABTest(bool inAwake) : AbstractService(nullptr), inAwake_(inAwake) {}
  void Awake() override {
    if (inAwake_) throw std::runtime_error("ab cannot wake");
  }
  void Start() override {
    if (!inAwake_) throw std::runtime_error("ab cannot start");
  }
  void Destroy() override {}
  std::shared_ptr<ABTest::ABTestInstanceData> GetRegisteredTest() override { return nullptr; }
  bool IsInABTest() override { return false; }
  bool IsABTestLoading() override { return false; }
  bool IsABTestLoaded() override { return false; }
  bool ForceToExitCurrentTest() override { return false; }

 private:
  bool inAwake_;
};

TEST_F(TGAppTest, AnABTestServiceThatFailsToLoadIsLeftOutAndTheStartUpStillCompletes) {
  enum class Fault { Awake, Start, Factory };
  // The first three rows fail inside an engine step, while the boot event is handled; the last
  // fails while Init itself is still running.
  const struct {
    const char* name;
    Fault fault;
    int framesUntilBoot;  // -1: the boot event comes inside the core batch
    const char* reason;
  } rows[] = {
      {"wake fails, in the boot event", Fault::Awake, 3, "ab cannot wake"},
      {"start fails, in the boot event", Fault::Start, 3, "ab cannot start"},
      {"the factory fails, in the boot event", Fault::Factory, 3, "no experiments today"},
      {"wake fails, inside the core batch", Fault::Awake, -1, "ab cannot wake"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    framesUntilBoot = row.framesUntilBoot;
    Platform::ConsoleCapture console;
    auto config = Config();
    // A copy is changed and set back, so the analytics and data-policy factories remain those of
    // the doubles.
    auto factories = config->ServiceFactories();
    // The return type is spelled out because the lambda returns a pointer to FailingABTest where
    // the factory type wants the interface. The fault is captured by value, as the lambda is
    // stored in the configuration.
    factories.MakeABTest = [fault = row.fault](const auto&, const auto&, const auto&, const auto&)
        -> std::shared_ptr<ABTest::IABTestService> {
      if (fault == Fault::Factory) throw std::runtime_error("no experiments today");
      return std::make_shared<FailingABTest>(fault == Fault::Awake);
    };
    config->ServiceFactories(factories);
    CountInitComplete();
    WriteServiceContexts();
    // In the last row an exception that was not contained would come out here; in the others it
    // would surface in the steps below.
    ASSERT_NO_THROW(TGApp::Init(config));
    ASSERT_TRUE(Platform::Testing::StepUntil([] { return TGApp::Initialized(); }, 30));
    for (int i = 0; i < 5; ++i) Platform::Engine::Current().Step(1.0f / 60.0f);
    EXPECT_EQ(initComplete, 1);
    // Holds for a failing Start too: a service that woke but could not start must not stay
    // registered.
    EXPECT_FALSE(ServiceLocator::Instance().HasService<ABTest::IABTestService>());
    EXPECT_TRUE(ServiceLocator::Instance().HasService<DataPolicy::IGDPRClientService>());
    EXPECT_TRUE(Logged(std::string("The A/B test service failed to load and is left out: ") + row.reason));
    // The console carries its own wording, with the "TGApp:" prefix, next to the entry in the
    // framework's log.
    EXPECT_TRUE(console.Contains(std::string("TGApp: the A/B test service failed to load and is left out: ") +
                                     row.reason,
                                 Platform::LogType::Error));
    CrashProcess();
    // Not reset by CrashProcess, so without this the second row would count 2.
    initComplete = 0;
  }
}

TEST_F(TGAppTest, IdsMadeAtTheFirstStartAreTheIdsOfEveryLaterStart) {
  Boot();
  auto user = ServiceLocator::Instance().GetService<Services::User::IUserService>();
  auto ids = ServiceLocator::Instance().GetService<Services::IDService::IIDService>();
  const std::string userId = user->GetUserID();
  const std::string deviceId = ids->GetTGDeviceID();
  EXPECT_TRUE(user->IsFirstInstall());

  RestartProcess();
  Boot();
  // The pointer from the first run still keeps the old service object alive, so asking it would
  // prove nothing about what was stored.
  user = ServiceLocator::Instance().GetService<Services::User::IUserService>();
  EXPECT_EQ(user->GetUserID(), userId);
  EXPECT_FALSE(user->IsFirstInstall());
  EXPECT_EQ(ServiceLocator::Instance().GetService<Services::IDService::IIDService>()->GetTGDeviceID(), deviceId);
}

TEST_F(TGAppTest, UnreadableStoredIdsDoNotStopTheStartUp) {
  // Both ids are unreadable in the same start: a number where text belongs, and JSON that is never
  // closed. Each service has to recover on its own for the start-up to complete.
  Seed([](Db::IPersistencyService& db) {
    db.SetInt("userService_UserId", 5, true);
    db.SetString("sttg/id/idmap", "{broken", true);
  });
  Platform::ConsoleCapture console;
  CountInitComplete();
  Boot();
  EXPECT_EQ(initComplete, 1);
  EXPECT_TRUE(console.Contains("the stored user id cannot be read", Platform::LogType::Warning));
  EXPECT_TRUE(console.Contains("the stored id map cannot be read", Platform::LogType::Warning));
}

}  // namespace

namespace {

class TGAppStoresTest : public BootFixture {};

TEST_F(TGAppStoresTest, ThePersistencyServiceGetsTheShadowStoreUnlessTheConfigurationSkipsIt) {
  // The shadow store's file lies in the test's data directory, so its presence tells whether that
  // store was in use.
  const auto shadowFile = std::filesystem::path(dataDir().str()) / "_PlatformPrefs.db";
  Boot(Config("sowmerea", true));
  const std::string userId = ServiceLocator::Instance().GetService<Services::User::IUserService>()->GetUserID();
  EXPECT_FALSE(std::filesystem::exists(shadowFile));
  EXPECT_TRUE(Logged("SkipUsingFutureDatabaseAdapters: True"));

  // The data directory is kept, so the shadow store is added to an install that already has ids in
  // the preferences store.
  CrashProcess();
  Boot(Config("sowmerea", false));
  EXPECT_TRUE(Logged("SkipUsingFutureDatabaseAdapters: False"));
  EXPECT_TRUE(std::filesystem::exists(shadowFile));
  // The preferences store stays the first: what it kept is what the game reads.
  EXPECT_EQ(ServiceLocator::Instance().GetService<Services::User::IUserService>()->GetUserID(), userId);
  // The newly added shadow store holds none of the earlier data; were it asked first, this start
  // would look like a first install and make a new user id.
  EXPECT_FALSE(ServiceLocator::Instance().GetService<Services::User::IUserService>()->IsFirstInstall());
}

}  // namespace
