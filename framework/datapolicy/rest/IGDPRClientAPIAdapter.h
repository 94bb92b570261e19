#pragma once
// The data-policy back end as the consent service reaches it. Each call posts
// one signed request; exactly one of its two handlers runs, in a later frame.
#include <functional>
#include <memory>
#include <string>

#include "framework/core/rest/TGRESTMessages.h"
#include "framework/datapolicy/rest/GDPRRestMessages.h"

namespace TarvellGames::Framework::Services::DataPolicy {

// (reply, reply body)
using InternalPostStatusSuccessHandler =
    std::function<void(std::shared_ptr<Core::TGRESTBaseResponse>, const std::string&)>;
// (error, reply body or the HTTP layer's error text)
using InternalPostStatusErrorHandler =
    std::function<void(std::shared_ptr<Core::TGRESTErrorResponse>, const std::string&)>;

class IGDPRClientAPIAdapter {
 public:
  virtual ~IGDPRClientAPIAdapter() = default;
  // False when no back end is configured: every call then ends in its error handler.
  virtual bool IsConfigured() const = 0;

  virtual void AcceptToS(std::shared_ptr<AcceptToSRESTRequest>, InternalPostStatusSuccessHandler,
                         InternalPostStatusErrorHandler) = 0;
  virtual void AcceptConsent(std::shared_ptr<AcceptConsentRESTRequest>, InternalPostStatusSuccessHandler,
                             InternalPostStatusErrorHandler) = 0;
  virtual void DenyConsent(std::shared_ptr<DenyConsentRESTRequest>, InternalPostStatusSuccessHandler,
                           InternalPostStatusErrorHandler) = 0;
  virtual void ShowPersonalDataRequest(std::shared_ptr<ShowPersonalDataRequestRESTRequest>,
                                       InternalPostStatusSuccessHandler, InternalPostStatusErrorHandler) = 0;
  virtual void VerifyEmailForShowPersonalData(std::shared_ptr<VerifyEmailForShowPersonalDataRESTRequest>,
                                              InternalPostStatusSuccessHandler, InternalPostStatusErrorHandler) = 0;
  virtual void DeletePersonalDataRequest(std::shared_ptr<DeletePersonalDataRequestRESTRequest>,
                                         InternalPostStatusSuccessHandler, InternalPostStatusErrorHandler) = 0;
  virtual void GetTextRequest(std::shared_ptr<GetTextRESTRequest>, InternalPostStatusSuccessHandler,
                              InternalPostStatusErrorHandler) = 0;
  virtual void GetLanguageContentRequest(std::shared_ptr<GetLanguageContentRESTRequest>,
                                         InternalPostStatusSuccessHandler, InternalPostStatusErrorHandler) = 0;
  virtual void GetUserData(std::shared_ptr<GetUserDataRESTRequest>, InternalPostStatusSuccessHandler,
                           InternalPostStatusErrorHandler) = 0;
};

}  // namespace TarvellGames::Framework::Services::DataPolicy
