/*
 * Turns the version history into JSON text and reads such text back. Writing starts in each
 * record's ToJson, is gathered by the history's ToJson and becomes text in Dump. Reading runs the
 * other way: Parse checks the outer shape and passes each history entry to ReadRecord. The Read
 * helpers signal a bad member by throwing, and Parse turns that into an error text and an empty
 * result.
 */
#include "framework/app/versiontracker/VersionTrackData.h"

#include <limits>
#include <stdexcept>

namespace TarvellGames::Framework::Core::App {

namespace {

using Json = nlohmann::json;

// The replace handler swaps invalid UTF-8 bytes for U+FFFD; the default handler would throw, so a
// damaged version text would stop the dump.
std::string Dump(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void ReadText(const Json& object, const char* key, std::string& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return;
  if (!it->is_string()) throw std::runtime_error(std::string(key) + " is not a text");
  out = it->get<std::string>();
}

// Unlike ReadText, a null is refused here, and so is 1.0, which JSON parsing stores as a float.
void ReadInt(const Json& object, const char* key, int32_t& out) {
  auto it = object.find(key);
  if (it == object.end()) return;
  if (!it->is_number_integer()) throw std::runtime_error(std::string(key) + " is not an integer");
  // Read as 64 bits first, so 2147483648 is still visible as too large instead of being narrowed
  // to a negative number.
  const auto value = it->get<int64_t>();
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    throw std::runtime_error(std::string(key) + " is out of range");
  out = static_cast<int32_t>(value);
}

VersionChangeRecord ReadRecord(const Json& j) {
  if (!j.is_object()) throw std::runtime_error("a history entry is not an object");
  VersionChangeRecord r;
  ReadInt(j, "Index", r.Index);
  // Starts from the record's default, so an entry without Action stays INSTALL. The value is
  // checked as a number before the cast, which keeps 2 from becoming an unnamed EnumAction.
  int32_t action = static_cast<int32_t>(r.Action);
  ReadInt(j, "Action", action);
  if (action != 0 && action != 1) throw std::runtime_error("Action is not INSTALL or UPDATE");
  r.Action = static_cast<EnumAction>(action);
  ReadText(j, "Timestamp", r.Timestamp);
  ReadText(j, "FromVersion", r.FromVersion);
  ReadInt(j, "FromBuildNumber", r.FromBuildNumber);
  ReadText(j, "ToVersion", r.ToVersion);
  ReadInt(j, "ToBuildNumber", r.ToBuildNumber);
  return r;
}

}  // namespace

nlohmann::ordered_json VersionChangeRecord::ToJson() const {
  nlohmann::ordered_json j;
  j["Index"] = Index;
  j["Action"] = static_cast<int32_t>(Action);
  j["Timestamp"] = Timestamp;
  j["FromVersion"] = FromVersion;
  j["FromBuildNumber"] = FromBuildNumber;
  j["ToVersion"] = ToVersion;
  j["ToBuildNumber"] = ToBuildNumber;
  return j;
}

std::string VersionChangeRecord::ToLogString() const { return Dump(ToJson()); }

nlohmann::ordered_json VersionTrackData::ToJson() const {
  nlohmann::ordered_json j;
  // Set explicitly so that an empty history is written as [] and not left out.
  j["VersionChangeHistory"] = nlohmann::ordered_json::array();
  for (const auto& r : VersionChangeHistory) j["VersionChangeHistory"].push_back(r.ToJson());
  j["LastTrackedVersion"] = LastTrackedVersion;
  j["LastTrackedBuildNumber"] = LastTrackedBuildNumber;
  j["CurrentIndex"] = CurrentIndex;
  return j;
}

std::string VersionTrackData::ToLogString() const { return Dump(ToJson()); }

std::optional<VersionTrackData> VersionTrackData::Parse(const std::string& text, std::string& error) {
  // With exceptions switched off, a syntax error comes back as a discarded value, tested next.
  const Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "the text is not JSON";
    return std::nullopt;
  }
  if (!j.is_object()) {
    error = "the text is not a JSON object";
    return std::nullopt;
  }
  try {
    VersionTrackData data;
    if (auto it = j.find("VersionChangeHistory"); it != j.end() && !it->is_null()) {
      if (!it->is_array()) throw std::runtime_error("VersionChangeHistory is not a list");
      for (const auto& entry : *it) data.VersionChangeHistory.push_back(ReadRecord(entry));
    }
    ReadText(j, "LastTrackedVersion", data.LastTrackedVersion);
    ReadInt(j, "LastTrackedBuildNumber", data.LastTrackedBuildNumber);
    ReadInt(j, "CurrentIndex", data.CurrentIndex);
    // Indexes grow by one per change, so 2147483647 would overflow at the next record; 2147483646
    // is still accepted.
    if (data.CurrentIndex == std::numeric_limits<int32_t>::max())
      throw std::runtime_error("CurrentIndex has no successor");
    return data;
  } catch (const std::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

}  // namespace TarvellGames::Framework::Core::App
