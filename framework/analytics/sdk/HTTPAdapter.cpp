/*
 * Posts an event's JSON to a back end address and reports the outcome through one of two
 * callbacks. SendEvent and SendAttribution differ just in the address, and Request does the
 * transfer on the scene adapter's task controller. The reply body decides success; the status code
 * read by GetStatusCode serves the warning text alone.
 */
#include "framework/analytics/sdk/HTTPAdapter.h"

#include <regex>

#include "framework/core/http/HttpAdapterEngineImpl.h"
#include "platform/core/Console.h"

namespace TGAnalytics::SDK {

namespace Http = TarvellGames::Framework::Http;

void HTTPAdapter::SendEvent(SceneAdapter* adapter, const TAConfig& config, const Event& event,
                            std::function<void()> onSuccess, std::function<void()> onFailure) {
  Request(adapter, config.AnalyticsEndpoint(), event.ToJsonText(), std::move(onSuccess), std::move(onFailure));
}

void HTTPAdapter::SendAttribution(SceneAdapter* adapter, const TAConfig& config, const Event& event,
                                  std::function<void()> onSuccess, std::function<void()> onFailure) {
  Request(adapter, config.AttributionEndPoint(), event.ToJsonText(), std::move(onSuccess), std::move(onFailure));
}

int HTTPAdapter::GetStatusCode(const Http::HttpHeaders* headers) {
  if (!headers) return 0;
  auto it = headers->find("STATUS");
  if (it == headers->end()) return 0;
  // "HTTP/1.1 503 Service Unavailable" gives 503. The minor version is required, so a line
  // starting "HTTP/2 200" gives 0.
  static const std::regex status(R"(^HTTP/\d+\.\d+ (\d{3}))");
  std::smatch match;
  if (!std::regex_search(it->second, match, status)) return 0;
  return std::stoi(match[1].str());
}

void HTTPAdapter::Request(SceneAdapter* adapter, const std::string& url, const std::string& postData,
                          std::function<void()> onSuccess, std::function<void()> onFailure) {
  // Without an adapter the failure callback runs before this call returns, so callers must cope
  // with being called back at once.
  if (!adapter) {
    if (onFailure) onFailure();
    return;
  }
  auto http = std::make_shared<Http::HttpAdapterEngineImpl>(adapter->taskController(), TIMEOUT);
  // The callback holds http, which keeps the engine alive after this function returns.
  http->Post(
      url, Http::HttpBytes(postData),
      [http, onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](
          const std::string& text, Http::HttpError error, const std::optional<Http::HttpBytes>& bytes,
          const std::optional<std::string>&, const std::optional<Http::HttpHeaders>& headers) {
        // The comparison is exact: "OK" or "ok" with a line break counts as a failure, even with
        // status 200.
        if (error == Http::HttpError::None && bytes && *bytes == "ok") {
          if (onSuccess) onSuccess();
          return;
        }
        // For a reply that arrived but was not "ok", the details stay empty and the code tells
        // what happened.
        const std::string details = error == Http::HttpError::None ? std::string() : text;
        Platform::Console::LogWarning(
            "[TA, HTTP] There was an error sending event, event will be buffered in local storage. Details: " +
            details + " Code: " + std::to_string(GetStatusCode(headers ? &*headers : nullptr)));
        if (onFailure) onFailure();
      },
      true, std::nullopt);
}

}  // namespace TGAnalytics::SDK
