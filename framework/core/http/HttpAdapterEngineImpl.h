#pragma once
// The HTTP adapter over the engine's transport (Platform::Http). GET and POST
// keep their own clock: the unscaled time of the frames they waited (not the
// frame of the call), so a game paused by a time scale of 0 still times out. A
// request that is still running at the first step at which that clock exceeds
// the time-out is reported as HttpError::Timeout and cancelled. PUT leaves the
// time-out to the transport (rounded up to whole seconds; the default one when
// the adapter's is 0 or less) and reports its expiry as a failed request.
//
//   auto http = std::make_shared<HttpAdapterEngineImpl>(std::make_shared<TaskControllerImpl>(), 20.0f);
//   http->Get(url, handler, false, true);
#include <memory>

#include "framework/core/events/TaskController.h"
#include "framework/core/http/IHttpAdapter.h"
#include "platform/core/Task.h"

namespace TarvellGames::Framework::Http {

class HttpAdapterEngineImpl : public IHttpAdapter {
 public:
  static constexpr float DEFAULT_REQUEST_TIMEOUT = 5.0f;

  HttpAdapterEngineImpl(std::shared_ptr<TaskController::ITaskController> taskController,
                        float timeoutSeconds = DEFAULT_REQUEST_TIMEOUT);

  void Get(const std::string& url, HttpResponseHandler callback, bool onlyBytes, bool includeHTTPHeader) override;
  void Post(const std::string& url, std::optional<HttpBytes> payload, HttpResponseHandler callback,
            bool includeHTTPHeader, std::optional<HttpHeaders> headers) override;
  void Put(const std::string& url, std::optional<HttpBytes> payload, HttpResponseHandler callback,
           bool includeHTTPHeader, std::optional<HttpHeaders> headers) override;

  float timeoutValue() const { return timeoutValue_; }
  const std::shared_ptr<TaskController::ITaskController>& taskController() const { return taskController_; }

  // The body as UTF-8 text: bytes in a Latin-1 character set (as the reply's
  // content type names it) are converted, everything else is taken as UTF-8.
  static std::string DecodeBody(const std::string& body, const std::string& contentType);

 private:
  static Platform::Task RequestTask(std::string url, std::optional<HttpBytes> payload, HttpResponseHandler callback,
                                    bool onlyBytes, bool includeHTTPHeader, std::optional<HttpHeaders> headers,
                                    float timeoutValue);
  static Platform::Task PutTask(std::string url, std::optional<HttpBytes> payload, HttpResponseHandler callback,
                                bool includeHTTPHeader, std::optional<HttpHeaders> headers, float timeoutValue);

  float timeoutValue_;
  std::shared_ptr<TaskController::ITaskController> taskController_;
};

}  // namespace TarvellGames::Framework::Http
