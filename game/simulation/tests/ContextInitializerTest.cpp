/*
 * Runs ContextInitializer::Initialize and reads back, through the process-wide Context singleton,
 * what it leaves there for the analytics, GDPR and A/B test services. Each test sets up its
 * starting state first, calls Initialize itself, and then queries entries by context name, key and
 * exact type. Expected values are partly literals and partly read from Platform::Settings, so the
 * settings file and these checks must change together. Besides the normal run, the tests pin that
 * earlier entries win, that absent settings are reported by name, and that configured values stay
 * out of the log.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "framework/analytics/abtest/ABTestService.h"
#include "framework/analytics/sdk/TAConfig.h"
#include "framework/analytics/service/AnalyticsServiceConsts.h"
#include "framework/core/context/Context.h"
#include "framework/core/logger/LogFormatter.h"
#include "framework/core/logger/Plugin/TestPlugin.h"
#include "framework/core/logger/TGLogger.h"
#include "game/simulation/entry/ContextInitializer.h"
#include "game/simulation/tests/SimulationTestSupport.h"
#include "platform/core/Console.h"
#include "platform/storage/Preferences.h"

namespace {

using TarvellGames::Framework::Context::Context;
using TarvellGames::Framework::Services::Analytics::AttributionTokenMap;
using PayloadMap = TGAnalytics::SDK::TAConfig::PayloadMap;

class ContextInitializerTest : public SimulationTesting::SimulationFixture {
 protected:
  // Tests compare the returned optional directly with a plain value. An absent entry then simply
  // compares unequal and fails the expectation, while tests that dereference the result assert it
  // first.
  template <class T>
  static std::optional<T> Get(const char* context, const char* key) {
    return Context::GetInstance().GetData<T>(context, key);
  }
  // The values a deployment configures, as the shipped settings give them.
  static std::vector<std::string> Secrets() {
    std::vector<std::string> out;
    // The list is spelled out key by key, so a newly added secret or token setting is covered by
    // the logging test only once its key is added here.
    for (const char* key : {"GDPRClientService.HashSecretCode", "AnalyticsService.AttributionAppToken",
                            "AnalyticsService.AttributionRevenueEventToken",
                            "AnalyticsService.AttributionCustomEventTokenMap.event_day_7",
                            "AnalyticsService.AttributionCustomEventTokenMap.event_day_30",
                            "AnalyticsService.AttributionCustomEventTokenMap.event_tutorial_complete"})
      out.push_back(Platform::Settings::GetString(key, ""));
    return out;
  }
};

TEST_F(ContextInitializerTest, WritesTheServiceContextsWithTheDeploymentsValues) {
  ContextInitializer::Initialize();
  EXPECT_EQ(Get<std::string>("AnalyticsService", "ApplicationId"), "sowmerea");
  EXPECT_EQ(Get<std::string>("AnalyticsService", "AttributionAppToken"), "tq7kd2wvphs5");
  EXPECT_EQ(Get<std::string>("AnalyticsService", "AttributionAttributionEventToken"), "");
  EXPECT_EQ(Get<std::string>("AnalyticsService", "AttributionRevenueEventToken"), "zk8fq1");
  auto tokens = Get<AttributionTokenMap>("AnalyticsService", "AttributionCustomEventTokenMap");
  ASSERT_TRUE(tokens);
  // Copying into a vector makes the comparison check order as well as content. Sorted by key,
  // event_day_30 would come before event_day_7, so a container that sorts its keys would fail
  // here.
  std::vector<std::pair<std::string, std::string>> entries(tokens->begin(), tokens->end());
  EXPECT_EQ(entries,
            (std::vector<std::pair<std::string, std::string>>{
                {"event_day_7", "w7tbcx"}, {"event_day_30", "m3hjr6"}, {"event_tutorial_complete", "u9kqa2"}}));
  EXPECT_EQ(Get<TGAnalytics::SDK::BufferType>("AnalyticsService", "BufferType"), TGAnalytics::SDK::BufferType::ASYNC);
  EXPECT_FALSE(Context::GetInstance().ContainsData("AnalyticsService", "Environment"));  // the bootstrap's

  const auto secret = Get<std::string>("GDPRClientService", "HashSecretCode");
  ASSERT_TRUE(secret);
  // The fallback is a single dash, so if the setting were absent this check and the length check
  // of 32 below could not both pass.
  EXPECT_EQ(*secret, Platform::Settings::GetString("GDPRClientService.HashSecretCode", "-"));
  EXPECT_EQ(secret->size(), 32u);
  EXPECT_EQ(Get<float>("GDPRClientService", "RollbackTimeScaleValue"), 1.0f);

  // The A/B test service finds the game's data variant test.
  namespace ABTest = TarvellGames::Framework::Services::ABTest;
  const auto tests = Get<ABTest::TestImplementations>("ctx/abservice", "testimplementations");
  ASSERT_TRUE(tests);
  ASSERT_EQ(tests->size(), 1u);
  // The list holds pointers to a base type. The cast gives null for any other implementation, so
  // this pins the concrete class and not just the slug.
  EXPECT_TRUE(std::dynamic_pointer_cast<ABTest::DataVariantTestImpl>(tests->front()));
  EXPECT_EQ(tests->front()->TestSlug(), "data_ab");
}

TEST_F(ContextInitializerTest, TheGameIndexIsReadWhenAnEventIsBuilt) {
  ContextInitializer::Initialize();
  auto extras = Get<PayloadMap>("AnalyticsService", "PayloadExtras");
  ASSERT_TRUE(extras);
  ASSERT_EQ(extras->size(), 1u);
  // The payload holds a callable, not a finished string. Initialize ran before the preference was
  // set to 12, yet the next call returns 12, because the value is looked up on every call. The
  // reference stays valid as long as extras lives.
  const auto& gameIndex = extras->at("game_index");
  EXPECT_EQ(gameIndex(), "0");
  Platform::Preferences::SetInt("game_index", 12);
  EXPECT_EQ(gameIndex(), "12");
  Platform::Preferences::SetString("game_index", "x");  // not an integer: the default
  EXPECT_EQ(ContextInitializer::getGameIndex(), "0");
}

TEST_F(ContextInitializerTest, ValuesAlreadyWrittenAreKept) {
  // These entries must be written before Initialize runs. The second context is never closed with
  // EndContext, and its value still counts.
  TarvellGames::Framework::Context::ContextBuilder::Create()
      .BeginContext("AnalyticsService")
      .PutData("AttributionAppToken", "override1234")
      .EndContext()
      .BeginContext("GDPRClientService")
      .PutData("RollbackTimeScaleValue", 0.5f);
  ContextInitializer::Initialize();
  // The second run shows that repeating the initialization is harmless: the time scale stays 0.5
  // and does not fall back to 1.0.
  ContextInitializer::Initialize();
  EXPECT_EQ(Get<std::string>("AnalyticsService", "AttributionAppToken"), "override1234");
  EXPECT_EQ(Get<float>("GDPRClientService", "RollbackTimeScaleValue"), 0.5f);
  // Keeping works per key, not per context: a key that was not preset is still filled in beside
  // the overridden one.
  EXPECT_EQ(Get<std::string>("AnalyticsService", "AttributionRevenueEventToken"), "zk8fq1");
}

TEST_F(ContextInitializerTest, NoSecretOrTokenIsEverLogged) {
  auto plugin = std::make_shared<TarvellGames::Framework::Logger::Plugin::TestPlugin>();
  TarvellGames::Framework::Logger::TGLogger::ResetForTests();
  TarvellGames::Framework::Logger::TGLogger::GetPluginContainer().AddPlugin(plugin);
  // The logger plugin and the console capture both have to be in place before Initialize, or lines
  // it writes would go unseen and the test would pass without checking them.
  Platform::ConsoleCapture console;
  ContextInitializer::Initialize();
  for (const auto& secret : Secrets()) {
    // Searching for an empty string succeeds at position 0 of any text, so an unset value would
    // make the search below fail for the wrong reason. This stops the test with a clear cause.
    ASSERT_FALSE(secret.empty());
    EXPECT_FALSE(console.Contains(secret));
    for (const auto& e : plugin->stack()) EXPECT_EQ(e->message().find(secret), std::string::npos);
  }
  TarvellGames::Framework::Logger::TGLogger::ResetForTests();
}

TEST_F(ContextInitializerTest, AMissingSettingIsNamedNotGuessed) {
  SimulationTesting::AssetCopy assets;
  {
    auto path = std::filesystem::path(Platform::Resources::root()) / "settings.json";
    auto settings = nlohmann::json::parse(std::ifstream(path));
    // The settings file is flat: the whole dotted name is one JSON key, so it is erased in one
    // call without walking nested objects.
    settings.erase("GDPRClientService.HashSecretCode");
    settings.erase("AnalyticsService.AttributionCustomEventTokenMap.event_day_30");
    // The parse has already read the whole file, so truncating it loses nothing. The temporary
    // stream closes at the end of this statement, so the reload below sees the complete text.
    std::ofstream(path) << settings.dump();
  }
  Platform::Settings::Reload();
  Platform::ConsoleCapture console;
  ContextInitializer::Initialize();
  EXPECT_TRUE(console.Contains("the setting GDPRClientService.HashSecretCode is missing", Platform::LogType::Warning));
  EXPECT_TRUE(console.Contains("AttributionCustomEventTokenMap.event_day_30 is missing", Platform::LogType::Warning));
  EXPECT_EQ(Get<std::string>("GDPRClientService", "HashSecretCode"), "");
  // The event keeps its entry in the map although its setting is gone, so a lookup by name still
  // finds it.
  EXPECT_EQ(Get<AttributionTokenMap>("AnalyticsService", "AttributionCustomEventTokenMap")->at("event_day_30"), "");
}

}  // namespace
