// The framework's start-up as the game runs it: the game's service contexts,
// then the bootstrap with the real persistency, identity and analytics
// services. The data-policy and A/B test services come with later work; here
// they are recording doubles, the first sending its boot event a few frames on.
#include <gtest/gtest.h>

#include "framework/analytics/service/AnalyticsService.h"
#include "framework/analytics/service/AttributionAdapter.h"
#include "framework/analytics/service/TarvellAnalyticsAdapter.h"
#include "framework/app/TGApp.h"
#include "framework/app/versiontracker/TGAppVersionTracker.h"
#include "framework/core/errors/TGErrors.h"
#include "framework/core/events/EventDispatcher.h"
#include "framework/core/events/SceneAttachment.h"
#include "framework/core/logger/TGLogger.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/core/user/IUserService.h"
#include "framework/persistence/IPersistencyService.h"
#include "game/simulation/entry/ContextInitializer.h"
#include "game/simulation/tests/SimulationTestSupport.h"
#include "platform/core/Task.h"

namespace {

namespace Fw = TarvellGames::Framework;
namespace ABTest = Fw::Services::ABTest;
namespace DataPolicy = Fw::Services::DataPolicy;
using Fw::Core::App::TGApp;
using Fw::Core::EventSystem::EventDispatcher;
using Fw::Services::ServiceLocator;

// Start only hands the boot task over, so the event cannot arrive while the bootstrap is still
// inside that call. A bootstrap that went on without waiting for the event would fail the test
// below.
class LaterBootingDataPolicy : public DataPolicy::IGDPRClientService {
 public:
  void Awake() override {}
  void Start() override { Fw::SceneAttach::SceneAttachment::AttachTask(Boot()); }
  void Destroy() override {}
  bool ShowPrivacyPolicySettings() override { return false; }
  void OverrideRollbackTimeScaleValue(float) override {}
  DataPolicy::ConsentStatus GetConsentStatus() override { return DataPolicy::ConsentStatus::NO_RESPONSE; }
  bool IsEEAUser() override { return false; }

 private:
  // Being static, the coroutine holds no pointer to the double and stays valid across its frame
  // waits whatever happens to the object.
  static Platform::Task Boot() {
    co_await Platform::NextFrame();
    co_await Platform::NextFrame();
    EventDispatcher::DispatchEvent("gdpr-boot-complete");
  }
};

// It says that loading is over and that there is no test, the pair of answers under which start-up
// can go on without a variant. A false from IsABTestLoaded would describe a service still at work.
class IdleABTest : public ABTest::IABTestService {
 public:
  void Awake() override {}
  void Start() override {}
  void Destroy() override {}
  std::shared_ptr<ABTest::ABTestInstanceData> GetRegisteredTest() override { return nullptr; }
  bool IsInABTest() override { return false; }
  bool IsABTestLoading() override { return false; }
  bool IsABTestLoaded() override { return true; }
  bool ForceToExitCurrentTest() override { return false; }
};

class FrameworkStartTest : public SimulationTesting::SimulationFixture {
 protected:
  void SetUp() override {
    // The base fixture is set up first and torn down last, so both resets run while it stands.
    SimulationFixture::SetUp();
    Reset();
  }
  void TearDown() override {
    Reset();
    SimulationFixture::TearDown();
  }
  // These classes are reached through static calls, so what they hold would outlive a test. The
  // reset runs before as well as after, which also covers state left behind by a test from another
  // fixture.
  static void Reset() {
    Fw::Logger::TGLogger::ResetForTests();
    Fw::Core::TGErrorRepository::ResetForTests();
    EventDispatcher::ResetForTests();
    ServiceLocator::ResetForTests();
    TGApp::ResetForTests();
    Fw::Core::App::TGAppVersionTracker::ResetForTests();
  }
};

// The path checked runs from the game's contexts through the bootstrap to the services found in
// the locator, then to two adapters that the analytics service made for itself.
TEST_F(FrameworkStartTest, TheRealCoreServicesReadTheGamesContexts) {
  // The contexts have to be filled before the adapters are asked to configure themselves from them
  // further down.
  ContextInitializer::Initialize();
  auto config = std::make_shared<Fw::Core::App::TGAppConfig>(
      "sowmerea", [](std::shared_ptr<ABTest::ABTestInstanceData>) {}, [](int, const std::string&) {},
      [](const std::string&, const std::optional<std::string>&) {}, [] {}, [] {}, std::nullopt, false);
  // The analytics service is the real class, while the other two factories return the doubles. The
  // last lambda takes a parameter pack, so it fits whatever arguments the bootstrap passes.
  config->ServiceFactories(Fw::Core::App::TGAppServiceFactories{
      [] { return std::make_shared<Fw::Services::Analytics::AnalyticsService>(); },
      [](const DataPolicy::DeleteDataFromDevice&) { return std::make_shared<LaterBootingDataPolicy>(); },
      [](auto&&...) { return std::make_shared<IdleABTest>(); }});
  int completed = 0;
  // The listener is in place before Init, so it cannot miss the event however early that comes.
  EventDispatcher::AddEventListener(
      "tgapp-init-complete", [&](const std::string&, const auto*) { ++completed; }, true);

  TGApp::Init(config);
  // The data-policy double needs two frames, so Init alone cannot finish the start. The frames are
  // stepped here, and the assertion stops the test if the limit of 10 is reached first.
  ASSERT_TRUE(Platform::Testing::StepUntil([] { return TGApp::Initialized(); }, 10));
  EXPECT_EQ(completed, 1);

  // The locator hands out the interface; the cast reaches the concrete class, whose environment
  // and database are read next. A null result would mean that another implementation was
  // registered.
  auto analytics = std::dynamic_pointer_cast<Fw::Services::Analytics::AnalyticsService>(
      ServiceLocator::Instance().GetService<Fw::Services::Analytics::IAnalyticsService>());
  ASSERT_TRUE(analytics);
  EXPECT_EQ(analytics->environment(), Fw::Core::TGEnvironment::PRODUCTION);
  // Comparing the pointers shows that analytics writes through the registered persistency service
  // and not through a second one of its own.
  EXPECT_EQ(analytics->GetDB(), ServiceLocator::Instance().GetService<Fw::Services::Database::IPersistencyService>());
  auto attribution = std::dynamic_pointer_cast<Fw::Services::Analytics::AttributionAdapter>(
      analytics->GetImplementationById(Fw::Services::Analytics::AttributionAdapter::IMPLEMENTATION_ID));
  ASSERT_TRUE(attribution);
  // The adapters read the values in the types the game boxed them in.
  ASSERT_TRUE(attribution->SetConfigFromContext());
  EXPECT_EQ(attribution->AppToken(), "tq7kd2wvphs5");
  EXPECT_EQ(attribution->RevenueEventToken(), "zk8fq1");
  EXPECT_EQ(attribution->CustomEventTokenMap().size(), 3u);
  auto sdk = std::dynamic_pointer_cast<Fw::Services::Analytics::TarvellAnalyticsAdapter>(
      analytics->GetImplementationById(Fw::Services::Analytics::TarvellAnalyticsAdapter::IMPLEMENTATION_ID));
  ASSERT_TRUE(sdk);
  ASSERT_TRUE(sdk->SetConfigFromContext());
  EXPECT_EQ(sdk->config.bufferType, TGAnalytics::SDK::BufferType::ASYNC);
  ASSERT_TRUE(sdk->config.PayloadAdditions.contains("game_index"));
  // The map holds functions rather than values, hence the extra call. The result is the text "0",
  // not a number.
  EXPECT_EQ(sdk->config.PayloadAdditions.at("game_index")(), "0");
  EXPECT_TRUE(ServiceLocator::Instance().GetService<Fw::Services::User::IUserService>()->IsFirstInstall());
}

}  // namespace
