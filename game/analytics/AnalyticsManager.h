#pragma once
// The game's bridge to the platform's analytics SDKs: bare event names to the
// mobile analytics SDK and, as app events, to the social SDK (kept back until
// that SDK has initialised); the open count and the days since the first open
// (platform preferences "OpenGameCount", "LastDate"); the remote configuration
// flag "show_addon" that shows the reward balance; the session recording.
// A scene object of the first scene; its Awake registers it behind
// AnalyticsManagerPort, which is what the rules call.
//
//   auto& manager = Platform::GameObject::Create("AnalyticsManager").AddComponent<AnalyticsManager>();
//   AnalyticsManagerPort::LogEvent("level_up");
#include <functional>
#include <string>
#include <vector>

#include "game/simulation/ports/AnalyticsManagerPort.h"
#include "platform/core/DateTime.h"
#include "platform/scene/Scene.h"
#include "platform/core/Task.h"
#include "platform/sdk/AnalyticsSdks.h"

namespace TarvellGames::Sowmere {

class AnalyticsManager : public Platform::Component {
 public:
  static constexpr const char* OPEN_GAME_COUNT_KEY = "OpenGameCount";
  static constexpr const char* LAST_DATE_KEY = "LastDate";
  static constexpr const char* SHOW_ADDON_KEY = "show_addon";
  static constexpr const char* SETTING__SESSION_RECORDING_APP_KEY = "AnalyticsManager.SessionRecordingAppKey";

  // The manager made last, or null once it is gone.
  static AnalyticsManager* instance();
  // The reward-balance display (the menu manager's balance info), set by the
  // presentation; called with the flag after every fetch.
  static void SetBalanceDisplay(std::function<void(bool)> show);

  void LogEvent(const std::string& eventToLog);
  void LogFromLevelOpen(int level);
  void FetchData();
  bool isShowBalance() const { return isShowBalance_; }

  int openGameCount() const { return openGameCount_; }
  const Platform::DateTime& lastDate() const { return lastDate_; }
  const std::vector<std::string>& cacheLog() const { return cacheLog_; }

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  void InitSocial();
  void SendCachedAppEvents();
  void FetchComplete(Platform::Sdk::TaskState state);
  static Platform::Task FetchTask(Platform::Ref<AnalyticsManager> self);

  int openGameCount_ = 0;
  Platform::DateTime lastDate_;
  Platform::DateTime today_;
  std::vector<std::string> cacheLog_;
  bool isShowBalance_ = false;
};

}  // namespace TarvellGames::Sowmere
