#pragma once
// The context "AnalyticsService" that configures the analytics service and its
// adapters. The game writes it at start-up (the bootstrap adds "Environment");
// the first write of a key wins. Value types, as they must be boxed:
//   "ApplicationId", "ApplicationVersion", "IDFA", "UserUniqueId"  std::string
//   "PayloadExtras"                   TGAnalytics::SDK::TAConfig::PayloadMap
//   "BufferType"                      TGAnalytics::SDK::BufferType
//   "Environment"                     Core::TGEnvironment
//   attribution tokens                std::string
//   attribution custom event tokens   AttributionTokenMap
#include <string>

#include "platform/core/OrderedMap.h"

namespace TarvellGames::Framework::Services::Analytics {

// The attribution SDK's token per milestone event name.
using AttributionTokenMap = Platform::OrderedMap<std::string, std::string>;

struct AnalyticsServiceConsts {
  struct Context {
    static constexpr const char* NAME = "AnalyticsService";
    static constexpr const char* KEY__APPLICATION_ID = "ApplicationId";
    static constexpr const char* KEY__APPLICATION_VERSION = "ApplicationVersion";
    static constexpr const char* KEY__IDFA = "IDFA";
    static constexpr const char* KEY__USER_UNIQUE_ID = "UserUniqueId";
    static constexpr const char* KEY__PAYLOAD_EXTRAS = "PayloadExtras";
    static constexpr const char* KEY__BUFFER_TYPE = "BufferType";
    static constexpr const char* KEY__ENVIRONMENT = "Environment";
    static constexpr const char* KEY__ATTRIBUTION_APP_TOKEN = "AttributionAppToken";
    static constexpr const char* KEY__ATTRIBUTION_REVENUE_EVENT_TOKEN = "AttributionRevenueEventToken";
    // One name for writer and reader: the start-up writes it under this key.
    static constexpr const char* KEY__ATTRIBUTION_EVENT_TOKEN = "AttributionAttributionEventToken";
    static constexpr const char* KEY__ATTRIBUTION_CUSTOM_EVENT_TOKEN_MAP = "AttributionCustomEventTokenMap";
  };
};

}  // namespace TarvellGames::Framework::Services::Analytics
