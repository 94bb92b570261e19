#pragma once
// The platform's analytics-side SDKs as the game calls them: a mobile
// analytics SDK (bare events) with its remote configuration, a social network
// SDK (app events) and a session-recording SDK. No SDK is linked here: the
// defaults do what the SDKs do with no network set up (events dropped, a
// fetch that fails, a social SDK that initialises on its own; the remote
// configuration serves its defaults, each overridden by a setting
// "RemoteConfig.<key>" with a whole number), and tests
// install recording doubles. Asynchronous steps report back on the main
// thread. The SDKs in use belong to the engine, so a fresh engine starts with
// the defaults again.
//
//   Platform::Sdk::AnalyticsSdks::Mobile().LogEvent("OPEN_1_TIMES");
//   Platform::Sdk::AnalyticsSdks::Install(std::make_shared<RecordingMobileAnalytics>());
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/OrderedMap.h"

namespace Platform::Sdk {

class IMobileAnalytics {
 public:
  virtual ~IMobileAnalytics() = default;
  virtual void LogEvent(const std::string& name) = 0;
};

enum class TaskState { Completed, Canceled, Faulted };
enum class LastFetchStatus { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason { Invalid = 0, Throttled = 1, Error = 2 };

struct FetchInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::Failure;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::Error;
  int64_t throttledEndTimeMs = 0;  // UTC milliseconds
  int64_t fetchTimeMs = 0;         // UTC milliseconds of the last fetch
};

class IRemoteConfig {
 public:
  using Defaults = OrderedMap<std::string, int64_t>;
  virtual ~IRemoteConfig() = default;
  virtual void SetDefaults(const Defaults& defaults, std::function<void()> done) = 0;
  virtual void Fetch(int64_t cacheExpirationSeconds, std::function<void(TaskState)> done) = 0;
  // Makes the fetched values the active ones; done(true) when something changed.
  virtual void Activate(std::function<void(bool)> done) = 0;
  // The active value (a default until fetched values are activated); 0 for an unknown key.
  virtual int64_t GetLong(const std::string& key) = 0;
  virtual FetchInfo Info() = 0;
};

class ISocialSdk {
 public:
  virtual ~ISocialSdk() = default;
  virtual bool IsInitialized() = 0;
  virtual void Init(std::function<void()> onInitComplete) = 0;
  virtual void ActivateApp() = 0;
  virtual void LogAppEvent(const std::string& name) = 0;
};

class ISessionRecording {
 public:
  virtual ~ISessionRecording() = default;
  virtual void OptInSchematicRecordings() = 0;
  virtual void Start(const std::string& appKey) = 0;
};

class AnalyticsSdks {
 public:
  static IMobileAnalytics& Mobile();
  static IRemoteConfig& RemoteConfig();
  static ISocialSdk& Social();
  static ISessionRecording& SessionRecording();

  static void Install(std::shared_ptr<IMobileAnalytics> sdk);
  static void Install(std::shared_ptr<IRemoteConfig> sdk);
  static void Install(std::shared_ptr<ISocialSdk> sdk);
  static void Install(std::shared_ptr<ISessionRecording> sdk);
};

}  // namespace Platform::Sdk
