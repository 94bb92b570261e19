/*
 * Sends each event to the mobile SDK at once and to the social SDK as soon as that one is
 * initialised, queueing names in between. Awake publishes the component through a shared reference
 * and a port adapter, and OnDestroy withdraws both. Start then sets the remote defaults, begins a
 * fetch, and logs the open count and the days since the first open. When the fetch ends, the flag
 * is read again and passed to the balance display. SDK callbacks hold a reference instead of a
 * bare pointer, because they may run after the component is gone.
 */
#include "game/analytics/AnalyticsManager.h"

#include <cmath>
#include <memory>

#include "platform/core/Console.h"
#include "platform/storage/Preferences.h"
#include "platform/scene/Settings.h"

namespace TarvellGames::Sowmere {

using Platform::Sdk::AnalyticsSdks;

namespace {

// A function-local static is built on first use, so it does not depend on the initialisation order
// of other files.
Platform::Ref<AnalyticsManager>& Instance() {
  static Platform::Ref<AnalyticsManager> instance;
  return instance;
}

std::function<void(bool)>& BalanceDisplay() {
  static std::function<void(bool)> show;
  return show;
}

// What the rules reach through the port: the live manager, or nothing.
class PortAdapter : public IAnalyticsManagerPort {
 public:
  void LogEvent(const std::string& eventToLog) override {
    if (auto* m = AnalyticsManager::instance()) m->LogEvent(eventToLog);
  }
  void LogFromLevelOpen(int level) override {
    if (auto* m = AnalyticsManager::instance()) m->LogFromLevelOpen(level);
  }
  bool isShowBalance() override {
    auto* m = AnalyticsManager::instance();
    // Without a live manager the balance counts as hidden.
    return m && m->isShowBalance();
  }
};

std::string DateText(const Platform::DateTime& d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), d.hour(),
                d.minute(), d.second());
  return text;
}

}  // namespace

AnalyticsManager* AnalyticsManager::instance() { return Instance().get(); }

void AnalyticsManager::SetBalanceDisplay(std::function<void(bool)> show) { BalanceDisplay() = std::move(show); }

void AnalyticsManager::Awake() {
  InitSocial();
  // The latest Awake wins: a second manager replaces both the reference and the port's
  // implementation.
  Instance() = ref<AnalyticsManager>();
  AnalyticsManagerPort::SetImplementation(std::make_shared<PortAdapter>());
}

void AnalyticsManager::OnDestroy() {
  // Only the current manager clears the registration; an older one destroyed after its replacement
  // leaves the newer one in place.
  if (Instance().get() == this) {
    Instance() = {};
    AnalyticsManagerPort::SetImplementation(nullptr);
  }
}

void AnalyticsManager::InitSocial() {
  auto& social = AnalyticsSdks::Social();
  if (social.IsInitialized()) {
    social.ActivateApp();
    return;
  }
  auto self = ref<AnalyticsManager>();
  social.Init([self] {
    // The app is activated even if the manager has gone meanwhile; only the queued events need it
    // alive.
    AnalyticsSdks::Social().ActivateApp();
    if (auto* m = self.get()) m->SendCachedAppEvents();
  });
}

void AnalyticsManager::SendCachedAppEvents() {
  // The queue is moved out before sending, so a name added during the loop lands in a fresh queue
  // and does not disturb the iteration.
  const auto cached = std::move(cacheLog_);
  cacheLog_.clear();
  for (const auto& name : cached) AnalyticsSdks::Social().LogAppEvent(name);
}

void AnalyticsManager::LogEvent(const std::string& eventToLog) {
  AnalyticsSdks::Mobile().LogEvent(eventToLog);
  if (AnalyticsSdks::Social().IsInitialized())
    AnalyticsSdks::Social().LogAppEvent(eventToLog);
  else
    cacheLog_.push_back(eventToLog);
}

void AnalyticsManager::LogFromLevelOpen(int level) {
  // Level 7, for example, logs OPEN_FROM_LEVEL_7 and then START_LEVEL_7.
  LogEvent("OPEN_FROM_LEVEL_" + std::to_string(level));
  LogEvent("START_LEVEL_" + std::to_string(level));
}

void AnalyticsManager::Start() {
  // The default of 0 keeps the balance hidden until a fetched value has been activated.
  AnalyticsSdks::RemoteConfig().SetDefaults({{SHOW_ADDON_KEY, 0}},
                                            [] { Platform::Console::LogError("RemoveConfig configured and ready!"); });
  StartTask(FetchTask(ref<AnalyticsManager>()));

  auto& recording = AnalyticsSdks::SessionRecording();
  recording.OptInSchematicRecordings();
  recording.Start(Platform::Settings::GetString(SETTING__SESSION_RECORDING_APP_KEY, ""));

  // A missing key reads as 0, so the first launch logs OPEN_1_TIMES and stores 1.
  openGameCount_ = Platform::Preferences::GetInt(OPEN_GAME_COUNT_KEY, 0) + 1;
  LogEvent("OPEN_" + std::to_string(openGameCount_) + "_TIMES");
  Platform::Preferences::SetInt(OPEN_GAME_COUNT_KEY, openGameCount_);

  // Kept as ISO 8601 with its offset, so a change of locale or zone reads it the same.
  const auto now = Platform::DateTime::Now();
  std::optional<Platform::DateTime> stored;
  if (Platform::Preferences::HasKey(LAST_DATE_KEY)) {
    stored = Platform::DateTime::TryParseIso(Platform::Preferences::GetString(LAST_DATE_KEY, ""));
    if (!stored) Platform::Console::LogWarning("AnalyticsManager: the stored first-open date cannot be read; it starts again today");
  }
  // A missing and an unreadable date end the same way: today is stored as the first open and the
  // day count is 0.
  if (stored) {
    lastDate_ = *stored;
  } else {
    lastDate_ = now;
    Platform::Preferences::SetString(LAST_DATE_KEY, now.ToIsoString());
  }
  today_ = now;
  // This is elapsed time rounded to the nearest day, not a count of calendar dates: 1.4 days log
  // OPEN_1_DAYS and 1.5 days log OPEN_2_DAYS.
  const double days = (today_ - lastDate_).TotalDays();
  LogEvent("OPEN_" + std::to_string(static_cast<long long>(std::round(days))) + "_DAYS");
}

// Static, with the reference as a parameter, so the coroutine frame keeps its own copy and does
// not rely on the object staying alive.
Platform::Task AnalyticsManager::FetchTask(Platform::Ref<AnalyticsManager> self) {
  if (auto* m = self.get()) m->FetchData();
  co_await Platform::NextFrame();
}

void AnalyticsManager::FetchData() {
  Platform::Console::LogError("Fetching data...");
  auto self = ref<AnalyticsManager>();
  AnalyticsSdks::RemoteConfig().Fetch(0, [self](Platform::Sdk::TaskState state) {
    if (auto* m = self.get()) m->FetchComplete(state);
  });
}

void AnalyticsManager::FetchComplete(Platform::Sdk::TaskState state) {
  using Platform::Sdk::FetchFailureReason;
  using Platform::Sdk::LastFetchStatus;
  using Platform::Sdk::TaskState;
  // The task state only chooses this text; the branches below go by the status that the SDK
  // reports.
  Platform::Console::LogError(state == TaskState::Canceled  ? "Fetch canceled."
                              : state == TaskState::Faulted ? "Fetch encountered an error."
                                                            : "Fetch completed successfully!");
  auto& remote = AnalyticsSdks::RemoteConfig();
  const auto info = remote.Info();
  switch (info.lastFetchStatus) {
    case LastFetchStatus::Pending:
      Platform::Console::LogError("Latest Fetch call still pending.");
      break;
    case LastFetchStatus::Failure:
      if (info.lastFetchFailureReason == FetchFailureReason::Throttled)
        Platform::Console::LogError("Fetch throttled until " +
                                    DateText(Platform::DateTime::FromUnixMilliseconds(info.throttledEndTimeMs)));
      else if (info.lastFetchFailureReason == FetchFailureReason::Error)
        Platform::Console::LogError("Fetch failed for unknown reason");
      break;
    case LastFetchStatus::Success: {
      const auto fetched = DateText(Platform::DateTime::FromUnixMilliseconds(info.fetchTimeMs));
      // The time is formatted beforehand and captured by value, since activation may finish after
      // this method has returned.
      remote.Activate([fetched](bool) {
        Platform::Console::LogError("Remote data loaded and ready (last fetch time " + fetched + ").");
      });
      break;
    }
  }
  // The value active now: a fetched one counts from its activation, so from a later fetch.
  const int64_t value = remote.GetLong(SHOW_ADDON_KEY);
  isShowBalance_ = value != 0;
  // Runs after every outcome, failures included, so the display is also told when the old value
  // stays. The check covers a display that was not set.
  if (BalanceDisplay()) BalanceDisplay()(isShowBalance_);
  Platform::Console::LogError("Test: " + std::to_string(value));
}

void AnalyticsManager::OnApplicationPause(bool paused) {
  // The call comes for both pausing and resuming; only the resume has work to do.
  if (paused) return;
  // The resume's initialisation also hands over what waited, should the first one never finish.
  InitSocial();
}

}  // namespace TarvellGames::Sowmere
