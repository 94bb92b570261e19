/*
 * Stamps, checks, writes and reads the REST messages. A request takes its timestamp at
 * construction; ToJson then starts an empty object, lets the virtual WriteJson fill it and dumps
 * the result, so a derived request adds members by overriding WriteJson and calling the base. A
 * reply goes the other way, with ReadJson pulling members through a reader. Neither path calls
 * Validate, so checking a message is a separate step for its user.
 */
#include "framework/core/rest/TGRESTMessages.h"

#include "framework/core/utils/TimeUtils.h"

namespace TarvellGames::Framework::Core {

namespace {
bool HasText(const std::optional<std::string>& value) { return value && !value->empty(); }
}  // namespace

TGRESTBaseRequest::TGRESTBaseRequest() : RequestTimestamp(TimeUtils::GetEpochTimestamp()) {}

// Delegates to the default constructor to get the timestamp. SDKVersion stays without value, so
// Validate is false until it is set.
TGRESTBaseRequest::TGRESTBaseRequest(std::string appID, std::string appVersion, std::string userID,
                                     std::string platform, std::string segments)
    : TGRESTBaseRequest() {
  AppID = std::move(appID);
  AppVersion = std::move(appVersion);
  UserID = std::move(userID);
  Platform = std::move(platform);
  Segments = std::move(segments);
}

bool TGRESTBaseRequest::Validate() const {
  return HasText(AppID) && HasText(AppVersion) && HasText(UserID) && HasText(Platform) && HasText(SDKVersion);
}

void TGRESTBaseRequest::WriteJson(nlohmann::ordered_json& out) const {
  out["requestTimestamp"] = RequestTimestamp;
  out["header"] = JsonText(Header);
  out["appId"] = JsonText(AppID);
  out["appVersion"] = JsonText(AppVersion);
  out["userId"] = JsonText(UserID);
  out["platform"] = JsonText(Platform);
  out["segments"] = JsonText(Segments);
  out["sdkVersion"] = JsonText(SDKVersion);
}

std::string TGRESTBaseRequest::ToJson() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  WriteJson(out);
  return DumpJson(out);
}

bool TGRESTBaseResponse::Validate() const { return !Status.empty(); }

void TGRESTBaseResponse::ReadJson(const TGRESTJsonReader& reader) {
  reader.Read("responseTimestamp", ResponseTimestamp);
  reader.Read("header", Header);
  reader.Read("status", Status);
}

// Code 0, the initial value, passes; -1 does not.
bool TGRESTErrorResponse::Validate() const { return !Status.empty() && ErrorCode >= 0 && !ErrorMessage.empty(); }

void TGRESTErrorResponse::ReadJson(const TGRESTJsonReader& reader) {
  TGRESTBaseResponse::ReadJson(reader);
  reader.Read("errorCode", ErrorCode);
  reader.Read("errorMessage", ErrorMessage);
  reader.Read("additionalPayload", AdditionalPayload);
}

}  // namespace TarvellGames::Framework::Core
