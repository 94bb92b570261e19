/*
 * Builds the compact events the SDK sends, numbers the sessions they belong to, and converts
 * events to JSON text and back. A Session settles its number from the store when it is
 * constructed, and CreateEvent then reads that session and the configuration to fill an event.
 * ToJsonText and FromJsonText are a pair: what one writes as null or leaves in a given order, the
 * other must accept. EndSession has to run for a later Session to continue the same number,
 * because the gap is measured from the end time it stores.
 */
#include "framework/analytics/sdk/Event.h"

#include <stdexcept>

#include "framework/analytics/sdk/DictionaryFile.h"
#include "framework/core/logger/TGLogger.h"
#include "platform/core/Clock.h"

namespace TGAnalytics::SDK {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

ordered_json MapJson(const TextMap& map) {
  ordered_json out = ordered_json::object();
  for (const auto& [k, v] : map) out[k] = v;
  return out;
}

// Parameters may be present without a value.
ordered_json PayloadJson(const TextMap& map) {
  ordered_json out = ordered_json::object();
  // A value equal to the NULL_VALUE text becomes a JSON null here, and FromJsonText turns that
  // null back into NULL_VALUE.
  for (const auto& [k, v] : map) out[k] = v == NULL_VALUE ? ordered_json(nullptr) : ordered_json(v);
  return out;
}

}  // namespace

ordered_json Event::ToJson() const {
  ordered_json out = ordered_json::object();
  out["t"] = t;
  out["u"] = u;
  out["a"] = a;
  out["e"] = e;
  out["s"] = MapJson(s);
  out["d"] = MapJson(d);
  // An unset p is written as null, not left out, since FromJsonText rejects a text without the
  // member. An empty map is written as {} and reads back as set.
  out["p"] = p ? PayloadJson(*p) : ordered_json(nullptr);
  return out;
}

// Invalid UTF-8 in a value is replaced by U+FFFD; the default handler would throw instead. The
// indent of -1 keeps the text on one line.
std::string Event::ToJsonText() const { return ToJson().dump(-1, ' ', false, json::error_handler_t::replace); }

std::shared_ptr<Event> Event::FromJsonText(const std::string& text) {
  // Keeps the members' order, so an event reads back exactly as written.
  const ordered_json parsed = ordered_json::parse(text, nullptr, false);
  // Parsing runs with exceptions off, so malformed text arrives here as a discarded value.
  if (parsed.is_discarded() || !parsed.is_object()) return nullptr;
  auto event = std::make_shared<Event>();
  // A missing member or a wrong type throws from at() or get(), and the handler below turns both
  // into a null result.
  try {
    event->t = parsed.at("t").get<int64_t>();
    event->u = parsed.at("u").get<std::string>();
    event->a = parsed.at("a").get<std::string>();
    event->e = parsed.at("e").get<std::string>();
    auto readMap = [](const ordered_json& value, TextMap& out, bool nulls) {
      if (!value.is_object()) return false;
      for (auto it = value.begin(); it != value.end(); ++it) {
        // Nulls are accepted for p alone; one null in s or d rejects the whole event.
        if (nulls && it.value().is_null()) {
          out.insert_or_assign(it.key(), NULL_VALUE);
          continue;
        }
        if (!it.value().is_string()) return false;
        out.insert_or_assign(it.key(), it.value().get<std::string>());
      }
      return true;
    };
    if (!readMap(parsed.at("s"), event->s, false) || !readMap(parsed.at("d"), event->d, false)) return nullptr;
    const auto& p = parsed.at("p");
    if (!p.is_null()) {
      // Set before reading, so that an empty object stays distinct from null.
      event->p.emplace();
      if (!readMap(p, *event->p, true)) return nullptr;
    }
  } catch (const json::exception&) {
    return nullptr;
  }
  return event;
}

// Continues the stored session or opens the next one. With end 1000, start 700 and index 4 stored,
// a launch at 1200 keeps index 4 and start 700, while one at 1300 gets index 5 and start 1300. An
// empty store gives index 1, and a start of 0 counts as never stored.
Session::Session(std::shared_ptr<DictionaryFile> store) : _persistence(std::move(store)) {
  _sessionStart = _persistence->GetLong(SESSION_START_KEY, 0);
  if (IsAdjacentSession() && _sessionStart >= 1) {
    _sessionIndex = _persistence->GetLong(SESSION_INDEX_KEY, 0);
  } else {
    _sessionIndex = _persistence->GetLong(SESSION_INDEX_KEY, 0) + 1;
    _sessionStart = Util::GetTime();
    _persistence->SetLong(SESSION_START_KEY, _sessionStart, false);
  }
  // The start time above was set without a flush; this call asks for the write that covers both
  // values.
  _persistence->SetLong(SESSION_INDEX_KEY, _sessionIndex, true);
}

int64_t Session::GetSessionTime() const { return Util::GetTime() - _sessionStart; }

bool Session::IsAdjacentSession() const {
  // The limit is exclusive: 299 seconds after the last end is still the same session, 300 is a new
  // one.
  return Util::GetTime() - _persistence->GetLong(LAST_SESSION_ENDTIME, 0) < IS_NEW_SESSION_AFTER_SECS;
}

// Flushed at once, since a paused process may be killed before any later write.
void Session::EndSession() { _persistence->SetLong(LAST_SESSION_ENDTIME, Util::GetTime(), true); }

std::string EventFactory::getEventTypeName(EventType type) {
  switch (type) {
    case EventType::INSTALL: return "i";
    case EventType::LOGIN: return "l";
    case EventType::EVENT: return "c";
    case EventType::REVENUE: return "r";
    case EventType::SERVER_REVENUE: return "s";
  }
  // Reached just by a value cast from outside the enum. CreateEvent asks for the name before its
  // own switch, so such a type throws there too.
  throw std::logic_error("Event type not implemented.");
}

std::shared_ptr<Event> EventFactory::CreateEvent(const Session& session, EventType type,
                                                 const std::optional<TextMap>& payload, const std::string& eventName,
                                                 int amount, const TAConfig& config) {
  auto event = std::make_shared<Event>();
  event->t = Util::GetTime();
  event->u = config.UserUniqueId;
  event->a = config.ApplicationId;
  event->e = getEventTypeName(type);
  // Numbers are stored as text because FromJsonText accepts nothing but strings in s and d.
  event->s.insert_or_assign("i", std::to_string(session.GetIndex()));
  event->s.insert_or_assign("st", std::to_string(session.GetSessionTime()));
  switch (type) {
    case EventType::INSTALL:
      event->d.insert_or_assign("idfa_gaid", config.IDFA);
      event->d.insert_or_assign("device", config.Device);
      event->d.insert_or_assign("os", config.OS);
      event->d.insert_or_assign("app_version", config.ApplicationVersion);
      event->d.insert_or_assign("tz", config.Timezone);
      break;
    case EventType::LOGIN:
      event->d.insert_or_assign("app_version", config.ApplicationVersion);
      event->d.insert_or_assign("sdk_version", LOGIN_SDK_VERSION);
      break;
    case EventType::EVENT:
      event->d.insert_or_assign("ev", eventName);
      event->d.insert_or_assign("app_version", config.ApplicationVersion);
      break;
    case EventType::REVENUE:
    case EventType::SERVER_REVENUE:
      event->d.insert_or_assign("amount", std::to_string(amount));
      event->d.insert_or_assign("app_version", config.ApplicationVersion);
      break;
  }
  // No payload leaves p unset, while an empty map still receives the additions and both stamps
  // below.
  if (payload) {
    TextMap p = *payload;
    static const auto log = TarvellGames::Framework::Logger::TGLogger::GetLogWriter("EventFactory");
    for (const auto& [key, function] : config.PayloadAdditions) {
      // The caller's parameter wins over a configured addition with the same key.
      if (p.contains(key)) {
        log.Warning("Key collusion on key: " + key +
                    " . Ignoring payload addition, continue with parameter provided.");
        continue;
      }
      // Calling an empty function would throw std::bad_function_call, so it yields an empty text.
      p.insert_or_assign(key, function ? function() : std::string());
    }
    // Set after the additions, so these two reserved keys replace any value given under the same
    // name.
    p.insert_or_assign(TAConfig::ANALYTICS_EVENT_PAYLOAD_KEY__EVENT_CREATE_IS_CLIENT_ONLINE, config.IsSDKOnline());
    p.insert_or_assign(TAConfig::ANALYTICS_EVENT_PAYLOAD_KEY__EVENT_CREATE_TIMESTAMP, std::to_string(event->t));
    event->p = std::move(p);
  }
  return event;
}

void EventUtils::AddOnlineStatusToPayload(Event* event, const std::string& isSDKOnline) {
  // Replaces the status stamped at creation; an event without p is left as it is.
  if (event && event->p) event->p->insert_or_assign(TAConfig::ANALYTICS_EVENT_PAYLOAD_KEY__EVENT_CREATE_IS_CLIENT_ONLINE, isSDKOnline);
}

void EventUtils::AddEventCreateClientTimestampToPayload(Event* event) {
  if (event && event->p)
    event->p->insert_or_assign(TAConfig::ANALYTICS_EVENT_PAYLOAD_KEY__EVENT_CREATE_TIMESTAMP, std::to_string(event->t));
}

}  // namespace TGAnalytics::SDK
