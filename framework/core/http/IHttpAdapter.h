#pragma once
// The framework's HTTP requests. Each call starts one frame-stepped task and
// returns at once; its handler is called exactly once, on the main thread,
// with the outcome (success, a failed request, or the adapter's own time-out).
//
//   adapter->Post(url, HttpBytes(json), [](const std::string& text, HttpError error,
//       const std::optional<HttpBytes>& bytes, const std::optional<std::string>& errorPayload,
//       const std::optional<HttpHeaders>& headers) { ... }, false, std::nullopt);
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace TarvellGames::Framework::Http {

enum class HttpError : int32_t {
  None = 0,     // success
  Client = 1,   // the request failed: network failure or an HTTP error status
  Timeout = 2,  // the adapter gave up waiting
};

// "None", "Client" or "Timeout".
const char* HttpErrorName(HttpError error);

using HttpBytes = std::string;  // raw bytes
using HttpHeaders = std::map<std::string, std::string>;

// (responseAsText, error, responseAsBytes, errorPayload, responseHTTPHeader).
using HttpResponseHandler =
    std::function<void(const std::string& responseAsText, HttpError error, const std::optional<HttpBytes>& responseAsBytes,
                       const std::optional<std::string>& errorPayload,
                       const std::optional<HttpHeaders>& responseHTTPHeader)>;

class IHttpAdapter {
 public:
  virtual ~IHttpAdapter() = default;
  // onlyBytes: the text argument is then empty. includeHTTPHeader: the handler
  // receives the response headers (else none).
  virtual void Get(const std::string& url, HttpResponseHandler callback, bool onlyBytes, bool includeHTTPHeader) = 0;
  // A POST of the payload; without a payload the request goes out as a GET.
  virtual void Post(const std::string& url, std::optional<HttpBytes> payload, HttpResponseHandler callback,
                    bool includeHTTPHeader, std::optional<HttpHeaders> headers) = 0;
  virtual void Put(const std::string& url, std::optional<HttpBytes> payload, HttpResponseHandler callback,
                   bool includeHTTPHeader, std::optional<HttpHeaders> headers) = 0;
};

}  // namespace TarvellGames::Framework::Http
