#include "framework/core/http/HttpAdapterEngineImpl.h"

#include <cctype>
#include <cmath>
#include <utility>

#include "platform/scene/Engine.h"
#include "platform/network/Http.h"

namespace TarvellGames::Framework::Http {

const char* HttpErrorName(HttpError error) {
  switch (error) {
    case HttpError::None: return "None";
    case HttpError::Client: return "Client";
    case HttpError::Timeout: return "Timeout";
  }
  return "Unknown";
}

namespace {

// Cancels the transfer when the task ends before it did (time-out, a stopped
// task, the engine's teardown), so that no abandoned request keeps running.
struct TransferGuard {
  std::shared_ptr<Platform::HttpOperation> op;
  ~TransferGuard() {
    if (op && !op->isDone()) op->Abort();
  }
};

std::string Lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The charset parameter of a content type, lower case; "" when none is named.
std::string CharsetOf(const std::string& contentType) {
  const std::string lower = Lower(contentType);
  const auto at = lower.find("charset=");
  if (at == std::string::npos) return "";
  std::string value = lower.substr(at + 8);
  const auto end = value.find_first_of(";, \t");
  if (end != std::string::npos) value.resize(end);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

Platform::HttpRequest::Headers ToRequestHeaders(const std::optional<HttpHeaders>& headers) {
  Platform::HttpRequest::Headers out;
  if (headers)
    for (const auto& [name, value] : *headers) out.emplace_back(name, value);
  return out;
}

std::optional<HttpHeaders> HeadersIfAsked(const Platform::HttpOperation& op, bool includeHTTPHeader) {
  if (!includeHTTPHeader) return std::nullopt;
  return HttpHeaders(op.responseHeaders().begin(), op.responseHeaders().end());
}

// Hands a finished transfer to the handler: success, or a failed request
// (network error, HTTP error status, or a transport time-out, which only PUT sets).
void Report(const Platform::HttpOperation& op, const HttpResponseHandler& callback, bool onlyBytes,
            bool includeHTTPHeader) {
  const std::string contentType = op.responseHeader("Content-Type");
  if (op.succeeded()) {
    callback(onlyBytes ? std::string() : HttpAdapterEngineImpl::DecodeBody(op.body(), contentType), HttpError::None,
             op.body(), std::nullopt, HeadersIfAsked(op, includeHTTPHeader));
    return;
  }
  const std::string errorText = op.error().empty() ? std::string("Request failed") : op.error();
  callback(errorText, HttpError::Client, op.body(), HttpAdapterEngineImpl::DecodeBody(op.body(), contentType),
           HeadersIfAsked(op, includeHTTPHeader));
}

}  // namespace

std::string HttpAdapterEngineImpl::DecodeBody(const std::string& body, const std::string& contentType) {
  const std::string charset = CharsetOf(contentType);
  if (charset != "iso-8859-1" && charset != "latin1" && charset != "latin-1" && charset != "iso_8859-1") return body;
  std::string out;
  out.reserve(body.size());
  for (unsigned char c : body) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

HttpAdapterEngineImpl::HttpAdapterEngineImpl(std::shared_ptr<TaskController::ITaskController> taskController,
                                             float timeoutSeconds)
    : timeoutValue_(timeoutSeconds), taskController_(std::move(taskController)) {
  if (!taskController_) taskController_ = std::make_shared<TaskController::TaskControllerImpl>();
}

void HttpAdapterEngineImpl::Get(const std::string& url, HttpResponseHandler callback, bool onlyBytes,
                                bool includeHTTPHeader) {
  taskController_->Start(
      RequestTask(url, std::nullopt, std::move(callback), onlyBytes, includeHTTPHeader, std::nullopt, timeoutValue_));
}

void HttpAdapterEngineImpl::Post(const std::string& url, std::optional<HttpBytes> payload, HttpResponseHandler callback,
                                 bool includeHTTPHeader, std::optional<HttpHeaders> headers) {
  taskController_->Start(RequestTask(url, std::move(payload), std::move(callback), false, includeHTTPHeader,
                                     std::move(headers), timeoutValue_));
}

void HttpAdapterEngineImpl::Put(const std::string& url, std::optional<HttpBytes> payload, HttpResponseHandler callback,
                                bool includeHTTPHeader, std::optional<HttpHeaders> headers) {
  taskController_->Start(
      PutTask(url, std::move(payload), std::move(callback), includeHTTPHeader, std::move(headers), timeoutValue_));
}

Platform::Task HttpAdapterEngineImpl::RequestTask(std::string url, std::optional<HttpBytes> payload,
                                                  HttpResponseHandler callback, bool onlyBytes, bool includeHTTPHeader,
                                                  std::optional<HttpHeaders> headers, float timeoutValue) {
  Platform::HttpRequest request;
  request.method = payload ? Platform::HttpMethod::Post : Platform::HttpMethod::Get;
  request.url = std::move(url);
  request.headers = ToRequestHeaders(headers);  // a POST without a content type goes out as form data
  if (payload) request.body = std::move(*payload);
  request.timeoutSeconds = 0.0f;  // the adapter keeps the clock itself
  TransferGuard guard{Platform::Http::Send(std::move(request))};
  float timer = 0.0f;
  // The clock counts the frames waited, not the one the call was made in: a
  // request made right after a long frame (a load, a resume) still gets its time.
  while (!guard.op->isDone()) {
    co_await Platform::NextFrame();
    timer += Platform::Time::unscaledDeltaTime();
    // Completion is looked at before the clock, so a reply that made it wins.
    if (!guard.op->isDone() && timer > timeoutValue) {
      guard.op->Abort();
      if (callback) callback("Timeout", HttpError::Timeout, std::nullopt, std::string("Timeout"), std::nullopt);
      co_return;
    }
  }
  if (callback) Report(*guard.op, callback, onlyBytes, includeHTTPHeader);
}

Platform::Task HttpAdapterEngineImpl::PutTask(std::string url, std::optional<HttpBytes> payload,
                                              HttpResponseHandler callback, bool includeHTTPHeader,
                                              std::optional<HttpHeaders> headers, float timeoutValue) {
  Platform::HttpRequest request;
  request.method = Platform::HttpMethod::Put;
  request.url = std::move(url);
  request.headers = ToRequestHeaders(headers);
  if (payload) request.body = std::move(*payload);
  // The transport's own time-out, in whole seconds. The transport waits for
  // ever without one, so a time-out of 0 or less takes the default.
  request.timeoutSeconds = std::ceil(timeoutValue > 0.0f ? timeoutValue : DEFAULT_REQUEST_TIMEOUT);
  TransferGuard guard{Platform::Http::Send(std::move(request))};
  co_await Platform::WaitForHttp(guard.op);
  if (callback) Report(*guard.op, callback, false, includeHTTPHeader);
}

}  // namespace TarvellGames::Framework::Http
