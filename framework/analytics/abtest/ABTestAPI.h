#pragma once
// The REST side of the A/B test client: the three calls to the back end
// (register, notify status, get test status), their request and reply records,
// and the adapter that sends them over the framework's HTTP adapter. Each call
// returns at once; exactly one of its two handlers runs later, on the main
// thread. Every failure (transport, time-out, an empty or unreadable body, an
// error reply) reaches the error handler as an ErrorResponse.
//
//   auto adapter = std::make_shared<TarvellGamesABTestAPIAdapter>(15.0f);
//   adapter->Register(RegisterRequest("sowmerea", "", "android", userId, "NEW_USER"),
//       [](std::shared_ptr<RegisterResponse> r, const std::string& raw) { ... },
//       [](std::shared_ptr<ErrorResponse> e, const std::string& raw) { ... });
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/analytics/abtest/ABTestRecords.h"
#include "framework/core/http/IHttpAdapter.h"
#include "framework/core/logger/LogWriter.h"

namespace TarvellGames::Framework::Services::ABTest {

class BaseRequest {
 public:
  BaseRequest() = default;
  BaseRequest(std::string appID, std::string appVersion, std::string platform, std::string userID);
  virtual ~BaseRequest() = default;

  std::string AppID;
  std::string AppVersion;
  std::string Platform;
  std::string UserID;
  std::string RequestKey;        // not sent
  int64_t RequestTimestamp = 0;  // not sent

  virtual void WriteJson(nlohmann::ordered_json& out) const;
  std::string ToJson() const;
};

class RegisterRequest : public BaseRequest {
 public:
  RegisterRequest() = default;
  RegisterRequest(std::string appID, std::string appVersion, std::string platform, std::string userID,
                  std::string userType)
      : BaseRequest(std::move(appID), std::move(appVersion), std::move(platform), std::move(userID)),
        UserType(std::move(userType)) {}
  std::string UserType;  // "type"
  void WriteJson(nlohmann::ordered_json& out) const override;
};

class NotifyStatusRequest : public BaseRequest {
 public:
  NotifyStatusRequest() = default;
  NotifyStatusRequest(std::string appID, std::string appVersion, std::string platform, std::string userID,
                      std::string testKey, std::string testInstanceStatus, std::optional<std::string> reason)
      : BaseRequest(std::move(appID), std::move(appVersion), std::move(platform), std::move(userID)),
        TestKey(std::move(testKey)),
        TestInstanceStatus(std::move(testInstanceStatus)),
        Reason(std::move(reason)) {}
  std::string TestKey;  // in the path, not sent
  std::string TestInstanceStatus;
  std::optional<std::string> Reason;  // null is written as null
  void WriteJson(nlohmann::ordered_json& out) const override;
};

class GetTestStatusRequest : public BaseRequest {
 public:
  GetTestStatusRequest() = default;
  GetTestStatusRequest(std::string appID, std::string appVersion, std::string platform, std::string userID,
                       std::string testKey)
      : BaseRequest(std::move(appID), std::move(appVersion), std::move(platform), std::move(userID)),
        TestKey(std::move(testKey)) {}
  std::string TestKey;  // in the path, not sent
};

class BaseResponse {
 public:
  BaseResponse();
  virtual ~BaseResponse() = default;
  std::string ResponseStatus;  // "status": "ok" or "error"
  std::string ResponseKey;
  int64_t ResponseTimestamp = 0;
};

class RegisterResponse : public BaseResponse {
 public:
  RegisterResponse() = default;
  explicit RegisterResponse(std::shared_ptr<ABTestInstanceData> testData) : TestData(std::move(testData)) {}
  std::shared_ptr<ABTestInstanceData> TestData;
};

class NotifyStatusResponse : public BaseResponse {
 public:
  std::string TestKey;
  std::string TestInstanceStatus;
  // Null for anything but an object with members of the right kinds.
  static std::shared_ptr<NotifyStatusResponse> FromJsonText(const std::string& text);
};

class GetTestStatusResponse : public BaseResponse {
 public:
  std::string TestStatus;
  static std::shared_ptr<GetTestStatusResponse> FromJsonText(const std::string& text);
};

class ErrorResponse : public BaseResponse {
 public:
  ErrorResponse() = default;
  ErrorResponse(int errorCode, std::string errorMessage) : ErrorCode(errorCode), ErrorMessage(std::move(errorMessage)) {
    ResponseStatus = "error";
  }
  int ErrorCode = 0;
  std::string ErrorMessage;
  static std::shared_ptr<ErrorResponse> FromJsonText(const std::string& text);
};

using InternalRegisterSuccessHandler = std::function<void(std::shared_ptr<RegisterResponse>, const std::string& raw)>;
using InternalNotifyStatusSuccessHandler =
    std::function<void(std::shared_ptr<NotifyStatusResponse>, const std::string& raw)>;
using InternalGetTestStatusSuccessHandler =
    std::function<void(std::shared_ptr<GetTestStatusResponse>, const std::string& raw)>;
using InternalErrorHandler = std::function<void(std::shared_ptr<ErrorResponse>, const std::string& rawErrorPayload)>;
using InternalRegisterErrorHandler = InternalErrorHandler;
using InternalNotifyStatusErrorHandler = InternalErrorHandler;
using InternalGetTestStatusErrorHandler = InternalErrorHandler;

class IABTestAPIAdapter {
 public:
  virtual ~IABTestAPIAdapter() = default;
  virtual void Register(const RegisterRequest& i_request, InternalRegisterSuccessHandler i_successHandler,
                        InternalRegisterErrorHandler i_errorHandler) = 0;
  virtual void NotifyStatus(const NotifyStatusRequest& i_request, InternalNotifyStatusSuccessHandler i_successHandler,
                            InternalNotifyStatusErrorHandler i_errorHandler) = 0;
  virtual void GetTestStatus(const GetTestStatusRequest& i_request,
                             InternalGetTestStatusSuccessHandler i_successHandler,
                             InternalGetTestStatusErrorHandler i_errorHandler) = 0;
};

class TarvellGamesABTestAPIAdapter : public IABTestAPIAdapter {
 public:
  // The back end's address; unset means the requests have no host and fail.
  static constexpr const char* SETTING_BASE_URL = "ABTestService.ApiUrl";

  explicit TarvellGamesABTestAPIAdapter(float i_timeoutValue);
  // Over a given HTTP adapter (tests).
  explicit TarvellGamesABTestAPIAdapter(std::shared_ptr<Http::IHttpAdapter> httpAdapter);

  void Register(const RegisterRequest& i_request, InternalRegisterSuccessHandler i_successHandler,
                InternalRegisterErrorHandler i_errorHandler) override;
  void NotifyStatus(const NotifyStatusRequest& i_request, InternalNotifyStatusSuccessHandler i_successHandler,
                    InternalNotifyStatusErrorHandler i_errorHandler) override;
  void GetTestStatus(const GetTestStatusRequest& i_request, InternalGetTestStatusSuccessHandler i_successHandler,
                     InternalGetTestStatusErrorHandler i_errorHandler) override;

  static std::string getAPIEndpoint();
  static std::string getRegisterURL();
  static std::string getNotifyStatusURL(const std::string& testKey);
  static std::string getGetTestStatusURL(const std::string& testKey);
  static void FixRequestPlatform(BaseRequest&) {}

  // Null when the answer is a success with a JSON object; else the error to report.
  static std::shared_ptr<ErrorResponse> checkIfErrorResponse(const std::string& i_responseText,
                                                             Http::HttpError i_httpError,
                                                             const std::optional<std::string>& i_errorPayload);

  const std::shared_ptr<Http::IHttpAdapter>& httpAdapter() const { return httpAdapter_; }

 private:
  Logger::LogWriter logger;
  std::shared_ptr<Http::IHttpAdapter> httpAdapter_;
};

// Answers every call with an empty error reply.
class MockABTestAPIAdapter : public IABTestAPIAdapter {
 public:
  MockABTestAPIAdapter();
  void Register(const RegisterRequest& i_request, InternalRegisterSuccessHandler i_successHandler,
                InternalRegisterErrorHandler i_errorHandler) override;
  void NotifyStatus(const NotifyStatusRequest& i_request, InternalNotifyStatusSuccessHandler i_successHandler,
                    InternalNotifyStatusErrorHandler i_errorHandler) override;
  void GetTestStatus(const GetTestStatusRequest& i_request, InternalGetTestStatusSuccessHandler i_successHandler,
                     InternalGetTestStatusErrorHandler i_errorHandler) override;

 private:
  void LogCall(const std::string& method, const std::string& name, const std::string& url,
               const std::string& data) const;
  Logger::LogWriter logger;
};

}  // namespace TarvellGames::Framework::Services::ABTest
