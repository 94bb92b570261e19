/*
 * Signs data-policy requests, posts them and sorts each outcome into a success or an error
 * handler. The endpoint methods choose a path, a reply type and whether the reply's signature is
 * checked, and leave the rest to Send. Address and secret are fixed at construction, and without
 * both of them nothing is posted. A reply passes the transport check, the reader, the signature
 * check where asked for, and the status check, in that order, and the first failure ends in the
 * error handler.
 */
#include "framework/datapolicy/rest/TarvellGamesGDPRClientAPIAdapter.h"

#include "framework/app/TGApp.h"
#include "framework/core/context/Context.h"
#include "framework/core/events/SceneAttachment.h"
#include "framework/core/events/TaskController.h"
#include "framework/core/http/HttpAdapterEngineImpl.h"
#include "framework/core/logger/TGLogger.h"
#include "framework/core/rest/TGRESTAdapterHelper.h"
#include "framework/core/rest/TGRESTConsts.h"
#include "framework/core/rest/TGRESTUtils.h"
#include "framework/datapolicy/GDPRClientServiceConsts.h"
#include "platform/scene/Settings.h"

namespace TarvellGames::Framework::Services::DataPolicy {

namespace {

using Consts = GDPRClientServiceConsts;
using Core::TGRESTErrorResponse;
using Core::TGRESTUtils;

// Turns an empty text into nullopt, so that the rest of the code need only test for presence.
std::optional<std::string> NonEmpty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

std::optional<std::string> ConfiguredBaseUrl() {
  // This start value stays in place when Environment() throws, and the test below then finds no
  // back end.
  Core::TGEnvironment environment = Core::TGEnvironment::UNKNWON;
  try {
    environment = Core::App::TGApp::Environment();
  } catch (const std::exception&) {
    // The bootstrap has not written its context: no environment, no back end.
  }
  // Only these two environments get an address, and both read the same setting.
  if (environment != Core::TGEnvironment::STAGING && environment != Core::TGEnvironment::PRODUCTION)
    return std::nullopt;
  return NonEmpty(Platform::Settings::GetString(Consts::API::SETTING__URL_PRODUCTION));
}

std::optional<std::string> ConfiguredSecret() {
  // A secret in the context goes before the one in the settings. An empty one there does not count
  // and falls through to the settings.
  if (auto secret = Context::Context::GetInstance().GetData<std::string>(Consts::Context::NAME,
                                                                          Consts::Context::KEY__TG_API_APP_SECRET_GDPR))
    if (!secret->empty()) return secret;
  return NonEmpty(Platform::Settings::GetString(Consts::API::SETTING__SHARED_SECRET));
}

// Handler and message are taken by value because the coroutine goes on after its caller has
// returned; references would dangle by then. Waiting a frame also keeps the handler from running
// inside the call that failed.
Platform::Task FailNextFrame(InternalPostStatusErrorHandler onError, std::string message) {
  co_await Platform::NextFrame();
  onError(TGRESTUtils::CreateGenericResponseParseError(message), message);
}

// Gives every reply type a function of the same signature, so Send can take any of them as its
// reader. Send treats a null result as a failed reply.
template <class T>
std::shared_ptr<Core::TGRESTBaseResponse> Read(const std::string& text) {
  return TGRESTUtils::ReadResponse<T>(text);
}

}  // namespace

// The settings and the context are read once, here. An adapter built before they are filled stays
// unconfigured.
TarvellGamesGDPRClientAPIAdapter::TarvellGamesGDPRClientAPIAdapter()
    : TarvellGamesGDPRClientAPIAdapter(ConfiguredBaseUrl(), ConfiguredSecret()) {}

// Values passed in go through NonEmpty as well, so an empty address or secret counts as missing.
TarvellGamesGDPRClientAPIAdapter::TarvellGamesGDPRClientAPIAdapter(std::optional<std::string> baseUrl,
                                                                   std::optional<std::string> sharedS)
    : httpAdapter_(std::make_shared<Http::HttpAdapterEngineImpl>(
          std::make_shared<TaskController::TaskControllerImpl>(), Consts::API::HTTP_TIMEOUT)),
      logger_(Logger::TGLogger::GetLogWriter("TarvellGamesGDPRClientAPIAdapter")),
      baseUrl_(NonEmpty(std::move(baseUrl))),
      sharedS_(NonEmpty(std::move(sharedS))) {}

bool TarvellGamesGDPRClientAPIAdapter::IsConfigured() const { return baseUrl_ && sharedS_; }

std::optional<std::string> TarvellGamesGDPRClientAPIAdapter::Sign(const GDPRBaseRequest& r) const {
  // The order of the fields is part of the signature, so moving one changes the hash. Fields that
  // single request types add, such as Email or TextKey, are not included. GetTextRequest and
  // GetLanguageContentRequest sign before Send has checked the configuration; value_or keeps that
  // from reading an absent secret, and Send then posts nothing.
  return TGRESTUtils::createHeaderHash(sharedS_.value_or(""), {r.AppID, r.AppVersion, r.Language, r.Platform,
                                                               std::to_string(r.RequestTimestamp), r.SDKVersion,
                                                               r.UserID});
}

// The request is used only until Post has been called and is not captured by the callback, so it
// need not outlive this call. Its Header is changed in the caller's object.
void TarvellGamesGDPRClientAPIAdapter::Send(const std::string& endpoint, GDPRBaseRequest& request, Reader reader,
                                            bool checkReply, InternalPostStatusSuccessHandler onSuccess,
                                            InternalPostStatusErrorHandler onError) {
  // Calling an empty std::function throws. Replacing missing handlers here spares every later path
  // a test.
  if (!onError) onError = [](std::shared_ptr<TGRESTErrorResponse>, const std::string&) {};
  if (!onSuccess) onSuccess = [](std::shared_ptr<Core::TGRESTBaseResponse>, const std::string&) {};
  if (!IsConfigured()) {
    // A request signed without the secret would prove nothing, and without an
    // address there is nobody to send it to.
    logger_.Warning(std::string("No data-policy back end is configured; ") + endpoint + " is not sent.");
    SceneAttach::SceneAttachment::AttachTask(FailNextFrame(std::move(onError), "No back end is configured"));
    return;
  }
  // Post is handed only the body made from the request, so the signature has to be in place before
  // ToJson runs.
  request.Header = Sign(request);
  const std::string json = request.ToJson();
  std::optional<Http::HttpBytes> body;
  // An empty JSON text is sent as no body at all, not as a body of length zero.
  if (!json.empty()) body = json;
  // The callback owns copies of the secret, the reader and the handlers and does not capture this,
  // so it can run without touching the adapter's members.
  httpAdapter_->Post(
      *baseUrl_ + endpoint, std::move(body),
      [secret = *sharedS_, reader = std::move(reader), checkReply, onSuccess = std::move(onSuccess),
       onError = std::move(onError)](const std::string& text, Http::HttpError error,
                                     const std::optional<Http::HttpBytes>&, const std::optional<std::string>& payload,
                                     const std::optional<Http::HttpHeaders>&) {
        if (error != Http::HttpError::None) {
          // If the payload holds no error that can be parsed, a generic one is made from the text,
          // so the handler still gets an error object.
          auto parsed = TGRESTUtils::ParseErrorResponse(text, error, payload);
          onError(parsed ? parsed : TGRESTUtils::CreateGenericResponseParseError(text), text);
          return;
        }
        std::shared_ptr<Core::TGRESTBaseResponse> reply = reader(text);
        // The null test comes first because the signature check needs a reply. An unreadable reply
        // and one with a wrong signature look the same to the handler.
        if (!reply || (checkReply && !Core::TGREST::TGRESTAdapterHelper::validateAPIResponse(reply.get(), secret))) {
          onError(TGRESTUtils::CreateGenericResponseParseError(text), text);
          return;
        }
        // A reply without a status counts as a success. The value is filled in only after the
        // signature check, which therefore sees the reply as it was read, and before onSuccess,
        // whose handler can rely on a status being set.
        if (reply->Status.empty()) reply->Status = Core::TGRESTConsts::PAYLOAD_KEY__RESPONSE_STATUS__SUCCESS;
        // A signed reply that reports an error is an error.
        if (reply->Status != Core::TGRESTConsts::PAYLOAD_KEY__RESPONSE_STATUS__SUCCESS) {
          onError(TGRESTUtils::CreateGenericResponseParseError(text), text);
          return;
        }
        onSuccess(reply, text);
      },
      false, std::nullopt);
}

// Like the other endpoint methods, this dereferences the request at once, so it must not be null.
void TarvellGamesGDPRClientAPIAdapter::AcceptToS(std::shared_ptr<AcceptToSRESTRequest> r,
                                                 InternalPostStatusSuccessHandler s, InternalPostStatusErrorHandler e) {
  Send(Consts::API::ENDPOINT__TOS_ACCEPT, *r, Read<AcceptToSRESTResponse>, true, std::move(s), std::move(e));
}
void TarvellGamesGDPRClientAPIAdapter::AcceptConsent(std::shared_ptr<AcceptConsentRESTRequest> r,
                                                     InternalPostStatusSuccessHandler s,
                                                     InternalPostStatusErrorHandler e) {
  Send(Consts::API::ENDPOINT__CONSENT_ACCEPT, *r, Read<AcceptConsentRESTResponse>, true, std::move(s), std::move(e));
}
void TarvellGamesGDPRClientAPIAdapter::DenyConsent(std::shared_ptr<DenyConsentRESTRequest> r,
                                                   InternalPostStatusSuccessHandler s,
                                                   InternalPostStatusErrorHandler e) {
  Send(Consts::API::ENDPOINT__CONSENT_DENY, *r, Read<DenyConsentRESTResponse>, true, std::move(s), std::move(e));
}
void TarvellGamesGDPRClientAPIAdapter::ShowPersonalDataRequest(std::shared_ptr<ShowPersonalDataRequestRESTRequest> r,
                                                               InternalPostStatusSuccessHandler s,
                                                               InternalPostStatusErrorHandler e) {
  Send(Consts::API::ENDPOINT__PERSONAL_DATA_SHOW_REQUEST, *r, Read<ShowPersonalDataRequestRESTResponse>, true,
       std::move(s), std::move(e));
}
void TarvellGamesGDPRClientAPIAdapter::VerifyEmailForShowPersonalData(
    std::shared_ptr<VerifyEmailForShowPersonalDataRESTRequest> r, InternalPostStatusSuccessHandler s,
    InternalPostStatusErrorHandler e) {
  Send(Consts::API::ENDPOINT__PERSONAL_DATA_VERIFY_EMAIL, *r, Read<ShowPersonalDataRequestRESTResponse>, true,
       std::move(s), std::move(e));
}
void TarvellGamesGDPRClientAPIAdapter::DeletePersonalDataRequest(
    std::shared_ptr<DeletePersonalDataRequestRESTRequest> r, InternalPostStatusSuccessHandler s,
    InternalPostStatusErrorHandler e) {
  Send(Consts::API::ENDPOINT__PERSONAL_DATA_DELETE_REQUEST, *r, Read<ShowPersonalDataRequestRESTResponse>, true,
       std::move(s), std::move(e));
}
void TarvellGamesGDPRClientAPIAdapter::GetTextRequest(std::shared_ptr<GetTextRESTRequest> r,
                                                      InternalPostStatusSuccessHandler s,
                                                      InternalPostStatusErrorHandler e) {
  // The hash has to be set before Send, which writes the body immediately. It is not among the
  // signed fields, so the Header that Send computes from the unchanged request has the same value.
  r->Hash = Sign(*r);
  Send(Consts::API::ENDPOINT__GET_TEXT, *r, Read<GetTextRESTResponse>, true, std::move(s), std::move(e));
}
void TarvellGamesGDPRClientAPIAdapter::GetLanguageContentRequest(std::shared_ptr<GetLanguageContentRESTRequest> r,
                                                                 InternalPostStatusSuccessHandler s,
                                                                 InternalPostStatusErrorHandler e) {
  r->Hash = Sign(*r);
  // The false skips validateAPIResponse for this endpoint: a reply only has to be readable and to
  // report success or no status.
  Send(Consts::API::ENDPOINT__GET_LANGUAGE_CONTENT, *r, Read<GetLanguageContentRESTResponse>, false, std::move(s),
       std::move(e));
}
void TarvellGamesGDPRClientAPIAdapter::GetUserData(std::shared_ptr<GetUserDataRESTRequest> r,
                                                   InternalPostStatusSuccessHandler s,
                                                   InternalPostStatusErrorHandler e) {
  // The reply is signature-checked, and its values can be read through UserDataText.
  Send(Consts::API::ENDPOINT__GET_USER_DATA, *r, Read<GetUserDataRESTResponse>, true, std::move(s), std::move(e));
}

}  // namespace TarvellGames::Framework::Services::DataPolicy
