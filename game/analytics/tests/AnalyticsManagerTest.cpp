/*
 * Runs AnalyticsManager against recording SDK doubles and checks what reaches each SDK, and when.
 * The social and remote doubles store the callbacks they are given, so a test decides when an
 * initialisation, fetch or activation ends. Launch and Quit imitate successive runs of the game:
 * the doubles are new in each run, while the preferences, the remote state and the manual clock
 * carry over. Tests therefore read events per run but see stored dates, counts and activated
 * values persist.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/analytics/AnalyticsManager.h"
#include "game/simulation/ports/AnalyticsManagerPort.h"
#include "platform/core/Clock.h"
#include "platform/core/Console.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Preferences.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Settings.h"
#include "platform/sdk/AnalyticsSdks.h"
#include "platform/testing/EngineFixture.h"

namespace {

using namespace TarvellGames::Sowmere;
using namespace Platform::Sdk;
using Names = std::vector<std::string>;

struct RecordingMobile : IMobileAnalytics {
  void LogEvent(const std::string& name) override { events.push_back(name); }
  Names events;
};

// Initialises when the test says so.
struct RecordingSocial : ISocialSdk {
  bool IsInitialized() override { return initialized; }
  // Each call is kept, not just the latest, so a test can finish a later initialisation while an
  // earlier one stays open.
  void Init(std::function<void()> done) override { pending.push_back(std::move(done)); }
  void ActivateApp() override { ++activations; }
  void LogAppEvent(const std::string& name) override { appEvents.push_back(name); }
  // Finishes the initialisation started `index`-th.
  void Complete(size_t index) {
    // Set before the callback runs, so code in the callback that asks IsInitialized already sees
    // true.
    initialized = true;
    if (pending.at(index)) pending.at(index)();
  }
  bool initialized = false;
  int activations = 0;
  std::vector<std::function<void()>> pending;
  Names appEvents;
};

// Values the SDK keeps across runs: the active ones and the last fetched ones.
struct RemoteState {
  Platform::OrderedMap<std::string, int64_t> active, fetched;
};

// The values live in a shared RemoteState, not in the double, so a value activated in one launch
// is active from the start of the next.
struct RecordingRemote : IRemoteConfig {
  explicit RecordingRemote(std::shared_ptr<RemoteState> state) : state(std::move(state)) {}
  // Defaults are confirmed at once, inside the call; only the fetch and the activation wait for
  // the test.
  void SetDefaults(const Defaults& d, std::function<void()> done) override {
    defaults = d;
    if (done) done();
  }
  void Fetch(int64_t expiry, std::function<void(TaskState)> done) override {
    fetchExpiry = expiry;
    // Info reports success as soon as the fetch starts. The last number is the fetch time in
    // milliseconds, which the balance test expects to find as a date and time in the log.
    info = FetchInfo{LastFetchStatus::Success, FetchFailureReason::Invalid, 0, 1'700'000'000'000};
    fetchDone = std::move(done);
  }
  void Activate(std::function<void(bool)> done) override { activateDone = std::move(done); }
  // Looks at active values first, then defaults, then 0. Fetched values are never read here, so a
  // fetch alone changes no result.
  int64_t GetLong(const std::string& key) override {
    if (state->active.contains(key)) return state->active.at(key);
    return defaults.contains(key) ? defaults.at(key) : 0;
  }
  FetchInfo Info() override { return info; }
  // The fetch ends; the fetched values wait for an activation.
  void FinishFetch(const Platform::OrderedMap<std::string, int64_t>& values) {
    state->fetched = values;
    fetchDone(TaskState::Completed);
  }
  void FinishActivation() {
    // Activation copies the whole fetched set over the active one, so a key absent from the last
    // fetch falls back to its default.
    state->active = state->fetched;
    activateDone(true);
  }
  std::shared_ptr<RemoteState> state;
  Defaults defaults;
  int64_t fetchExpiry = -1;
  FetchInfo info;
  std::function<void(TaskState)> fetchDone;
  std::function<void(bool)> activateDone;
};

struct RecordingRecording : ISessionRecording {
  void OptInSchematicRecordings() override { calls.push_back("optIn"); }
  void Start(const std::string& key) override { calls.push_back("start:" + key); }
  Names calls;
};

class AnalyticsManagerTest : public Platform::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Platform::Resources::SetRoot(Platform::Testing::AssetsDir().string());
    Platform::Settings::Reload();
    // The tests compare dates as text and count days, so the time zone must not depend on the
    // machine.
    Platform::Clock::SetTimeZone("UTC");
    // The clock stands still until Quit advances it. It starts at 15:06:40 UTC, which matters for
    // the day counts.
    clock = std::make_unique<Platform::ManualClock>(1'750'000'000'000);
  }
  void TearDown() override {
    // The display is static, and the balance test's lambda refers to a local vector that is gone
    // by now. It is removed before the engine is reset.
    AnalyticsManager::SetBalanceDisplay(nullptr);
    Platform::Engine::Reset();
    Platform::Clock::SetTimeZone("");
    EngineFixture::TearDown();
  }
  // One start of the game: fresh SDK doubles, the manager made and its first frame run.
  AnalyticsManager& Launch() {
    mobile = std::make_shared<RecordingMobile>();
    social = std::make_shared<RecordingSocial>();
    remote = std::make_shared<RecordingRemote>(remoteState);
    recording = std::make_shared<RecordingRecording>();
    // The doubles are installed before the component is added, so the manager finds them from its
    // first call on.
    AnalyticsSdks::Install(mobile);
    AnalyticsSdks::Install(social);
    AnalyticsSdks::Install(remote);
    AnalyticsSdks::Install(recording);
    auto& manager = Platform::GameObject::Create("AnalyticsManager").AddComponent<AnalyticsManager>();
    // One frame is needed for the manager's first-frame work; the tests read the results straight
    // after Launch.
    Platform::Engine::Current().Step(1.0f / 60.0f);
    return manager;
  }
  // Ends the run first and moves the clock afterwards, so the time away passes while no manager
  // exists.
  void Quit(double hoursAway) {
    Platform::Engine::Current().Shutdown();
    Platform::Engine::Reset();
    clock->Advance(hoursAway * 3600);
  }

  std::unique_ptr<Platform::ManualClock> clock;
  std::shared_ptr<RemoteState> remoteState = std::make_shared<RemoteState>();
  std::shared_ptr<RecordingMobile> mobile;
  std::shared_ptr<RecordingSocial> social;
  std::shared_ptr<RecordingRemote> remote;
  std::shared_ptr<RecordingRecording> recording;
  Platform::ConsoleCapture console;
};

TEST_F(AnalyticsManagerTest, StartsCountOpensAndDaysSinceTheFirstOpen) {
  struct Run {
    double hoursSincePrevious;
    Names events;
  };
  // Taken before the first launch. As the clock does not move, it equals the date that this launch
  // stores.
  const std::string first = Platform::DateTime::Now().ToIsoString();
  // 37 hours after 15:06 is 04:06 two calendar days later, so the count is 2 although two full
  // days have not passed. Another 11 hours make exactly 48 and the count stays 2.
  for (const Run& run : std::vector<Run>{{0, {"OPEN_1_TIMES", "OPEN_0_DAYS"}},
                                         {37, {"OPEN_2_TIMES", "OPEN_2_DAYS"}},
                                         {11, {"OPEN_3_TIMES", "OPEN_2_DAYS"}}}) {
    if (run.hoursSincePrevious > 0) Quit(run.hoursSincePrevious);
    auto& manager = Launch();
    EXPECT_EQ(mobile->events, run.events);
    EXPECT_EQ(Platform::Preferences::GetString(AnalyticsManager::LAST_DATE_KEY), first) << "written once";
    EXPECT_EQ(Platform::Preferences::GetInt(AnalyticsManager::OPEN_GAME_COUNT_KEY), manager.openGameCount());
  }
  // Each launch makes a new recording double, so this sees the last run's calls only: the opt-in
  // must come before the start.
  EXPECT_EQ(recording->calls, (Names{"optIn", "start:" + Platform::Settings::GetString(
                                                   AnalyticsManager::SETTING__SESSION_RECORDING_APP_KEY, "")}));
  // The length check proves that the key was really found in the settings; otherwise the
  // comparison above would also hold with the empty fallback on both sides.
  EXPECT_EQ(Platform::Settings::GetString(AnalyticsManager::SETTING__SESSION_RECORDING_APP_KEY, "").size(), 15u);
}

// Day-first text is not the ISO form the manager writes. It must be replaced by today, which gives
// 0 days and a warning.
TEST_F(AnalyticsManagerTest, AFirstDateThatCannotBeReadStartsAgainToday) {
  Platform::Preferences::SetString(AnalyticsManager::LAST_DATE_KEY, "27/12/2026 10:00:00");
  Launch();
  EXPECT_EQ(mobile->events.back(), "OPEN_0_DAYS");
  EXPECT_EQ(Platform::Preferences::GetString(AnalyticsManager::LAST_DATE_KEY), Platform::DateTime::Now().ToIsoString());
  EXPECT_TRUE(console.Contains("the stored first-open date cannot be read", Platform::LogType::Warning));
}

TEST_F(AnalyticsManagerTest, AppEventsWaitForTheSocialSdkInOrder) {
  auto& manager = Launch();
  manager.LogFromLevelOpen(12);
  AnalyticsManagerPort::LogEvent("level_up");
  // LogFromLevelOpen(12) accounts for two of these names, and the port's LogEvent reaches the same
  // queue as the manager's own events.
  const Names sent{"OPEN_1_TIMES", "OPEN_0_DAYS", "OPEN_FROM_LEVEL_12", "START_LEVEL_12", "level_up"};
  EXPECT_EQ(mobile->events, sent) << "the mobile SDK hears at once";
  EXPECT_TRUE(social->appEvents.empty());
  social->Complete(0);
  EXPECT_EQ(social->appEvents, sent);
  EXPECT_EQ(social->activations, 1);
  // Once the SDK is initialised an event goes straight through, so nothing may be left in the
  // cache.
  AnalyticsManagerPort::LogEvent("level_start");
  EXPECT_EQ(social->appEvents.back(), "level_start");
  EXPECT_TRUE(manager.cacheLog().empty());
}

TEST_F(AnalyticsManagerTest, TheResumesInitialisationAlsoHandsOverWhatWaited) {
  auto& manager = Launch();
  Platform::Engine::Current().Pause();
  Platform::Engine::Current().Resume();
  // Launch starts one initialisation, and the resume starts a second because the SDK is still not
  // ready. Without the second, Complete(1) would throw.
  ASSERT_EQ(social->pending.size(), 2u);
  social->Complete(1);  // the first one never finishes
  EXPECT_EQ(social->appEvents, (Names{"OPEN_1_TIMES", "OPEN_0_DAYS"}));
  EXPECT_TRUE(manager.cacheLog().empty());
}

TEST_F(AnalyticsManagerTest, TheBalanceFollowsTheValueActiveWhenTheFetchEnds) {
  std::vector<bool> shown;
  // The display is set before Launch so that it also hears the first fetch result.
  AnalyticsManager::SetBalanceDisplay([&](bool on) { shown.push_back(on); });
  auto& manager = Launch();
  EXPECT_EQ(remote->defaults.at(AnalyticsManager::SHOW_ADDON_KEY), 0);
  EXPECT_EQ(remote->fetchExpiry, 0);
  // The active set is still empty when the fetch ends, so the manager reads the default 0 although
  // 1 has just been fetched.
  remote->FinishFetch({{"show_addon", 1}});
  EXPECT_FALSE(manager.isShowBalance()) << "fetched, not yet active";
  EXPECT_FALSE(AnalyticsManagerPort::isShowBalance());
  remote->FinishActivation();
  EXPECT_TRUE(console.Contains("Remote data loaded and ready (last fetch time 2023-11-14 22:13:20)."));
  EXPECT_FALSE(manager.isShowBalance()) << "read once, when the fetch ended";

  // The next run starts with the value activated in this one.
  Quit(1);
  auto& next = Launch();
  // A new double, but the same RemoteState: 1 is already active when this fetch ends, so the
  // balance is shown.
  remote->FinishFetch({{"show_addon", 1}});
  EXPECT_TRUE(next.isShowBalance());
  EXPECT_TRUE(AnalyticsManagerPort::isShowBalance());
  // One call per finished fetch: false in the first run, true in the second. The activation in
  // between adds no call.
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
  EXPECT_TRUE(console.Contains("Test: 1", Platform::LogType::Error));
}

TEST_F(AnalyticsManagerTest, WithoutSdksTheDefaultsKeepTheGameGoing) {
  // The platform's own SDKs: no network, a failed fetch, a social SDK that initialises by itself.
  auto& manager = Platform::GameObject::Create("AnalyticsManager").AddComponent<AnalyticsManager>();
  // A few frames give the platform SDKs' callbacks time to arrive before the results are checked.
  for (int i = 0; i < 3; ++i) Platform::Engine::Current().Step(1.0f / 60.0f);
  EXPECT_TRUE(console.Contains("Fetch encountered an error."));
  EXPECT_TRUE(console.Contains("Fetch failed for unknown reason"));
  EXPECT_FALSE(manager.isShowBalance());
  EXPECT_TRUE(manager.cacheLog().empty()) << "handed over once the social SDK initialised";
  // Destroying the object must clear the static instance, and the port must then answer false
  // without a manager.
  Platform::GameObject::DestroyImmediate(&manager.gameObject());
  EXPECT_EQ(AnalyticsManager::instance(), nullptr);
  EXPECT_FALSE(AnalyticsManagerPort::isShowBalance());
}

}  // namespace
