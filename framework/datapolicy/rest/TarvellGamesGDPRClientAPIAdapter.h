#pragma once
// The data-policy back end over the framework's HTTP adapter (20 s time-out).
// The base address is the setting "GDPRClientService.Url" (used in the staging
// and production environments); the shared secret is the context value
// "GDPRClientService"/"HashSecretCode" (else the setting of that name).
//
// A request's "header" is the digest of appId, appVersion, language, platform,
// requestTimestamp, sdkVersion and userId with the secret. Only a reply that
// reads as its record, whose own digest matches and whose status is "ok"
// reaches the success handler; the language-content reply is not signed.
// Without an address or a secret nothing is sent and the error handler runs
// in the next frame.
#include <memory>
#include <optional>
#include <string>

#include "framework/core/http/IHttpAdapter.h"
#include "framework/core/logger/LogWriter.h"
#include "framework/datapolicy/rest/IGDPRClientAPIAdapter.h"

namespace TarvellGames::Framework::Services::DataPolicy {

class TarvellGamesGDPRClientAPIAdapter : public IGDPRClientAPIAdapter {
 public:
  // Reads the address and the secret as described above.
  TarvellGamesGDPRClientAPIAdapter();
  // An explicit address and secret (no value: none).
  TarvellGamesGDPRClientAPIAdapter(std::optional<std::string> baseUrl, std::optional<std::string> sharedS);

  bool IsConfigured() const override;

  void AcceptToS(std::shared_ptr<AcceptToSRESTRequest>, InternalPostStatusSuccessHandler,
                 InternalPostStatusErrorHandler) override;
  void AcceptConsent(std::shared_ptr<AcceptConsentRESTRequest>, InternalPostStatusSuccessHandler,
                     InternalPostStatusErrorHandler) override;
  void DenyConsent(std::shared_ptr<DenyConsentRESTRequest>, InternalPostStatusSuccessHandler,
                   InternalPostStatusErrorHandler) override;
  void ShowPersonalDataRequest(std::shared_ptr<ShowPersonalDataRequestRESTRequest>, InternalPostStatusSuccessHandler,
                               InternalPostStatusErrorHandler) override;
  void VerifyEmailForShowPersonalData(std::shared_ptr<VerifyEmailForShowPersonalDataRESTRequest>,
                                      InternalPostStatusSuccessHandler, InternalPostStatusErrorHandler) override;
  void DeletePersonalDataRequest(std::shared_ptr<DeletePersonalDataRequestRESTRequest>,
                                 InternalPostStatusSuccessHandler, InternalPostStatusErrorHandler) override;
  void GetTextRequest(std::shared_ptr<GetTextRESTRequest>, InternalPostStatusSuccessHandler,
                      InternalPostStatusErrorHandler) override;
  void GetLanguageContentRequest(std::shared_ptr<GetLanguageContentRESTRequest>, InternalPostStatusSuccessHandler,
                                 InternalPostStatusErrorHandler) override;
  void GetUserData(std::shared_ptr<GetUserDataRESTRequest>, InternalPostStatusSuccessHandler,
                   InternalPostStatusErrorHandler) override;

  // The signature of a request: the digest of its seven signed fields and the secret.
  std::optional<std::string> Sign(const GDPRBaseRequest& request) const;
  const std::optional<std::string>& baseUrl() const { return baseUrl_; }

 private:
  using Reader = std::function<std::shared_ptr<Core::TGRESTBaseResponse>(const std::string&)>;
  void Send(const std::string& endpoint, GDPRBaseRequest& request, Reader reader, bool checkReply,
            InternalPostStatusSuccessHandler onSuccess, InternalPostStatusErrorHandler onError);

  std::shared_ptr<Http::IHttpAdapter> httpAdapter_;
  Logger::LogWriter logger_;
  std::optional<std::string> baseUrl_;
  std::optional<std::string> sharedS_;
};

}  // namespace TarvellGames::Framework::Services::DataPolicy
