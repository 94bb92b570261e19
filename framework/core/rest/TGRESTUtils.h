#pragma once
// Signing, error replies and log texts of the REST calls.
//
//   request.Header = TGRESTUtils::createHeaderHash(secret, {request.AppID, request.AppVersion,
//                                                   std::to_string(request.RequestTimestamp)});
//   auto error = TGRESTUtils::ParseErrorResponse(text, httpError, errorPayload);
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/http/IHttpAdapter.h"
#include "framework/core/rest/TGRESTMessages.h"

namespace TarvellGames::Framework::Core {

class TGRESTUtils {
 public:
  // Base64 of the UTF-8 bytes of each parameter followed by "-" (a parameter
  // without value adds only its "-"), then the secret, digested with MD5 into
  // 32 lower-case hex digits: 44 characters. Nothing for an empty list.
  static std::optional<std::string> createHeaderHash(const std::string& sharedS,
                                                     const std::vector<std::optional<std::string>>& params);
  // The digest of a text as a signature carries it: Base64 of its lower-case hex MD5.
  static std::string HashText(const std::string& text);

  // Null when there was no error; else the error payload read as an error
  // reply (not validated), or the generic error when the payload is empty or
  // cannot be read as one.
  static std::shared_ptr<TGRESTErrorResponse> ParseErrorResponse(const std::string& responseText,
                                                                 Http::HttpError httpError,
                                                                 const std::optional<std::string>& errorPayload);
  // Status "error", code 10000, the text as message ("Cannot parse error response" when it is empty).
  static std::shared_ptr<TGRESTErrorResponse> CreateGenericResponseParseError(const std::string& responseText);

  // Reads a reply body as T; null when it is not a JSON object or a member has the wrong kind.
  template <class T>
  static std::shared_ptr<T> ReadResponse(const std::string& text) {
    auto object = ParseJsonObject(text);
    if (!object) return nullptr;
    auto response = std::make_shared<T>();
    try {
      response->ReadJson(TGRESTJsonReader(*object));
    } catch (const TGRESTReadError&) {
      return nullptr;
    }
    return response;
  }

  static std::string CreateCallLogString(const std::string& serviceName, const std::string& httpMethod,
                                         const std::string& apiEndpoint, const std::string& endpointURL,
                                         const std::string& requestData, const std::string& sdkVersion);
  static std::string CreateResponseLogString(const std::string& serviceName, const std::string& apiEndpoint,
                                             const std::string& endpointURL, const std::string& responseData,
                                             Http::HttpError httpError, const std::optional<std::string>& errorPayload);

  // Requests go out with the platform they were given.
  static void FixRequestPlatform(TGRESTBaseRequest&) {}
};

}  // namespace TarvellGames::Framework::Core
