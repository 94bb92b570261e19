#pragma once
// The event SDK's records: the compact event sent to the back end, the
// session that numbers the player's sessions, and the factory that stamps an
// event with session, device and configuration data.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/analytics/sdk/TAConfig.h"
#include "framework/analytics/sdk/Util.h"
#include "framework/core/analytics/IAnalyticsService.h"
#include "framework/core/logger/LogWriter.h"
#include "platform/core/OrderedMap.h"

namespace TGAnalytics::SDK {

class DictionaryFile;

enum class EventType : int32_t { INSTALL = 0, LOGIN = 1, EVENT = 2, REVENUE = 3, SERVER_REVENUE = 4 };

using TextMap = Platform::OrderedMap<std::string, std::string>;
// A parameter of this value is written as null.
inline const std::string& NULL_VALUE = TarvellGames::Framework::Services::Analytics::ANALYTICS_NULL_VALUE;

// Written with its fields as JSON keys, in this order.
class Event {
 public:
  int64_t t = 0;          // creation time, Unix seconds
  std::string u;          // user id
  std::string a;          // application id
  std::string e;          // type code
  TextMap s;              // session: "i" index, "st" seconds since its start
  TextMap d;              // details by type
  std::optional<TextMap> p;  // parameters plus additions; none for install and login

  nlohmann::ordered_json ToJson() const;
  std::string ToJsonText() const;
  // Null for a text that is not an event of this shape.
  static std::shared_ptr<Event> FromJsonText(const std::string& text);
};

class Session {
 public:
  static constexpr int64_t IS_NEW_SESSION_AFTER_SECS = 300;
  static constexpr const char* SESSION_INDEX_KEY = "lastSessionIndex";
  static constexpr const char* SESSION_START_KEY = "lastSessionStartTime";
  static constexpr const char* LAST_SESSION_ENDTIME = "lastSessionEndTime";

  explicit Session(std::shared_ptr<DictionaryFile> store);
  int64_t GetIndex() const { return _sessionIndex; }
  int64_t GetSessionTime() const;
  bool IsAdjacentSession() const;
  void EndSession();

 private:
  std::shared_ptr<DictionaryFile> _persistence;
  int64_t _sessionIndex = 0;
  int64_t _sessionStart = 0;
};

class EventFactory {
 public:
  static constexpr const char* LOGIN_SDK_VERSION = "2.0.1";
  // Throws std::logic_error ("Event type not implemented.") for an unknown type.
  static std::shared_ptr<Event> CreateEvent(const Session& session, EventType type,
                                            const std::optional<TextMap>& payload, const std::string& eventName,
                                            int amount, const TAConfig& config);
  static std::string getEventTypeName(EventType type);
};

struct EventUtils {
  static void AddOnlineStatusToPayload(Event* event, const std::string& isSDKOnline);
  static void AddEventCreateClientTimestampToPayload(Event* event);
};

}  // namespace TGAnalytics::SDK
