/*
 * Builds the signature of a REST message, turns failed calls into error replies and formats the
 * log texts of calls and responses. The functions keep no state, so they can be called in any
 * order. Signing and error handling meet the message classes through plain values:
 * createHeaderHash returns text for a header, and ParseErrorResponse returns a reply object or
 * null.
 */
#include "framework/core/rest/TGRESTUtils.h"

#include "framework/core/logger/TGLogger.h"
#include "framework/core/rest/TGRESTConsts.h"
#include "framework/core/utils/Base64.h"
#include "framework/core/utils/MD5Tool.h"

namespace TarvellGames::Framework::Core {

std::string TGRESTUtils::HashText(const std::string& text) { return Base64::Encode(MD5Tool::CalculateMD5Hash(text)); }

// For the parameters "a", no value and "b" with the secret "s", the loop appends "a-", "-" and
// "b-", and the digested text is "a--b-s".
std::optional<std::string> TGRESTUtils::createHeaderHash(const std::string& sharedS,
                                                         const std::vector<std::optional<std::string>>& params) {
  if (params.empty()) return std::nullopt;
  std::string text;
  for (const auto& p : params) {
    if (p) text += *p;
    // The dash is added even without a value, so later parameters keep their position. A missing
    // parameter and an empty one therefore sign alike.
    text += "-";
  }
  text += sharedS;
  return HashText(text);
}

std::shared_ptr<TGRESTErrorResponse> TGRESTUtils::ParseErrorResponse(const std::string& responseText,
                                                                     Http::HttpError httpError,
                                                                     const std::optional<std::string>& errorPayload) {
  // The HTTP result decides first: without an error a payload is ignored, and null tells the
  // caller to go on with the normal reply.
  if (httpError == Http::HttpError::None) return nullptr;
  if (errorPayload && !errorPayload->empty())
    if (auto parsed = ReadResponse<TGRESTErrorResponse>(*errorPayload)) return parsed;
  // Reached when the payload is missing, empty or unreadable. The message then comes from the
  // response text, not from the payload that failed to parse.
  return CreateGenericResponseParseError(responseText);
}

// The fallback text keeps ErrorMessage from being empty, which Validate of the error reply
// requires.
std::shared_ptr<TGRESTErrorResponse> TGRESTUtils::CreateGenericResponseParseError(const std::string& responseText) {
  return std::make_shared<TGRESTErrorResponse>(
      "", TGRESTConsts::PAYLOAD_KEY__RESPONSE_STATUS__ERROR, TGRESTConsts::CommonResponseCodes::UNKNWOWN,
      responseText.empty() ? std::string("Cannot parse error response") : responseText, std::nullopt);
}

std::string TGRESTUtils::CreateCallLogString(const std::string& serviceName, const std::string& httpMethod,
                                             const std::string& apiEndpoint, const std::string& endpointURL,
                                             const std::string& requestData, const std::string& sdkVersion) {
  // The colour tag closes before the first line break, so the headline alone is coloured and the
  // details below it are not.
  return std::string("<color=") + Logger::TGLogger::COLOR__ORANGE + ">" + "Calling " + serviceName + " service [" +
         httpMethod + "] \"" + apiEndpoint + "\"</color> \n\t--EndpointURL: " + endpointURL +
         "\n\t--RequestData: " + requestData + "\n\t--SDKVersion: " + sdkVersion;
}

std::string TGRESTUtils::CreateResponseLogString(const std::string& serviceName, const std::string& apiEndpoint,
                                                 const std::string& endpointURL, const std::string& responseData,
                                                 Http::HttpError httpError,
                                                 const std::optional<std::string>& errorPayload) {
  // A missing error payload is logged as empty text, the same as an empty one.
  return std::string("<color=") + Logger::TGLogger::COLOR__ORANGE + ">" + "Response to " + serviceName +
         " service \"" + apiEndpoint + "\"</color> \n\t--EndpointURL: " + endpointURL +
         "\n\t--ResponseData: " + responseData + "\n\t--HTTPError: " + Http::HttpErrorName(httpError) +
         "\n\t--ErrorPayload: " + errorPayload.value_or("");
}

}  // namespace TarvellGames::Framework::Core
