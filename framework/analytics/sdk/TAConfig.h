#pragma once
// The configuration of the analytics event SDK: who sends (application, user,
// device), where to (production or sandbox back end), how events are buffered,
// and the extra payload entries computed each time an event is made.
//
//   TAConfig config(true);
//   config.SetApplicationId("sowmerea").SetMode(Mode::PROD).SetBuffertype(BufferType::ASYNC);
//   config.AddToPayload("game_index", [] { return std::string("3"); });
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/OrderedMap.h"

namespace TGAnalytics::SDK {

enum class Mode : int32_t { DEBUG = 0, PROD = 1 };

enum class Environment : int32_t { Sandbox = 0, Production = 1 };

// How the SDK buffers its events: on the caller's thread, or on a worker.
enum class BufferType : int32_t { SYNC = 0, ASYNC = 1 };

class TAConfig {
 public:
  using PayloadFunction = std::function<std::string()>;
  // Key -> function giving the value text; walked in insertion order.
  using PayloadMap = Platform::OrderedMap<std::string, PayloadFunction>;

  static constexpr const char* SDK_VERSION = "2.0.1";
  static constexpr const char* ANALYTICS_EVENT_PAYLOAD_KEY__EVENT_CREATE_IS_CLIENT_ONLINE = "o";
  static constexpr const char* ANALYTICS_EVENT_PAYLOAD_VALUE__CLIENT_OFFLINE = "0";
  static constexpr const char* ANALYTICS_EVENT_PAYLOAD_VALUE__CLIENT_ONLINE = "1";
  static constexpr const char* ANALYTICS_EVENT_PAYLOAD_KEY__EVENT_CREATE_TIMESTAMP = "t";
  static constexpr int DEBUG = 0;
  static constexpr int PROD = 1;

  // The back end's base addresses are deployment settings ("TAConfig.AnalyticsUrlProd",
  // "TAConfig.AnalyticsUrlSandbox").
  static constexpr const char* SETTING__ANALYTICS_URL_PROD = "TAConfig.AnalyticsUrlProd";
  static constexpr const char* SETTING__ANALYTICS_URL_SANDBOX = "TAConfig.AnalyticsUrlSandbox";
  static std::string ANALYTICS_URL_PROD();
  static std::string ANALYTICS_URL_SANDBOX();

  // Reads the device model, the operating system and the local time zone's offset.
  explicit TAConfig(bool setEnvAutomatically);

  TAConfig& SetApplicationId(std::string applicationId);
  TAConfig& SetApplicationVersion(std::string applicationVersion);
  TAConfig& SetMode(SDK::Mode mode);
  TAConfig& SetUserId(std::string userId);
  TAConfig& SetIDFA(std::string idfa);
  TAConfig& SetEnvironment(Environment env);
  TAConfig& SetBuffertype(BufferType type);
  // Throws std::invalid_argument for a key already present (the first function stays).
  TAConfig& AddToPayload(const std::string& key, PayloadFunction function);
  void SetEnvironmentAutomatically();
  void SetSDKOnline();
  void SetSDKOffline();

  const std::string& IsSDKOnline() const { return isSDKOnline; }
  std::string SDKVersion() const { return SDK_VERSION; }
  // The sandbox address for the Sandbox environment, the production one otherwise.
  std::string AnalyticsEndpoint() const;
  std::string AttributionEndPoint() const;

  // "01:00:00" one hour east of UTC, "-05:00:00" five hours west.
  static std::string FormatUtcOffset(int64_t offsetSeconds);

  SDK::Mode Mode = SDK::Mode::DEBUG;
  std::string UserUniqueId;
  std::string IDFA;
  std::string ApplicationId;
  std::string ApplicationVersion;
  std::string Device;
  std::string OS;
  std::string Timezone;
  Environment Env = Environment::Production;
  std::string isSDKOnline = ANALYTICS_EVENT_PAYLOAD_VALUE__CLIENT_ONLINE;
  BufferType bufferType = BufferType::SYNC;
  PayloadMap PayloadAdditions;
};

}  // namespace TGAnalytics::SDK
