/*
 * Checks the event SDK's configuration object: its defaults and chained setters, the extra payload
 * entries, the endpoints picked by environment, and the time zone text. Endpoints come from the
 * platform settings and the zone from the platform clock, both changed through static calls that
 * outlast any one configuration. A test may therefore change them freely, but the change has to be
 * undone before the next test runs.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "framework/analytics/sdk/TAConfig.h"
#include "platform/core/Clock.h"
#include "platform/device/Device.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Settings.h"
#include "platform/testing/EngineFixture.h"

using namespace TGAnalytics::SDK;

namespace {

// Puts back the settings and the zone after every test, whether or not it changed them. GoogleTest
// runs TearDown after a failed assertion too, so a test that stops early doesn't pass its
// addresses or zone on to the next.
class TAConfigTest : public Platform::Testing::EngineFixture {
 protected:
  void TearDown() override {
    Platform::Settings::Reload();
    Platform::Clock::SetTimeZone("");
    EngineFixture::TearDown();
  }
};

TEST_F(TAConfigTest, NewConfigurationIsOnlineProductionSyncAndEmpty) {
  TAConfig config(true);
  EXPECT_EQ(config.IsSDKOnline(), "1");
  EXPECT_EQ(config.Env, Environment::Production);
  EXPECT_EQ(config.bufferType, BufferType::SYNC);
  EXPECT_EQ(config.Mode, Mode::DEBUG);
  EXPECT_TRUE(config.PayloadAdditions.empty());
  EXPECT_EQ(config.SDKVersion(), "2.0.1");
  EXPECT_EQ(config.Device, Platform::Device::model());
  EXPECT_EQ(config.OS, Platform::Device::operatingSystem());
  EXPECT_EQ(TAConfig(false).Env, Environment::Production);

  // The online state is read as text, "1" or "0", not as a bool.
  config.SetSDKOffline();
  EXPECT_EQ(config.IsSDKOnline(), "0");
  config.SetSDKOnline();
  EXPECT_EQ(config.IsSDKOnline(), "1");
  // Each setter returns the configuration itself. The checks below read config, not the result of
  // the chain, so a setter that returned a copy would fail them.
  config.SetApplicationId("sowmerea").SetApplicationVersion("1.2").SetUserId("u").SetIDFA("i")
      .SetMode(Mode::PROD).SetBuffertype(BufferType::ASYNC).SetEnvironment(Environment::Sandbox);
  EXPECT_EQ(config.ApplicationId, "sowmerea");
  EXPECT_EQ(config.ApplicationVersion, "1.2");
  EXPECT_EQ(config.UserUniqueId, "u");
  EXPECT_EQ(config.IDFA, "i");
  EXPECT_EQ(config.Mode, Mode::PROD);
  EXPECT_EQ(config.bufferType, BufferType::ASYNC);
  // The environment is Sandbox at this point, set by the chain above, so Production here proves
  // that the call changed it.
  config.SetEnvironmentAutomatically();
  EXPECT_EQ(config.Env, Environment::Production);
}

TEST_F(TAConfigTest, AddingAPayloadKeyTwiceIsRefusedAndKeepsTheFirst) {
  TAConfig config(true);
  config.AddToPayload("game_index", [] { return std::string("1"); })
      .AddToPayload("ab", [] { return std::string("b"); });
  // The refused call must leave the map as it was: still two entries, with the first function
  // still answering "1".
  EXPECT_THROW(config.AddToPayload("game_index", [] { return std::string("2"); }), std::invalid_argument);
  ASSERT_EQ(config.PayloadAdditions.size(), 2u);
  EXPECT_EQ(config.PayloadAdditions.at("game_index")(), "1");
  // Keys come back in the order they were added; a sorted map would put "ab" first.
  EXPECT_EQ(config.PayloadAdditions.keys(), (std::vector<std::string>{"game_index", "ab"}));
}

TEST_F(TAConfigTest, EndpointFollowsTheEnvironmentAndComesFromTheSettings) {
  Platform::Settings::Set(TAConfig::SETTING__ANALYTICS_URL_PROD, "https://prod.example/");
  Platform::Settings::Set(TAConfig::SETTING__ANALYTICS_URL_SANDBOX, "https://sandbox.example/");
  TAConfig config(true);
  EXPECT_EQ(config.AnalyticsEndpoint(), "https://prod.example/");
  EXPECT_EQ(config.AttributionEndPoint(), "https://prod.example/id-mapping");
  // The same object must now answer with the other address, so the endpoint can't be fixed when
  // the configuration is built. The attribution path is joined on without a slash of its own; the
  // slash comes from the end of the address.
  config.SetEnvironment(Environment::Sandbox);
  EXPECT_EQ(config.AnalyticsEndpoint(), "https://sandbox.example/");
  EXPECT_EQ(config.AttributionEndPoint(), "https://sandbox.example/id-mapping");
}

// No back end is deployed with the game: both addresses are named but unset,
// so the SDK keeps its events on the device.
TEST_F(TAConfigTest, ShippedSettingsNameBothBackEndsUnset) {
  // The root is switched before the reload so that the settings are read from the assets
  // directory. It is put back at the end of the test, ahead of the reload in TearDown, and the
  // checks between are EXPECTs, so a mismatch doesn't skip that step.
  const std::string root = Platform::Resources::root();
  Platform::Resources::SetRoot(Platform::Testing::AssetsDir().string());
  Platform::Settings::Reload();
  for (const char* key : {TAConfig::SETTING__ANALYTICS_URL_PROD, TAConfig::SETTING__ANALYTICS_URL_SANDBOX}) {
    // Comparing with a filled optional makes a missing key fail as well, since an empty optional
    // equals no text.
    EXPECT_EQ(Platform::Settings::GetString(key), std::optional<std::string>("")) << key;
  }
  EXPECT_EQ(TAConfig(true).AnalyticsEndpoint(), "");
  Platform::Resources::SetRoot(root);
}

TEST_F(TAConfigTest, TimezoneIsTheLocalOffsetAsADuration) {
  struct Case {
    int64_t seconds;
    const char* text;
  };
  // The sign stands once, before the hours, and the rest is the plain size of the offset: -12600 s
  // is 3 h 30 min, so "-03:30:00" and not "-04:30:00".
  for (const Case& c : {Case{3600, "01:00:00"}, Case{-18000, "-05:00:00"}, Case{19800, "05:30:00"},
                        Case{0, "00:00:00"}, Case{-12600, "-03:30:00"}, Case{50400, "14:00:00"}})
    EXPECT_EQ(TAConfig::FormatUtcOffset(c.seconds), c.text) << c.seconds;

  // New York's offset depends on the date, so the clock is held still; in July the same check
  // would see "-04:00:00".
  Platform::ManualClock clock(1700000000000);  // November: no daylight saving in either zone
  Platform::Clock::SetTimeZone("Asia/Kolkata");
  EXPECT_EQ(TAConfig(true).Timezone, "05:30:00");
  Platform::Clock::SetTimeZone("America/New_York");
  EXPECT_EQ(TAConfig(true).Timezone, "-05:00:00");
}

}  // namespace
