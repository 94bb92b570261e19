// The A/B test back end hands the player a data variant; the game's start
// registers the test that takes it, and the configuration of the next start is
// loaded from that variant's balance folder.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/analytics/abtest/ABTestService.h"
#include "framework/analytics/service/AnalyticsService.h"
#include "framework/app/CoreAppConsts.h"
#include "framework/app/identity/UserService.h"
#include "framework/core/context/Context.h"
#include "framework/core/events/EventDispatcher.h"
#include "framework/core/logger/TGLogger.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/persistence/PersistencyService.h"
#include "framework/persistence/PlatformPrefsAdapter.h"
#include "game/simulation/config/ConfigFactory.h"
#include "game/simulation/entry/ContextInitializer.h"
#include "platform/core/Console.h"
#include "platform/scene/Engine.h"
#include "platform/network/Http.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Settings.h"
#include "platform/testing/EngineFixture.h"
#include "platform/testing/LoopbackServer.h"

namespace {

namespace Fw = TarvellGames::Framework;
namespace ABTest = Fw::Services::ABTest;
namespace Db = Fw::Services::Database;
using Keys = Fw::Core::App::CoreAppConsts::Context;
using TarvellGames::Sowmere::ConfigFactory;

// Plays game starts against a local server that stands in for the back end. Boot is one start up
// to the point where the A/B service reports itself loaded, and Cooldowns loads a configuration to
// show which folder a key selects. The services and contexts are process-wide, so Reset must clear
// them between starts, while the stored preferences have to survive.
class DataVariantTest : public Platform::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Reset();
    Platform::Resources::SetRoot(Platform::Testing::AssetsDir().string());
    Platform::Settings::Reload();
    // The override goes in after the reload; TearDown reloads once more to drop it.
    Platform::Settings::Set(ABTest::TarvellGamesABTestAPIAdapter::SETTING_BASE_URL, server.url());
    Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(20);
  }
  void TearDown() override {
    Reset();
    Platform::Settings::Reload();
    EngineFixture::TearDown();
  }
  // Also run from SetUp, so that state left by an earlier test in the same process does not reach
  // this one.
  static void Reset() {
    Fw::Logger::TGLogger::ResetForTests();
    Fw::Context::Context::Destroy();
    Fw::Core::EventSystem::EventDispatcher::ResetForTests();
    Fw::Services::ServiceLocator::ResetForTests();
  }
  // The A/B flow of one start, with the contexts the game's start writes.
  std::shared_ptr<Db::IPersistencyService> Boot() {
    Fw::Context::ContextBuilder::Create()
        .BeginContext(Keys::NAME)
        .PutData(Keys::KEY__TG_APP_ID, "sowmerea")
        .PutData(Keys::KEY__PLATFORM_STR, "android")
        .PutData(Keys::KEY__ENVIRONMENT, Fw::Core::TGEnvironment::PRODUCTION);
    ContextInitializer::Initialize();
    // Each start builds a new store, so a value seen by the second start must have come through
    // the platform preferences.
    auto store = std::make_shared<Db::PersistencyService>(
        std::vector<std::shared_ptr<Db::IDataStoreAdapter>>{std::make_shared<Db::PlatformPrefsAdapter>(false, "")});
    // The four callbacks do nothing; the test judges the outcome by what ends up in the store.
    auto abTest = std::make_shared<ABTest::ABTestService>(
        [](std::shared_ptr<ABTest::ABTestInstanceData>) {}, [](int, const std::string&) {},
        [](const std::string&, const std::optional<std::string>&) {}, [] {});
    Fw::Services::ServiceLocator::Instance().LoadServices(
        Fw::Services::ServiceBatch()
            .Add<Db::IPersistencyService>(store)
            .Add<Fw::Services::User::IUserService>(std::make_shared<Fw::Services::User::UserService>())
            .Add<Fw::Services::Analytics::IAnalyticsService>(std::make_shared<Fw::Services::Analytics::AnalyticsService>(
                std::vector<std::shared_ptr<Fw::Services::Analytics::IAnalyticsAdapter>>{}))
            .Add<ABTest::IABTestService>(abTest));
    // The answer comes over HTTP while the engine steps, so this waits with a limit. ASSERT_TRUE
    // would not compile in a function that returns a value, so after a timeout the store is still
    // returned.
    EXPECT_TRUE(Platform::Testing::StepUntil([&] { return abTest->IsABTestLoaded(); }, 300));
    return store;
  }
  // Returns the list by value, so it does not depend on how long the created configuration lives.
  static std::vector<int> Cooldowns(const std::string& variantKey) {
    return ConfigFactory::Create(variantKey)->orders->cooldowns;
  }

  // A member, so its address exists before SetUp reads it.
  Platform::Testing::LoopbackServer server;
  Platform::ConsoleCapture console;
};

TEST_F(DataVariantTest, AnAcceptedVariantChoosesTheBalanceFolderAndLeavingItRestoresTheDefault) {
  // The testSlug names the store entry and the variantKey becomes its value, which is why data_ab
  // is read back as orders_b below.
  server.Reply("POST", "/v2/register", 200,
               nlohmann::json{{"testKey", "orders-pace"}, {"variantKey", "orders_b"}, {"variantData", nlohmann::json::object()},
                              {"testInstanceStatus", "ACCEPTED"}, {"testSlug", "data_ab"}}
                   .dump(),
               "application/json");
  auto store = Boot();
  const std::string key = store->GetString("data_ab", "");
  EXPECT_EQ(key, "orders_b");
  EXPECT_NE(Cooldowns(key), Cooldowns(""));
  EXPECT_EQ(Cooldowns(key).front(), 15) << "the orders of the variant's folder";

  // The back end releases the player: the next start loads the default folders.
  server.Reply("GET", "/v2/test/orders-pace", 200, R"({"status":"ok","testStatus":"ABORTED"})", "application/json");
  Platform::Engine::Current().Shutdown();
  Reset();
  Platform::Engine::Reset();
  // Engine::Reset discards the module settings made in SetUp, so the short poll wait is set again.
  Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(20);
  store = Boot();
  // The fallback text would come back if the entry were missing, so the comparison also shows that
  // the entry is still present.
  EXPECT_EQ(store->GetString("data_ab", "<absent>"), "");
  EXPECT_EQ(Cooldowns(store->GetString("data_ab", "")), Cooldowns(""));
}

}  // namespace
