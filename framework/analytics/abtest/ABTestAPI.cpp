/*
 * Carries three A/B test calls to a REST service: registering a user, reporting the status of a
 * test instance and asking for the status of a test. A request object writes its own JSON, the
 * adapter builds the URL from the environment and the base URL setting, and the HTTP adapter
 * answers through a callback. That callback first lets checkIfErrorResponse sort out failures,
 * then parses the text into a response object, and ends in either the success or the error
 * handler. The mock adapter takes the same requests but only logs them and answers through the
 * error handler.
 */
#include "framework/analytics/abtest/ABTestAPI.h"

#include "framework/app/CoreAppConsts.h"
#include "framework/core/app/TGEnums.h"
#include "framework/core/context/Context.h"
#include "framework/core/events/TaskController.h"
#include "framework/core/http/HttpAdapterEngineImpl.h"
#include "framework/core/logger/TGLogger.h"
#include "framework/core/rest/TGRESTJson.h"
#include "framework/core/rest/TGRESTUtils.h"
#include "framework/core/utils/TimeUtils.h"
#include "platform/core/Random.h"
#include "platform/scene/Settings.h"

namespace TarvellGames::Framework::Services::ABTest {

using Core::TGRESTJsonReader;
using Core::TGRESTReadError;
using Core::TGRESTUtils;
using Http::HttpError;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

constexpr const char* kServiceName = "ABTest";
// Marks errors made on this side, as opposed to an error code read from a server reply.
constexpr int kAdapterErrorCode = 10000;

// Exceptions are switched off, so bad text comes back as a discarded value and becomes nullopt.
// The text "null" is valid JSON and passes, which is why callers test for an object as well.
std::optional<json> Parse(const std::string& text) {
  json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

// A test key comes from the server or the store: it is one path segment, so
// anything but the unreserved characters is percent-encoded.
std::string PathSegment(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned: a negative char from a UTF-8 sequence would index outside kHex.
  // Each byte is escaped by itself, so a two-byte character becomes two escapes.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High four bits first, then the low four: '/' is 0x2F, which gives 2 and 15, hence "%2F".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  // "." and ".." would still name other paths.
  if (out == "." || out == "..") {
    std::string dots;
    // Reached only when the whole key is one or two dots; a key such as "v1.2" keeps its dot.
    for (size_t i = 0; i < out.size(); ++i) dots += "%2E";
    return dots;
  }
  return out;
}

std::shared_ptr<ErrorResponse> AdapterError(std::string message) {
  return std::make_shared<ErrorResponse>(kAdapterErrorCode, std::move(message));
}

}  // namespace

// The key and the timestamp are taken once, when the request is built. WriteJson leaves both out,
// so they are not part of the body.
BaseRequest::BaseRequest(std::string appID, std::string appVersion, std::string platform, std::string userID)
    : AppID(std::move(appID)),
      AppVersion(std::move(appVersion)),
      Platform(std::move(platform)),
      UserID(std::move(userID)),
      RequestKey(::Platform::Random::NewGuid()),
      RequestTimestamp(Core::TimeUtils::GetEpochTimestamp()) {}

// ordered_json keeps the order of insertion. The derived requests call this first and then add
// their own fields, so these four lead the body.
void BaseRequest::WriteJson(ordered_json& out) const {
  out["appId"] = AppID;
  out["appVersion"] = AppVersion;
  out["platform"] = Platform;
  out["userId"] = UserID;
}

std::string BaseRequest::ToJson() const {
  ordered_json out = ordered_json::object();
  WriteJson(out);
  return Core::DumpJson(out);
}

void RegisterRequest::WriteJson(ordered_json& out) const {
  BaseRequest::WriteJson(out);
  out["type"] = UserType;
}

// TestKey is missing from the body on purpose of the route: NotifyStatus puts it into the URL path
// instead.
void NotifyStatusRequest::WriteJson(ordered_json& out) const {
  BaseRequest::WriteJson(out);
  out["testInstanceStatus"] = TestInstanceStatus;
  out["reason"] = Core::JsonText(Reason);
}

// Both values are made locally when the response object is created; none of the readers below
// takes them from the reply.
BaseResponse::BaseResponse()
    : ResponseKey(::Platform::Random::NewGuid()), ResponseTimestamp(Core::TimeUtils::GetEpochTimestamp()) {}

namespace {

// A reply object read field by field; null for text that is not a JSON object
// or a field of the wrong kind.
template <class T, class Fields>
std::shared_ptr<T> ReadResponse(const std::string& text, Fields fields) {
  // The fields callback maps JSON names to members of T, so each response type supplies only its
  // own list.
  auto parsed = Parse(text);
  if (!parsed || !parsed->is_object()) return nullptr;
  auto response = std::make_shared<T>();
  // The reader reports a field of the wrong kind by throwing. Turning that into null here drops
  // the half-filled object and leaves callers a single kind of failure to test for.
  try {
    TGRESTJsonReader reader(*parsed);
    fields(reader, *response);
  } catch (const TGRESTReadError&) {
    return nullptr;
  }
  return response;
}

}  // namespace

std::shared_ptr<NotifyStatusResponse> NotifyStatusResponse::FromJsonText(const std::string& text) {
  return ReadResponse<NotifyStatusResponse>(text, [](TGRESTJsonReader& reader, NotifyStatusResponse& r) {
    reader.Read("status", r.ResponseStatus);
    reader.Read("testKey", r.TestKey);
    reader.Read("testInstanceStatus", r.TestInstanceStatus);
  });
}

std::shared_ptr<GetTestStatusResponse> GetTestStatusResponse::FromJsonText(const std::string& text) {
  return ReadResponse<GetTestStatusResponse>(text, [](TGRESTJsonReader& reader, GetTestStatusResponse& r) {
    reader.Read("status", r.ResponseStatus);
    reader.Read("testStatus", r.TestStatus);
  });
}

std::shared_ptr<ErrorResponse> ErrorResponse::FromJsonText(const std::string& text) {
  return ReadResponse<ErrorResponse>(text, [](TGRESTJsonReader& reader, ErrorResponse& r) {
    reader.Read("status", r.ResponseStatus);
    // Read through a local that starts at zero, so ErrorCode is given a defined value in any case.
    int32_t code = 0;
    reader.Read("errorCode", code);
    r.ErrorCode = code;
    reader.Read("errorMessage", r.ErrorMessage);
  });
}

// Builds its own HTTP adapter with a task controller of its own; the timeout is handed on to that
// adapter unchanged.
TarvellGamesABTestAPIAdapter::TarvellGamesABTestAPIAdapter(float i_timeoutValue)
    : logger(Logger::TGLogger::GetLogWriter("TarvellGamesABTestAPIAdapter")),
      httpAdapter_(std::make_shared<Http::HttpAdapterEngineImpl>(
          std::make_shared<TaskController::TaskControllerImpl>(), i_timeoutValue)) {}

// Uses the HTTP adapter it is given, which must not be null, since the calls below use it without
// a test.
TarvellGamesABTestAPIAdapter::TarvellGamesABTestAPIAdapter(std::shared_ptr<Http::IHttpAdapter> httpAdapter)
    : logger(Logger::TGLogger::GetLogWriter("TarvellGamesABTestAPIAdapter")), httpAdapter_(std::move(httpAdapter)) {}

// Worked out anew for each URL, so a changed environment or base URL setting applies from the next
// call on.
std::string TarvellGamesABTestAPIAdapter::getAPIEndpoint() {
  using Keys = Core::App::CoreAppConsts::Context;
  const auto environment = Context::Context::GetInstance()
                               .GetData<Core::TGEnvironment>(Keys::NAME, Keys::KEY__ENVIRONMENT)
                               .value_or(Core::TGEnvironment::UNKNWON);
  // For other environments, or when none is stored in the context, the base is empty and the URLs
  // below are bare paths such as "/v2/register".
  if (environment != Core::TGEnvironment::STAGING && environment != Core::TGEnvironment::PRODUCTION) return "";
  // Trailing slashes are stripped because the URL builders add their own; a base ending in "/"
  // would otherwise lead to "//v2/register".
  std::string base = Platform::Settings::GetString(SETTING_BASE_URL, "");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

std::string TarvellGamesABTestAPIAdapter::getRegisterURL() { return getAPIEndpoint() + "/v2/register"; }

// The key is escaped before it is inserted: "a b" gives "/v2/test/a%20b/notify-status".
std::string TarvellGamesABTestAPIAdapter::getNotifyStatusURL(const std::string& testKey) {
  return getAPIEndpoint() + "/v2/test/" + PathSegment(testKey) + "/notify-status";
}

std::string TarvellGamesABTestAPIAdapter::getGetTestStatusURL(const std::string& testKey) {
  return getAPIEndpoint() + "/v2/test/" + PathSegment(testKey);
}

// Null means the reply is a JSON object and the caller may read it. Otherwise the result is the
// error to report, either the server's own or one made here.
std::shared_ptr<ErrorResponse> TarvellGamesABTestAPIAdapter::checkIfErrorResponse(
    const std::string& i_responseText, HttpError i_httpError, const std::optional<std::string>& i_errorPayload) {
  if (i_httpError == HttpError::None) {
    // Parsed only as a check; the caller parses the same text again into its response type.
    auto parsed = Parse(i_responseText);
    if (parsed && parsed->is_object()) return nullptr;
    // Empty, "null", not JSON or not an object: nothing to read.
    return AdapterError("INVALID_JSON");
  }
  // The HTTP call failed and brought no error body, so there is no detail to pass on.
  if (!i_errorPayload || i_errorPayload->empty()) return AdapterError("UNKNOWN");
  // The server's own error wins if its body can be read; failing that, the response text serves as
  // the message under the adapter's code.
  if (auto error = ErrorResponse::FromJsonText(*i_errorPayload)) return error;
  return AdapterError(i_responseText);
}

void TarvellGamesABTestAPIAdapter::Register(const RegisterRequest& i_request,
                                            InternalRegisterSuccessHandler i_successHandler,
                                            InternalRegisterErrorHandler i_errorHandler) {
  // Body and URL are built before the call, so the callback does not need i_request, which may be
  // gone when the reply arrives.
  const std::string body = i_request.ToJson();
  const std::string url = getRegisterURL();
  // The request carries the user id: kept out of the info level.
  logger.Debug(TGRESTUtils::CreateCallLogString(kServiceName, "POST", "register", url, body,
                                                ABTestConsts::SDK_VERSION));
  // The callback captures this copy and not the adapter, so it does not depend on the adapter
  // still existing. For that, checkIfErrorResponse has to stay callable without an object.
  auto log = logger;
  httpAdapter_->Post(
      url, Http::HttpBytes(body),
      [log, url, onSuccess = std::move(i_successHandler), onError = std::move(i_errorHandler)](
          const std::string& text, HttpError error, const std::optional<Http::HttpBytes>&,
          const std::optional<std::string>& payload, const std::optional<Http::HttpHeaders>&) {
        log.Debug(TGRESTUtils::CreateResponseLogString(kServiceName, "register", url, text, error, payload));
        if (auto failure = checkIfErrorResponse(text, error, payload)) {
          // Either handler may be empty. The raw error body goes along with the error, as an empty
          // string when there is none.
          if (onError) onError(failure, payload.value_or(""));
          return;
        }
        auto testData = ABTestInstanceData::FromJsonText(text);
        // The text is known to be a JSON object here, so null means that it could not be read as
        // test data.
        if (!testData) {
          if (onError) onError(AdapterError("INVALID_JSON"), payload.value_or(""));
          return;
        }
        auto response = std::make_shared<RegisterResponse>(testData);
        // The reply is read as the test data itself, without a status field, so the status is
        // filled in by hand. The other two calls read theirs from the reply.
        response->ResponseStatus = "ok";
        if (onSuccess) onSuccess(response, text);
      },
      false, std::nullopt);
}

void TarvellGamesABTestAPIAdapter::NotifyStatus(const NotifyStatusRequest& i_request,
                                                InternalNotifyStatusSuccessHandler i_successHandler,
                                                InternalNotifyStatusErrorHandler i_errorHandler) {
  // The test key travels in the path and the rest of the request in the body, so both have to come
  // from the same request object.
  const std::string url = getNotifyStatusURL(i_request.TestKey);
  const std::string body = i_request.ToJson();
  logger.Debug(TGRESTUtils::CreateCallLogString(kServiceName, "POST", "notify-status", url, body,
                                                ABTestConsts::SDK_VERSION));
  auto log = logger;
  httpAdapter_->Post(
      url, Http::HttpBytes(body),
      [log, url, onSuccess = std::move(i_successHandler), onError = std::move(i_errorHandler)](
          const std::string& text, HttpError error, const std::optional<Http::HttpBytes>&,
          const std::optional<std::string>& payload, const std::optional<Http::HttpHeaders>&) {
        log.Debug(TGRESTUtils::CreateResponseLogString(kServiceName, "notify-status", url, text, error, payload));
        if (auto failure = checkIfErrorResponse(text, error, payload)) {
          if (onError) onError(failure, payload.value_or(""));
          return;
        }
        auto response = NotifyStatusResponse::FromJsonText(text);
        // An object with a field of the wrong kind passes checkIfErrorResponse and is caught only
        // here.
        if (!response) {
          if (onError) onError(AdapterError("INVALID_JSON"), payload.value_or(""));
          return;
        }
        // ResponseStatus is not examined: any readable reply counts as success, so the handler has
        // to look at the status itself.
        if (onSuccess) onSuccess(response, text);
      },
      false, std::nullopt);
}

void TarvellGamesABTestAPIAdapter::GetTestStatus(const GetTestStatusRequest& i_request,
                                                 InternalGetTestStatusSuccessHandler i_successHandler,
                                                 InternalGetTestStatusErrorHandler i_errorHandler) {
  const std::string url = getGetTestStatusURL(i_request.TestKey);
  // A GET sends no body; the request's JSON is made for this log line alone.
  logger.Debug(TGRESTUtils::CreateCallLogString(kServiceName, "GET", "get-test-status", url, i_request.ToJson(),
                                                ABTestConsts::SDK_VERSION));
  auto log = logger;
  httpAdapter_->Get(
      url,
      [log, url, onSuccess = std::move(i_successHandler), onError = std::move(i_errorHandler)](
          const std::string& text, HttpError error, const std::optional<Http::HttpBytes>&,
          const std::optional<std::string>& payload, const std::optional<Http::HttpHeaders>&) {
        log.Debug(TGRESTUtils::CreateResponseLogString(kServiceName, "get-test-status", url, text, error, payload));
        if (auto failure = checkIfErrorResponse(text, error, payload)) {
          if (onError) onError(failure, payload.value_or(""));
          return;
        }
        auto response = GetTestStatusResponse::FromJsonText(text);
        // Reports a field of the wrong kind just as an unreadable reply is reported, so the error
        // handler sees INVALID_JSON for both.
        if (!response) {
          if (onError) onError(AdapterError("INVALID_JSON"), payload.value_or(""));
          return;
        }
        if (onSuccess) onSuccess(response, text);
      },
      false, false);
}

MockABTestAPIAdapter::MockABTestAPIAdapter() : logger(Logger::TGLogger::GetLogWriter("MockABTestAPIAdapter")) {}

// Writes at the Custom level in the mock colour, which sets these lines apart from the Debug lines
// of the real adapter.
void MockABTestAPIAdapter::LogCall(const std::string& method, const std::string& name, const std::string& url,
                                   const std::string& data) const {
  logger.Log(Logger::LogLevel::Custom,
             "[MOCK] Calling ABTest service <" + method + "> \"" + name + "\" \n -Endpoint: " + url +
                 "\n -Data: " + data,
             Logger::TGLogger::DEFAULT_MOCK_LOG_COLOR);
}

// The error handler runs before this method returns, with a default-built ErrorResponse and an
// empty payload. The success handler has no name because it is never called, so callers see each
// mocked call as failed.
void MockABTestAPIAdapter::Register(const RegisterRequest& i_request, InternalRegisterSuccessHandler,
                                    InternalRegisterErrorHandler i_errorHandler) {
  LogCall("POST", "register", "mock://tarvell_ab_mock/v2/register", i_request.ToJson());
  if (i_errorHandler) i_errorHandler(std::make_shared<ErrorResponse>(), "");
}

void MockABTestAPIAdapter::NotifyStatus(const NotifyStatusRequest& i_request, InternalNotifyStatusSuccessHandler,
                                        InternalNotifyStatusErrorHandler i_errorHandler) {
  // The key goes in as it is, without percent-encoding, because this URL is only logged and no
  // request is made.
  LogCall("POST", "notify-status", "mock://tarvell_ab_mock/v2/test/" + i_request.TestKey + "/notify-status",
          i_request.ToJson());
  if (i_errorHandler) i_errorHandler(std::make_shared<ErrorResponse>(), "");
}

void MockABTestAPIAdapter::GetTestStatus(const GetTestStatusRequest& i_request, InternalGetTestStatusSuccessHandler,
                                         InternalGetTestStatusErrorHandler i_errorHandler) {
  // The request's JSON is logged as data although the real GET sends no body, so the log shows the
  // same details for all three calls.
  LogCall("GET", "get-test-status", "mock://tarvell_ab_mock/v2/test/" + i_request.TestKey, i_request.ToJson());
  if (i_errorHandler) i_errorHandler(std::make_shared<ErrorResponse>(), "");
}

}  // namespace TarvellGames::Framework::Services::ABTest
