// The analytics-side SDK stand-ins that run when no SDK is installed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Console.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Settings.h"
#include "platform/sdk/AnalyticsSdks.h"
#include "platform/testing/EngineFixture.h"

namespace {

using namespace Platform;
using Platform::Sdk::AnalyticsSdks;

class AnalyticsSdksTest : public Testing::EngineFixture {
 protected:
  void TearDown() override {
    // The test changes settings through static calls, so they are reloaded here, before the base
    // class resets the engine and the data path.
    Settings::Reload();
    EngineFixture::TearDown();
  }
};

// The remote configuration serves its defaults, each overridden by a setting
// "RemoteConfig.<key>" holding a whole number; a fetch still fails.
TEST_F(AnalyticsSdksTest, RemoteConfigServesDefaultsOverriddenBySettings) {
  auto& remote = AnalyticsSdks::RemoteConfig();
  bool defaultsSet = false;
  remote.SetDefaults({{"show_addon", 0}, {"other", 5}}, [&] { defaultsSet = true; });
  Engine::Current().Step(1.0f / 60);
  // The callback is expected within one stepped frame. The reads below rely on the defaults, so
  // the test ends here without them.
  ASSERT_TRUE(defaultsSet);
  EXPECT_EQ(remote.GetLong("show_addon"), 0);
  EXPECT_EQ(remote.GetLong("unknown"), 0);

  ConsoleCapture console;
  struct Case {
    std::string setting;
    int64_t served;
    bool refused;
  };
  // Refused texts must give the default 0, not a leading number: "1.5" is not 1 and "2abc" is not
  // 2. The largest int64_t passes, while twenty nines overflow and are refused rather than
  // clamped.
  for (const Case& c : {Case{"1", 1, false}, Case{"-3", -3, false}, Case{"9223372036854775807", INT64_MAX, false},
                        Case{"1.5", 0, true}, Case{"2abc", 0, true}, Case{"", 0, true},
                        Case{"99999999999999999999", 0, true}, Case{"true", 0, true}}) {
    // Keeps a message from one case from counting for the next.
    console.Clear();
    Settings::Set("RemoteConfig.show_addon", c.setting);
    EXPECT_EQ(remote.GetLong("show_addon"), c.served) << c.setting;
    // Checks both ways: an accepted value must not print the message.
    EXPECT_EQ(console.Contains("RemoteConfig: the setting RemoteConfig.show_addon is not a whole number"), c.refused)
        << c.setting;
    EXPECT_EQ(remote.GetLong("other"), 5);
  }
  // A setting also serves a key that has no default.
  Settings::Set("RemoteConfig.unknown", "4");
  EXPECT_EQ(remote.GetLong("unknown"), 4);

  // Stays empty if the callback never runs, which the comparison below also fails.
  std::optional<Sdk::TaskState> fetched;
  remote.Fetch(0, [&](Sdk::TaskState s) { fetched = s; });
  Engine::Current().Step(1.0f / 60);
  EXPECT_EQ(fetched, Sdk::TaskState::Faulted);
  EXPECT_EQ(remote.Info().lastFetchStatus, Sdk::LastFetchStatus::Failure);
}

}  // namespace
