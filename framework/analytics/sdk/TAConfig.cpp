/*
 * Holds what the SDK knows about the sender and works out where its events go. The constructor
 * reads the device facts once, and the chained setters fill in the rest, each returning the same
 * object. Endpoint addresses are not stored but looked up in the settings on each call, according
 * to Env.
 */
#include "framework/analytics/sdk/TAConfig.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/core/Clock.h"
#include "platform/device/Device.h"
#include "platform/scene/Settings.h"

namespace TGAnalytics::SDK {

std::string TAConfig::ANALYTICS_URL_PROD() { return Platform::Settings::GetString(SETTING__ANALYTICS_URL_PROD, ""); }

std::string TAConfig::ANALYTICS_URL_SANDBOX() {
  return Platform::Settings::GetString(SETTING__ANALYTICS_URL_SANDBOX, "");
}

std::string TAConfig::FormatUtcOffset(int64_t offsetSeconds) {
  const bool west = offsetSeconds < 0;
  const int64_t s = west ? -offsetSeconds : offsetSeconds;
  // For -19800 the sign is taken off first, then 19800 gives 5 hours, 330 % 60 = 30 minutes and 0
  // seconds: "-05:30:00". Dividing the negative number directly would put a minus sign on the
  // minutes as well.
  char text[32];
  std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld", west ? "-" : "", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return text;
}

// The offset is read once, so a later time zone change does not reach Timezone. Production is the
// starting environment; a sandbox configuration needs SetEnvironment afterwards.
TAConfig::TAConfig(bool setEnvAutomatically)
    : Device(Platform::Device::model()),
      OS(Platform::Device::operatingSystem()),
      Timezone(FormatUtcOffset(Platform::Clock::LocalNow().utcOffsetSeconds)) {
  Env = Environment::Production;
  SetSDKOnline();
  if (setEnvAutomatically) SetEnvironmentAutomatically();
}

TAConfig& TAConfig::SetApplicationId(std::string applicationId) {
  ApplicationId = std::move(applicationId);
  return *this;
}

TAConfig& TAConfig::SetApplicationVersion(std::string applicationVersion) {
  ApplicationVersion = std::move(applicationVersion);
  return *this;
}

TAConfig& TAConfig::SetMode(SDK::Mode mode) {
  Mode = mode;
  return *this;
}

TAConfig& TAConfig::SetUserId(std::string userId) {
  UserUniqueId = std::move(userId);
  return *this;
}

TAConfig& TAConfig::SetIDFA(std::string idfa) {
  IDFA = std::move(idfa);
  return *this;
}

TAConfig& TAConfig::SetEnvironment(Environment env) {
  Env = env;
  return *this;
}

TAConfig& TAConfig::SetBuffertype(BufferType type) {
  bufferType = type;
  return *this;
}

TAConfig& TAConfig::AddToPayload(const std::string& key, PayloadFunction function) {
  if (PayloadAdditions.contains(key))
    throw std::invalid_argument("An item with the same key has already been added. Key: " + key);
  // The function is stored, not called: CreateEvent runs it for each event with a payload, on the
  // thread creating that event. An empty function is accepted.
  PayloadAdditions.insert_or_assign(key, std::move(function));
  return *this;
}

// Every build of this game reports to the production back end.
void TAConfig::SetEnvironmentAutomatically() { Env = Environment::Production; }

// Kept as text rather than a bool because CreateEvent puts it into the payload unchanged.
void TAConfig::SetSDKOnline() { isSDKOnline = ANALYTICS_EVENT_PAYLOAD_VALUE__CLIENT_ONLINE; }

void TAConfig::SetSDKOffline() { isSDKOnline = ANALYTICS_EVENT_PAYLOAD_VALUE__CLIENT_OFFLINE; }

// The result is empty when the setting is absent, which TrackAttribution takes as no back end.
std::string TAConfig::AnalyticsEndpoint() const {
  return Env == Environment::Sandbox ? ANALYTICS_URL_SANDBOX() : ANALYTICS_URL_PROD();
}

std::string TAConfig::AttributionEndPoint() const {
  // The base addresses end in "/"; joining must not double it.
  std::string base = AnalyticsEndpoint();
  // The emptiness test must come first, as back() on an empty string is undefined. An empty base
  // yields just "/id-mapping", so callers have to test AnalyticsEndpoint, not this result.
  if (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/id-mapping";
}

}  // namespace TGAnalytics::SDK
