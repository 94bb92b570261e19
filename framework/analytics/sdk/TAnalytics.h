#pragma once
// The event SDK's facade. Built from a TAConfig, it makes its scene object,
// its buffer and the player's session, sends the install event once per
// device and a login per new session, and turns the game's calls into events
// that wait in the buffer until the back end took them. A pause of 300
// seconds or more starts a new session; what is tracked while paused belongs
// to the session the pause ended. DestroyAnalyticsData deletes every
// local file of the SDK; the facade does nothing from then on.
//
//   auto sdk = std::make_shared<TAnalytics>(config);
//   sdk->TrackEvent("ui", TextMap{{"control", "play"}});
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/analytics/sdk/Buffer.h"
#include "framework/analytics/sdk/DictionaryFile.h"
#include "framework/analytics/sdk/Event.h"
#include "framework/analytics/sdk/SceneAdapter.h"
#include "framework/analytics/sdk/TAConfig.h"
#include "framework/core/logger/LogWriter.h"

namespace TGAnalytics::SDK {

class TAnalytics {
 public:
  static constexpr const char* FILENAME = "tarvell_analytics_store";
  static constexpr const char* BUFFER_FILENAME = "tarvell_analytics_buffer";
  static constexpr const char* IS_INSTALL_SENT = "installSent";
  static constexpr const char* OBJECT_NAME = "_tarvell_analytics";
  // Every local file of the SDK, as DestroyAnalyticsData removes them.
  static constexpr const char* FILES[] = {"tarvell_analytics_store", "tarvell_analytics_store.signature",
                                          "tarvell_analytics_store.tmp", "tarvell_analytics_buffer"};
  // Throws std::invalid_argument when the SDK's key or IV setting cannot be read.
  explicit TAnalytics(TAConfig config);
  ~TAnalytics();
  TAnalytics(const TAnalytics&) = delete;
  TAnalytics& operator=(const TAnalytics&) = delete;

  const TAConfig& config() const { return *m_config; }
  TAConfig& mutableConfig() { return *m_config; }

  void TrackEvent(const std::string& eventType, const std::optional<TextMap>& parameters);
  void TrackRevenue(int amount, const std::optional<TextMap>& parameters);
  std::shared_ptr<Event> CreateServerRevenueEvent(int amount, const std::optional<TextMap>& parameters);
  void TrackAttribution(const std::string& attributionId, const std::string& idfa, const std::string& userId);
  void OnApplicationPause(bool paused);
  void OnApplicationQuit();
  void DestroyAnalyticsData();
  bool HasPendingEvents();

  const std::shared_ptr<IBuffer>& buffer() const { return m_buffer; }
  std::optional<int64_t> sessionIndex() const;
  bool destroyed() const { return analyticsDataDestroyed; }

  // Deletes the SDK's files whether or not a facade ever ran (the data-deletion path).
  static void DeleteLocalFiles(bool logLines);

 private:
  void SendEvent(const std::shared_ptr<Event>& event);
  void StartSession();
  void KillSession();
  void Terminate();
  // The running session, or while paused the one the pause ended.
  const Session* TrackingSession() const;

  Platform::Ref<SceneAdapter> m_adapter;
  std::shared_ptr<IBuffer> m_buffer;
  SDK::Mode m_mode;
  std::unique_ptr<Session> m_session;
  std::unique_ptr<Session> m_endedSession;
  std::shared_ptr<TAConfig> m_config;
  std::shared_ptr<DictionaryFile> m_storage;
  int64_t m_lastIndex = -1;
  bool m_isPaused = false;
  bool analyticsDataDestroyed = false;
  bool terminated_ = false;
  TarvellGames::Framework::Logger::LogWriter logger;
};

}  // namespace TGAnalytics::SDK
