#pragma once
// The engine's web requests, on libcurl's multi interface:
//
//   auto op = Platform::Http::Send({Platform::HttpMethod::Post, url, {{"Accept", "text/plain"}},
//                                   body, /*timeoutSeconds*/ 5.0f},
//                                  [](const Platform::HttpOperation& done) { ... });
//   co_await Platform::WaitForHttp(op);   // inside a frame-stepped task
//
// Nothing blocks: the transport (an engine module) drives every transfer a
// little in the Poll phase at the start of each frame, then completes what
// finished and times out what ran too long. The time-out counts unscaled frame
// time, so a game paused by a time scale of 0 still times out, and tests step
// frames instead of waiting on the wall clock. Main thread only.
//
// Safety: only http and https, no redirects followed (a 3xx is handed back as
// it came), no proxy taken from the environment, TLS certificates and host
// names verified as libcurl does by default, and a reply body larger than the
// transport's limit (the setting "Http.MaxBodyBytes", 4 MiB by default) fails
// the request as a network error instead of filling the memory.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene/Engine.h"

struct curl_slist;

namespace Platform {

enum class HttpMethod { Get, Post, Put };

const char* HttpMethodName(HttpMethod method);

struct HttpRequest {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  HttpRequest() = default;
  HttpRequest(HttpMethod m, std::string u, Headers h = {}, std::string b = {}, float timeout = 0.0f)
      : method(m), url(std::move(u)), headers(std::move(h)), body(std::move(b)), timeoutSeconds(timeout) {}

  HttpMethod method = HttpMethod::Get;
  std::string url;
  // Sent in this order. A POST without "Content-Type" goes out as
  // "application/x-www-form-urlencoded", a PUT as "application/octet-stream".
  Headers headers;
  std::string body;             // bytes; a GET sends none
  float timeoutSeconds = 0.0f;  // unscaled frame time; 0 or less waits for ever
};

enum class HttpResult {
  InProgress,
  Success,       // a reply with a status below 400
  NetworkError,  // no usable reply: refused, unreachable, broken, bad certificate, body too large
  HttpError,     // a reply with a status of 400 or more; its body is kept
  Timeout,       // the time-out passed; the transfer was cancelled
  Aborted,       // cancelled by its owner or by the engine's teardown
};

class Http;

// One request, from Send to its outcome. Held by shared_ptr: the transport
// keeps it while it runs, so dropping the caller's copy does not cancel it.
class HttpOperation {
 public:
  explicit HttpOperation(HttpRequest request) : request_(std::move(request)) {}
  ~HttpOperation();
  HttpOperation(const HttpOperation&) = delete;
  HttpOperation& operator=(const HttpOperation&) = delete;

  const HttpRequest& request() const { return request_; }
  bool isDone() const { return result_ != HttpResult::InProgress; }
  HttpResult result() const { return result_; }
  bool succeeded() const { return result_ == HttpResult::Success; }
  // 0 until a status line arrived.
  long statusCode() const { return statusCode_; }
  const std::string& body() const { return body_; }
  // The headers of the final reply, names as received (a repeated header has
  // its values joined by ", "). "STATUS" holds the status line itself
  // ("HTTP/1.1 200 OK"), as an engine's web request reports it.
  const std::map<std::string, std::string>& responseHeaders() const { return headers_; }
  // Looks a response header up regardless of case; "" when absent.
  std::string responseHeader(std::string_view name) const;
  // Empty on success; otherwise what went wrong: the status line of an HTTP
  // error, libcurl's text for a network error, "Request timeout", "Request aborted".
  const std::string& error() const { return error_; }
  // Unscaled frame time since the request was sent.
  float elapsed() const { return elapsed_; }

  // Cancels a running request at once; its completion callback is not called.
  void Abort();

 private:
  friend class Http;
  void Finish(HttpResult result, std::string error);
  void ReleaseTransfer();
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);

  HttpRequest request_;
  std::function<void(const HttpOperation&)> onComplete_;
  HttpResult result_ = HttpResult::InProgress;
  long statusCode_ = 0;
  std::string body_;
  std::map<std::string, std::string> headers_;
  std::string error_;
  float elapsed_ = 0.0f;
  int64_t sentAtFrame_ = 0;
  size_t maxBodyBytes_ = 0;
  bool bodyTooLarge_ = false;
  // Transfer state, owned while running.
  Http* owner_ = nullptr;
  void* easy_ = nullptr;                    // CURL*
  struct curl_slist* requestHeaders_ = nullptr;
  std::array<char, 256> curlError_{};       // libcurl's detailed error text (CURL_ERROR_SIZE)
};

// The transport: one engine module. Use the statics, or the module itself for
// its settings: Engine::Current().module<Http>().
class Http final : public EngineModule {
 public:
  Http();
  ~Http() override;  // aborts what still runs
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  // Starts a request on the current engine's transport. Never throws for a bad
  // request: a URL libcurl refuses completes as a network error on the next poll.
  // onComplete runs once, on the main thread, in the Poll phase of the frame the
  // request ends in (success, error or time-out; not after Abort).
  static std::shared_ptr<HttpOperation> Send(
      HttpRequest request, std::function<void(const HttpOperation&)> onComplete = {});

  std::shared_ptr<HttpOperation> Start(HttpRequest request,
                                       std::function<void(const HttpOperation&)> onComplete = {});

  // While requests run, each poll may wait up to this long until one of them
  // ends. 0 (the default) never waits; tests set a few milliseconds so that
  // frames stepped in a loop give the loopback server time to answer.
  void setPollWaitMilliseconds(int ms) { pollWaitMs_ = ms < 0 ? 0 : ms; }
  // The largest reply body a request accepts (error replies included); a
  // larger one ends the request as a network error. Taken from the setting
  // "Http.MaxBodyBytes" when the transport is made; applies to requests sent
  // from then on.
  static constexpr size_t kDefaultMaxBodyBytes = 4u * 1024u * 1024u;
  void setMaxBodyBytes(size_t bytes) { maxBodyBytes_ = bytes; }
  size_t maxBodyBytes() const { return maxBodyBytes_; }
  int pollWaitMilliseconds() const { return pollWaitMs_; }
  size_t pendingCount() const { return running_.size(); }

  void OnFrame(FramePhase phase) override;
  unsigned framePhases() const override { return PhaseBit(FramePhase::Poll); }

 private:
  friend class HttpOperation;
  void Poll();
  // Takes a finished request off the list; returns it so the caller keeps it alive.
  std::shared_ptr<HttpOperation> Detach(HttpOperation& op);

  void* multi_ = nullptr;  // CURLM*
  // Every request not yet done. One whose transfer could not be set up has no
  // easy handle and fails on the next poll, never inside Send.
  std::vector<std::shared_ptr<HttpOperation>> running_;
  int pollWaitMs_ = 0;
  size_t maxBodyBytes_ = kDefaultMaxBodyBytes;
};

// For a frame-stepped task: co_await WaitForHttp(op) resumes in the frame the
// request ends in (the Tasks phase follows the poll).
inline WaitUntil WaitForHttp(std::shared_ptr<HttpOperation> op) {
  return WaitUntil([op = std::move(op)] { return !op || op->isDone(); });
}

// Escapes bytes the way the engine encodes form data: a blank becomes "%20";
// bytes below 32 or above 126 and each of @ " ` & ; : < > = ? ' / \ ! # % + $ , { } | ^ [ ]
// become "%" and two lower-case hex digits; every other byte stays.
std::string EscapeFormData(std::string_view bytes);

}  // namespace Platform
