/*
 * Turns the A/B test records into JSON text and back. Text goes through one non-throwing parse,
 * then a reader copies the members into a fresh record; text that does not parse, a value of the
 * wrong kind or a read error gives an empty result, not an exception or a half-filled record. The
 * writers build ordered JSON, so members come out in the order they are added. The member names in
 * a writer and its reader have to be changed together, or stored records stop matching.
 */
#include "framework/analytics/abtest/ABTestRecords.h"

#include "framework/core/rest/TGRESTJson.h"

namespace TarvellGames::Framework::Services::ABTest {

using Core::TGRESTJsonReader;
using Core::TGRESTReadError;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// The false argument turns parse exceptions off: bad text comes back as a discarded value and
// becomes nullopt here. The text "null" does parse, to a JSON null, so callers still have to check
// the kind.
std::optional<json> Parse(const std::string& text) {
  json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

}  // namespace

// Nearly all arguments are plain strings, so a swapped pair still compiles; callers have to keep
// to this order.
ABTestInstanceData::ABTestInstanceData(std::string testKey, std::string variantKey,
                                       std::shared_ptr<const nlohmann::json> variantData, std::string testStatus,
                                       std::string registerTimestamp, std::string leaveTimestamp,
                                       std::string testStartTimestamp, std::string testEndTimestamp,
                                       std::string testInstanceStatus, std::string registerAppVersion,
                                       std::string registerBuildNumber, std::string testSlug)
    : TestKey(std::move(testKey)),
      VariantKey(std::move(variantKey)),
      VariantData(std::move(variantData)),
      TestStatus(std::move(testStatus)),
      RegisterTimestamp(std::move(registerTimestamp)),
      LeaveTimestamp(std::move(leaveTimestamp)),
      TestStartTimestamp(std::move(testStartTimestamp)),
      TestEndTimestamp(std::move(testEndTimestamp)),
      TestInstanceStatus(std::move(testInstanceStatus)),
      RegisterAppVersion(std::move(registerAppVersion)),
      RegisterBuildNumber(std::move(registerBuildNumber)),
      TestSlug(std::move(testSlug)) {}

// The variant data is held as nlohmann::json, which sorts object members by name, so {"b":1,"a":2}
// is written with "a" first whatever order it arrived in.
std::optional<std::string> ABTestInstanceData::VariandDataAsStr() const {
  if (!VariantData) return std::nullopt;
  return Core::DumpJson(ordered_json(*VariantData));
}

// Splits only the top level: nested objects and arrays stay JSON values in the map. The values are
// copies, so changing them leaves the record as it was.
std::optional<std::map<std::string, nlohmann::json>> ABTestInstanceData::VariandDataAsDict() const {
  if (!VariantData || !VariantData->is_object()) return std::nullopt;
  std::map<std::string, json> out;
  for (auto it = VariantData->begin(); it != VariantData->end(); ++it) out[it.key()] = it.value();
  return out;
}

// The copy constructor copies the VariantData pointer, not the object; sharing it is harmless to
// both records because it is const.
std::shared_ptr<ABTestInstanceData> ABTestInstanceData::Clone() const {
  return std::make_shared<ABTestInstanceData>(*this);
}

ordered_json ABTestInstanceData::ToJson() const {
  ordered_json out = ordered_json::object();
  // Two names differ from their fields: TestStartTimestamp goes out as startDate and
  // TestEndTimestamp as endDate. FromJson reads the same names.
  out["testKey"] = TestKey;
  out["variantKey"] = VariantKey;
  // Missing variant data is written as an explicit null, which FromJson reads back as a null
  // pointer.
  out["variantData"] = VariantData ? ordered_json(*VariantData) : ordered_json(nullptr);
  out["testStatus"] = TestStatus;
  out["registerTimestamp"] = RegisterTimestamp;
  out["leaveTimestamp"] = LeaveTimestamp;
  out["startDate"] = TestStartTimestamp;
  out["endDate"] = TestEndTimestamp;
  out["testInstanceStatus"] = TestInstanceStatus;
  out["registerAppVersion"] = RegisterAppVersion;
  out["registerBuildNumber"] = RegisterBuildNumber;
  out["testSlug"] = TestSlug;
  return out;
}

std::string ABTestInstanceData::ToJsonText() const { return Core::DumpJson(ToJson()); }

// Fills a new record member by member; a read error drops it whole, so the caller gets either a
// complete pass or null.
std::shared_ptr<ABTestInstanceData> ABTestInstanceData::FromJson(const json& object) {
  if (!object.is_object()) return nullptr;
  auto data = std::make_shared<ABTestInstanceData>();
  try {
    TGRESTJsonReader reader(object);
    reader.Read("testKey", data->TestKey);
    reader.Read("variantKey", data->VariantKey);
    // An absent or null variantData is allowed and leaves VariantData null, while an array or a
    // number, such as "variantData": [1], rejects the whole record. This keeps the rule that
    // VariantData is an object or null.
    if (const json* variant = reader.Find("variantData"); variant && !variant->is_null()) {
      if (!variant->is_object()) return nullptr;
      // Takes its own copy, since the parsed document in FromJsonText is gone once that method
      // returns.
      data->VariantData = std::make_shared<const json>(*variant);
    }
    reader.Read("testStatus", data->TestStatus);
    reader.Read("registerTimestamp", data->RegisterTimestamp);
    reader.Read("leaveTimestamp", data->LeaveTimestamp);
    reader.Read("startDate", data->TestStartTimestamp);
    reader.Read("endDate", data->TestEndTimestamp);
    reader.Read("testInstanceStatus", data->TestInstanceStatus);
    reader.Read("registerAppVersion", data->RegisterAppVersion);
    reader.Read("registerBuildNumber", data->RegisterBuildNumber);
    reader.Read("testSlug", data->TestSlug);
  } catch (const TGRESTReadError&) {
    return nullptr;
  }
  return data;
}

std::shared_ptr<ABTestInstanceData> ABTestInstanceData::FromJsonText(const std::string& text) {
  auto parsed = Parse(text);
  return parsed ? FromJson(*parsed) : nullptr;
}

ABTestInstanceHistoryData::ABTestInstanceHistoryData(std::string testKey, std::string variantKey,
                                                     std::string registerTimestamp, std::string registerAppVersion,
                                                     std::string registerBuildNumber, std::string leaveTimestamp,
                                                     std::string leaveAppVersion, std::string leaveBuildNumber,
                                                     std::string testSlug)
    : TestKey(std::move(testKey)),
      VariantKey(std::move(variantKey)),
      RegisterTimestamp(std::move(registerTimestamp)),
      RegisterAppVersion(std::move(registerAppVersion)),
      RegisterBuildNumber(std::move(registerBuildNumber)),
      LeaveTimestamp(std::move(leaveTimestamp)),
      LeaveAppVersion(std::move(leaveAppVersion)),
      LeaveBuildNumber(std::move(leaveBuildNumber)),
      TestSlug(std::move(testSlug)) {}

// The leave values come from the arguments; the instance's own LeaveTimestamp is not used.
ABTestInstanceHistoryData::ABTestInstanceHistoryData(const std::shared_ptr<ABTestInstanceData>& instance,
                                                     std::string leaveTimestamp, std::string leaveAppVersion,
                                                     std::string leaveBuildNumber) {
  // Returns before the leave values are stored, so a null instance leaves those empty too.
  if (!instance) return;
  TestKey = instance->TestKey;
  VariantKey = instance->VariantKey;
  RegisterTimestamp = instance->RegisterTimestamp;
  RegisterAppVersion = instance->RegisterAppVersion;
  RegisterBuildNumber = instance->RegisterBuildNumber;
  LeaveTimestamp = std::move(leaveTimestamp);
  LeaveAppVersion = std::move(leaveAppVersion);
  LeaveBuildNumber = std::move(leaveBuildNumber);
  TestSlug = instance->TestSlug;
}

// Member names start with a capital here, unlike the testKey style of the current-test record.
std::string ABTestInstanceHistoryData::ToJsonText(const List& list) {
  ordered_json out = ordered_json::array();
  for (const auto& item : list) {
    // A null item is written as null, and ListFromJsonText skips it, so a list of a, null, b comes
    // back as a, b.
    if (!item) {
      out.push_back(nullptr);
      continue;
    }
    out.push_back(ordered_json{{"TestKey", item->TestKey},
                               {"VariantKey", item->VariantKey},
                               {"RegisterTimestamp", item->RegisterTimestamp},
                               {"RegisterAppVersion", item->RegisterAppVersion},
                               {"RegisterBuildNumber", item->RegisterBuildNumber},
                               {"LeaveTimestamp", item->LeaveTimestamp},
                               {"LeaveAppVersion", item->LeaveAppVersion},
                               {"LeaveBuildNumber", item->LeaveBuildNumber},
                               {"TestSlug", item->TestSlug}});
  }
  return Core::DumpJson(out);
}

// All or nothing: one element of a wrong kind, as in [{...}, 5], discards the whole list. The text
// [] is valid and gives an empty list, not nullopt.
std::optional<ABTestInstanceHistoryData::List> ABTestInstanceHistoryData::ListFromJsonText(const std::string& text) {
  auto parsed = Parse(text);
  if (!parsed || !parsed->is_array()) return std::nullopt;
  List list;
  try {
    for (const json& element : *parsed) {
      if (element.is_null()) continue;
      if (!element.is_object()) return std::nullopt;
      auto item = std::make_shared<ABTestInstanceHistoryData>();
      TGRESTJsonReader reader(element);
      reader.Read("TestKey", item->TestKey);
      reader.Read("VariantKey", item->VariantKey);
      reader.Read("RegisterTimestamp", item->RegisterTimestamp);
      reader.Read("RegisterAppVersion", item->RegisterAppVersion);
      reader.Read("RegisterBuildNumber", item->RegisterBuildNumber);
      reader.Read("LeaveTimestamp", item->LeaveTimestamp);
      reader.Read("LeaveAppVersion", item->LeaveAppVersion);
      reader.Read("LeaveBuildNumber", item->LeaveBuildNumber);
      reader.Read("TestSlug", item->TestSlug);
      list.push_back(std::move(item));
    }
  } catch (const TGRESTReadError&) {
    return std::nullopt;
  }
  return list;
}

std::string ABTestConfigData::ToJsonText() const {
  ordered_json out = ordered_json::object();
  out["lastRegisterCalledTimestamp"] = LastRegisterCalledTimestamp;
  // No list and an empty list stay apart in the text: the first is written as null, the second as
  // [].
  if (ForcedExitButNotNotifiedTestKeyList)
    out["forcedExitButNotNotifiedTestKeyList"] = *ForcedExitButNotNotifiedTestKeyList;
  else
    out["forcedExitButNotNotifiedTestKeyList"] = nullptr;
  return Core::DumpJson(out);
}

std::shared_ptr<ABTestConfigData> ABTestConfigData::FromJsonText(const std::string& text) {
  auto parsed = Parse(text);
  if (!parsed || !parsed->is_object()) return nullptr;
  auto config = std::make_shared<ABTestConfigData>();
  try {
    TGRESTJsonReader reader(*parsed);
    reader.Read("lastRegisterCalledTimestamp", config->LastRegisterCalledTimestamp);
    // Null or absent leaves the optional unset. One key that is not a string rejects the whole
    // configuration, last register time included.
    if (const json* keys = reader.Find("forcedExitButNotNotifiedTestKeyList"); keys && !keys->is_null()) {
      if (!keys->is_array()) return nullptr;
      // Collected apart and moved in only after every key has passed the check.
      std::vector<std::string> list;
      for (const json& key : *keys) {
        if (!key.is_string()) return nullptr;
        list.push_back(key.get<std::string>());
      }
      config->ForcedExitButNotNotifiedTestKeyList = std::move(list);
    }
  } catch (const TGRESTReadError&) {
    return nullptr;
  }
  return config;
}

}  // namespace TarvellGames::Framework::Services::ABTest
